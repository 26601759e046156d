// The pictures a proposal's board is cut from: each season's motifs, drawn
// as a mask of occupied cells. Row 0 hangs at the top of the screen, so a
// thing that grows shows its crown in the upper rows and its stem below.
#pragma once

#include <vector>

using Mask = std::vector<std::vector<bool>>;  // [row][column], 11 columns

struct Motif {
    const char* name;
    // Positive inside: u runs -1..1 across the board, v 0..1 down the motif.
    double (*inside)(double u, double v, double param);
    double lowParam, highParam;  // the range a proposal draws the parameter from
    int minHeight;               // fewer rows than this and the picture is lost
    bool grows;                  // has a stem or a trunk, which must point down
};

// Spring 0, Summer 1, Autumn 2, Winter 3; at least eight distinct motifs each.
const std::vector<Motif>& seasonMotifs(int season);

// The motif of a season that opens it on a plain board.
int emblemOf(int season);

// Sets the cells of rows top .. top + height - 1 that the motif covers.
void drawMotif(Mask& mask, int top, int height, const Motif& motif, double param);
