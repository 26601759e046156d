// The set of pictures one run of the asset tool makes, before it is written.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Book {
    // Picture files under res/, written as PNG or JPEG by their extension.
    std::vector<Picture> files;
    // Atlas plist name -> the frames packed into its texture.
    std::map<std::string, std::vector<Picture>> atlases;

    void file(Picture p) { files.push_back(std::move(p)); }
    void frame(const std::string& atlas, Picture p) { atlases[atlas].push_back(std::move(p)); }
};

// The four art sets: spring, summer, autumn, winter.
struct Season {
    const char* title;
    Color skyTop, skyBottom, ground, groundDark, accent, accent2, wood, text;
};
const Season& season(int index);

// The bubble kinds by their BUBBLE_TYPE value, drawn at any size.
void paintBubble(cairo_t* cr, int type, double cx, double cy, double r);
// The poison coat over a bubble painted there.
void paintPoison(cairo_t* cr, double cx, double cy, double r);
Color bubbleColor(int type);
// The candy that rides a bubble of `colour` (1..7) as it looks on a bubble of
// radius r; any other colour gives the generic pink candy.
void paintCandy(cairo_t* cr, int colour, double cx, double cy, double r);

// A season's landscape filling (0, 0, w, h): sky, sun or snow, hills.
void paintLandscape(cairo_t* cr, int seasonIndex, double w, double h);
// Chunky outlined digits of `height`, each as wide as its glyph squeezed to
// `narrow` of its width; the outline is `outlineShare` of the height.
Picture digitPicture(const std::string& name, char digit, double height, const Color& fill, const Color& outline,
                     double narrow = 1.0, double outlineShare = 0.09);

void drawBubbles(Book& book);     // bubble/ and the effect pictures of particle/
void drawPlayScene(Book& book);   // bg/playbg atlas, bg/bg_%d.jpg, score digits, header art
void drawMenus(Book& book);       // title, season and level selection, buttons
void drawPopups(Book& book);      // over/, pause/, shopping/, tip/

}  // namespace art
