// Each motif is a test on (u, v) in its box: u across the board (-1 at the
// left edge, 1 at the right), v down the motif (0 at its top row, 1 below
// its last). The box of a short motif is wider than it is tall, so round
// things are drawn with a wider reach in v than in u.
#include "level_motifs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCols = 11;
constexpr double kPi = 3.14159265358979;

double cellX(int r, int c) { return c + ((r % 2) ? 0.5 : 0.0); }
double cellY(int r) { return r * 0.866; }

double in(bool inside) { return inside ? 1 : -1; }
bool ellipse(double u, double v, double cu, double cv, double ru, double rv) {
    double x = (u - cu) / ru, y = (v - cv) / rv;
    return x * x + y * y < 1;
}
// A stem or trunk from v = from to the bottom of the box.
bool stem(double u, double v, double from, double halfWidth) { return v >= from && std::fabs(u) < halfWidth; }

// ---- Spring ----

double blossom(double u, double v, double petals) {
    double x = u, y = (v - 0.5) * 2;
    double d = std::sqrt(x * x + y * y), angle = std::atan2(y, x) + kPi / 2;
    return in(d < 0.45 + 0.5 * std::fabs(std::cos(std::round(petals) * angle / 2)));
}
double heart(double u, double v, double) {
    double x = u * 1.25, y = (0.55 - v) * 2.5;  // lobes above, point below
    double a = x * x + y * y - 1;
    return -(a * a * a - x * x * y * y * y);
}
// Rolling hills: round tops up against the sky, the ground below.
double hills(double u, double v, double bumps) { return v - 0.65 + 0.65 * std::fabs(std::sin(u * bumps * kPi / 2)); }
double tulip(double u, double v, double width) {
    double y = v / 0.6;  // the cup: wide and pointed at its rim, round below
    bool cup = y < 1 && std::fabs(u) < width * std::sqrt(1 - y * y) &&
               y > 0.1 * std::fabs(std::sin(u / width * kPi * 1.5));
    bool leaves = ellipse(u, v, 0.28, 0.8, 0.22, 0.08) || ellipse(u, v, -0.26, 0.9, 0.2, 0.07);
    return in(cup || stem(u, v, 0.5, 0.1) || leaves);
}
double rainbow(double u, double v, double thickness) {
    double y = (1 - v) * 1.02, d = std::sqrt(u * u + y * y);
    return in(d < 0.98 && d > 0.98 - thickness);
}
double butterfly(double u, double v, double) {
    double a = std::fabs(u);
    bool upper = ellipse(a, v, 0.46, 0.33, 0.42, 0.33), lower = ellipse(a, v, 0.34, 0.76, 0.28, 0.22);
    bool body = a < 0.07 && v > 0.05 && v < 0.95;
    bool notch = a > 0.45 && std::fabs(v - 0.6) < 0.07;  // between the upper and the lower wing
    bool parting = a < 0.16 && v < 0.3 && !body;
    return in(((upper || lower) && !notch && !parting) || body);
}
double sapling(double u, double v, double width) {
    bool crown = ellipse(u, v, 0, 0.32, width, 0.34) || ellipse(u, v, 0.35 * width, 0.45, width * 0.55, 0.25) ||
                 ellipse(u, v, -0.35 * width, 0.45, width * 0.55, 0.25);
    bool ground = v > 0.9 && std::fabs(u) < 0.3;
    return in(crown || stem(u, v, 0.6, 0.12) || ground);
}
double cloud(double u, double v, double) {
    bool puffs = ellipse(u, v, -0.5, 0.55, 0.35, 0.35) || ellipse(u, v, 0, 0.4, 0.45, 0.42) ||
                 ellipse(u, v, 0.5, 0.55, 0.35, 0.35);
    bool base = v > 0.55 && v < 0.88 && std::fabs(u) < 0.78;
    bool rain = v > 0.88 && std::fmod(u + 1.2, 0.4) < 0.1 && std::fabs(u) < 0.75;
    return in(puffs || base || rain);
}

// ---- Summer ----

double waves(double u, double v, double k) {
    double band = std::fmod(v * k + 0.25 * std::sin(u * kPi * 1.5), 1.0);
    return in(band < 0.62 || std::fabs(u) < 0.12);
}
double sun(double u, double v, double) {
    double x = u, y = (v - 0.45) * 2.2;
    double d = std::sqrt(x * x + y * y), angle = std::atan2(y, x);
    return in(d < 0.55 || (d < 0.98 && std::cos(angle * 8) > 0.55) || (v < 0.12 && std::fabs(u) < 0.15));
}
// A kite: the diamond above, its tail with two bows hanging below.
double kite(double u, double v, double width) {
    bool sail = std::fabs(u) / width + std::fabs(v - 0.36) / 0.36 < 1;
    double tailX = 0.12 * std::sin((v - 0.7) * kPi * 3);
    bool tail = v > 0.68 && std::fabs(u - tailX) < 0.08;
    bool bows = ellipse(u, v, tailX, 0.82, 0.16, 0.04) || ellipse(u, v, tailX, 0.95, 0.16, 0.04);
    return in(sail || tail || bows);
}
double whirlpool(double u, double v, double w) { return (1 - v) * w + 0.15 - std::fabs(u); }
double river(double u, double v, double turns) {
    double centre = 0.55 * std::sin(v * turns * kPi);
    return 0.35 - std::fabs(u - centre);
}
double sailboat(double u, double v, double) {
    bool mainSail = v > 0.05 && v < 0.68 && u > 0.02 && u < 0.1 + 0.95 * v;
    bool jib = v > 0.18 && v < 0.68 && u < -0.05 && u > -0.1 - 0.8 * (v - 0.18);
    bool mast = std::fabs(u) < 0.06 && v < 0.72;
    bool hull = v > 0.7 && v < 0.95 && std::fabs(u) < 0.9 - (v - 0.7) * 1.6;
    return in(mainSail || jib || mast || hull);
}
double parasol(double u, double v, double width) {
    double y = 1 - v / 0.45;  // the canopy: a dome with a scalloped hem
    bool canopy = v < 0.45 + 0.06 * std::fabs(std::sin(u * kPi * 2.5)) && u * u / (width * width) + y * y < 1;
    return in(canopy || stem(u, v, 0.3, 0.08) || (v > 0.9 && std::fabs(u) < 0.35));
}
// A scallop shell: a fan of ribs that meet at the hinge below.
double shell(double u, double v, double ribs) {
    double x = u, y = (1 - v) * 1.1, d = std::sqrt(x * x + y * y), angle = std::atan2(y, x);
    bool fan = d < 1.0 && angle > 0.35 && angle < kPi - 0.35;
    bool groove = d > 0.3 && std::fabs(std::sin(angle * ribs)) < 0.22;
    return in((fan && !groove) || (v > 0.88 && std::fabs(u) < 0.25));
}
double fish(double u, double v, double) {
    bool body = ellipse(u, v, -0.15, 0.5, 0.6, 0.36);
    bool tail = u > 0.4 && u < 0.95 && std::fabs(v - 0.5) < (u - 0.4) * 0.8;
    bool eye = ellipse(u, v, -0.48, 0.42, 0.07, 0.06);
    return in((body || tail) && !eye);
}

// ---- Autumn ----

double leaf(double u, double v, double w) {
    double half = w * std::sin(v * kPi);  // pointed at both ends
    return (half - std::fabs(u)) + (std::fabs(u) < 0.09 ? 1 : 0);
}
// A tree: its crown against the top, its trunk down to the roots.
double tree(double u, double v, double w) {
    bool crown = ellipse(u, v, 0, 0.36, w, 0.38);
    bool roots = v > 0.9 && std::fabs(u) < 0.32 - (1 - v) * 1.5;
    return in(crown || stem(u, v, 0.6, 0.16) || roots);
}
double branch(double u, double v, double turns) {
    double centre = 0.5 * std::sin(v * turns * kPi);
    bool twig = std::fabs(u - centre) < 0.2;
    double side = std::fmod(v * 3 + 0.2, 1.0);
    bool leaves = side < 0.25 && std::fabs(u - centre - 0.3 * (std::sin(v * 7) > 0 ? 1 : -1)) < 0.25;
    return in(twig || leaves);
}
// An acorn: the cup on top with its stalk, the nut pointed below.
double acorn(double u, double v, double w) {
    bool stalk = v < 0.12 && std::fabs(u) < 0.08;
    bool cup = v > 0.08 && v < 0.4 && ellipse(u, v, 0, 0.4, w * 1.1, 0.32);
    bool nut = v >= 0.4 && std::fabs(u) < 0.68 * w * std::sqrt(std::max(0.0, 1 - std::pow((v - 0.38) / 0.62, 2)));
    return in(stalk || cup || nut);
}
double mushroom(double u, double v, double w) {
    bool cap = v < 0.5 && ellipse(u, v, 0, 0.5, w, 0.48);
    return in(cap || stem(u, v, 0.45, 0.2));
}
double pumpkin(double u, double v, double) {
    bool body = ellipse(u, v, -0.35, 0.6, 0.42, 0.4) || ellipse(u, v, 0.35, 0.6, 0.42, 0.4) ||
                ellipse(u, v, 0, 0.58, 0.4, 0.42);
    bool stalk = v < 0.25 && std::fabs(u - 0.05 * (0.25 - v) * 4) < 0.08;
    bool groove = std::fabs(std::fabs(u) - 0.3) < 0.05 && v > 0.35 && v < 0.8;
    return in((body && !groove) || stalk);
}
// A fir: three tiers, each wider than the one above, snow on its round top,
// on a short trunk.
double fir(double u, double v, double w) {
    bool tiers = false;
    for (int t = 0; t < 3; ++t) {
        double top = t * 0.25, bottom = top + 0.38;
        if (v >= top && v < bottom) tiers = tiers || std::fabs(u) < 0.2 + w * (0.5 + t * 0.25) * (v - top) / 0.38;
    }
    return in(tiers || stem(u, v, 0.75, 0.12));
}
// Leaves caught in the air, each on its own stalk.
double fallingLeaves(double u, double v, double seed) {
    for (int i = 0; i < 4; ++i) {
        double cu = -0.72 + 0.48 * i, cv = 0.35 + 0.4 * std::fabs(std::sin(seed + i * 2.3));
        if (std::fabs(u - cu) / 0.28 + std::fabs(v - cv) / 0.24 < 1) return 1;
        if (std::fabs(u - cu) < 0.05 && v < cv) return 1;
    }
    return -1;
}

// ---- Winter ----

double icicles(double u, double v, double seed) {
    if (v < 0.12) return 1;
    int column = static_cast<int>((u + 1) * 3.2);
    if (column % 2 == 1) return -1;
    double length = 0.45 + 0.55 * std::fabs(std::sin(column * 1.7 + seed));
    double width = 0.2 * (1 - v / length) + 0.06;
    double centre = -1 + (column + 0.5) / 3.2;
    return in(v < length && std::fabs(u - centre) < width + 0.1);
}
// Six arms along the lines of the honeycomb, a ring across them, a thread
// up to what it hangs from. x and y are in the same units on the screen.
double snowflake(double u, double v, double) {
    double x = u, y = (v - 0.52) * 1.6, d = std::sqrt(x * x + y * y);
    if (v < 0.12 && std::fabs(u) < 0.1) return 1;
    if (d > 0.8) return -1;
    bool arm = false;
    for (int k = 0; k < 3; ++k) arm = arm || std::fabs(x * std::sin(k * kPi / 3) - y * std::cos(k * kPi / 3)) < 0.085;
    return in(arm || d < 0.18 || std::fabs(d - 0.5) < 0.07);
}
double ladder(double u, double v, double rungs) {
    bool pillar = std::fabs(std::fabs(u) - 0.7) < 0.2;
    bool rung = std::fmod(v * rungs, 1.0) < 0.3;
    return in(pillar || rung);
}
double crystal(double u, double v, double w) { return 1 - std::fabs(u) / w - std::fabs(v - 0.5) * 2; }
double snowman(double u, double v, double) {
    bool head = ellipse(u, v, 0, 0.2, 0.3, 0.2), body = ellipse(u, v, 0, 0.66, 0.52, 0.34);
    bool hat = v < 0.08 && std::fabs(u) < 0.3;
    bool arms = std::fabs(std::fabs(u) - 0.62) < 0.12 && std::fabs(v - 0.5 + (std::fabs(u) - 0.5) * 0.3) < 0.07;
    return in(head || body || hat || arms);
}
double star(double u, double v, double) {
    double x = u, y = (v - 0.55) * 2.1, d = std::sqrt(x * x + y * y);
    double angle = std::atan2(y, x) + kPi / 2;
    double reach = 0.42 + 0.55 * std::pow(std::fabs(std::cos(angle * 2.5)), 3);
    return in(d < reach || (v < 0.12 && std::fabs(u) < 0.1));
}
double igloo(double u, double v, double) {
    double y = (1 - v) / 0.9;
    bool dome = u * u / 0.85 + y * y < 1;
    bool door = std::fabs(u) < 0.17 && v > 0.7;
    return in(dome && !door);
}
double wreath(double u, double v, double width) {
    double x = u, y = (v - 0.5) * 2, d = std::sqrt(x * x + y * y);
    bool bow = v > 0.85 && std::fabs(u) < 0.25;
    return in((d < 0.97 && d > 0.97 - width) || bow);
}

}  // namespace

const std::vector<Motif>& seasonMotifs(int season) {
    static const std::vector<Motif> motifs[4] = {
        {{"blossom", blossom, 5, 6, 6, false}, {"heart", heart, 0, 0, 7, false}, {"hills", hills, 2, 4, 5, false},
         {"tulip", tulip, 0.45, 0.7, 8, true}, {"rainbow", rainbow, 0.35, 0.5, 6, false},
         {"butterfly", butterfly, 0, 0, 8, false}, {"sapling", sapling, 0.45, 0.6, 8, true},
         {"cloud", cloud, 0, 0, 7, false}},
        {{"waves", waves, 2, 3, 6, false}, {"sun", sun, 0, 0, 8, false}, {"kite", kite, 0.6, 0.85, 9, false},
         {"whirlpool", whirlpool, 0.8, 1.0, 6, false}, {"river", river, 1, 2, 8, false},
         {"sailboat", sailboat, 0, 0, 8, false}, {"parasol", parasol, 0.8, 0.95, 8, true},
         {"shell", shell, 6, 8, 7, false}, {"fish", fish, 0, 0, 7, false}},
        {{"leaf", leaf, 0.5, 0.8, 7, false}, {"tree", tree, 0.55, 0.8, 9, true}, {"branch", branch, 1.5, 2.5, 8, false},
         {"acorn", acorn, 0.55, 0.75, 8, false}, {"mushroom", mushroom, 0.75, 0.95, 7, true},
         {"pumpkin", pumpkin, 0, 0, 7, false}, {"fir", fir, 0.7, 0.9, 9, true},
         {"falling leaves", fallingLeaves, 0, 6, 8, false}},
        {{"icicles", icicles, 0, 6, 8, false}, {"snowflake", snowflake, 0, 0, 9, false},
         {"ladder", ladder, 2, 4, 8, false}, {"crystal", crystal, 0.6, 0.9, 7, false},
         {"snowman", snowman, 0, 0, 9, false}, {"star", star, 0, 0, 8, false}, {"igloo", igloo, 0, 0, 7, false},
         {"wreath", wreath, 0.3, 0.45, 8, false}},
    };
    return motifs[season & 3];
}

int emblemOf(int season) {
    static const int emblems[4] = {0, 2, 1, 3};  // blossom, kite, tree, crystal
    return emblems[season & 3];
}

void drawMotif(Mask& mask, int top, int height, const Motif& motif, double param) {
    for (int r = top; r < top + height && r < static_cast<int>(mask.size()); ++r)
        for (int c = 0; c < kCols; ++c) {
            double u = (cellX(r, c) - 5.25) / 5.5;
            double v = (cellY(r - top) + 0.433) / (height * 0.866);
            if (motif.inside(u, v, param) > 0) mask[r][c] = true;
        }
}
