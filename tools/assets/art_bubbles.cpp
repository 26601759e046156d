// Bubbles, their overlays and burst pieces, and the blast animation frames.
#include <cmath>
#include <random>

#include "book.h"

namespace art {

namespace {

// Pictures are 61 pixels square, so the centre falls on 30.5. A radius of 29 leaves 1.5 pixels on
// each side for smoothed edges.
constexpr int BUBBLE_SIZE = 61;
constexpr double CENTER = 30.5;
constexpr double RADIUS = 29.0;
// The candy marker sits on a colour bubble: its wrapper tips stop a few
// pixels inside the rim so the bubble's colour still rings it.
constexpr double CANDY_MARKER_SCALE = 15.0;
// A candy in a bubble's colour is a little larger: its body carries the
// colour's motif at a readable size.
constexpr double COLOUR_CANDY_SCALE = 17.0;

// The index is the bubble type used by paintBubble and bubbleColor, and the text becomes part of
// the bb_ and bl_ file names. Reordering entries would put pictures under the wrong names; note
// that the three stones sit at 10, 17 and 18.
const char* const bubbleNames[20] = {
    "0",      "1",       "2",        "3",      "4",     "5",       "6",      "7",
    "transparent", "rubber", "stone_1", "lighting", "leaf", "super", "bomb", "fire",
    "colorful", "stone_2", "stone_3", "candy"};

// Each colour keeps its own white motif so the colours stay apart for
// players who cannot tell the hues apart.
void colourMotif(cairo_t* cr, int type, double cx, double cy, double r) {
    // The shapes below are sized from s, so a motif scales with its bubble. At r = 29, s is about
    // 13.3 and the square of type 2 has sides of 1.44 * 13.3, about 19 pixels.
    double s = r * 0.46;
    switch (type) {
        case 1: heartPath(cr, cx, cy + s * 0.05, s * 1.25); break;
        case 2: roundRect(cr, cx - s * 0.72, cy - s * 0.72, s * 1.44, s * 1.44, s * 0.25); break;
        case 3: starPath(cr, cx, cy + s * 0.08, s * 1.05, s * 0.45); break;
        case 4: polygonPath(cr, cx, cy + s * 0.18, s * 1.0, 3, 0); break;
        case 5:
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, s * 0.82, 0, 2 * M_PI);
            break;
        case 6: polygonPath(cr, cx, cy, s * 1.0, 4, 0); break;
        case 7: crossPath(cr, cx, cy, s * 1.6, s * 0.6); break;
        // Types without a motif leave before any stroke or fill, so nothing is painted for them.
        default: return;
    }
    // The floor of 1.5 keeps the outline visible on small motifs. At r = 29 the width is 2.6;
    // below r of about 16.7 the floor takes over.
    cairo_set_line_width(cr, std::max(1.5, r * 0.09));
    setColor(cr, withAlpha(darker(bubbleColor(type), 0.45), 0.9));
    // The outline goes first and keeps the path; the nearly opaque white fill then covers its
    // inner half, so about half the width shows around the motif.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffffff, 0.95));
    cairo_fill(cr);
}

// Stages run from 1 to 3 and build on each other: 1 is the plain rock, 2 adds a crack, 3 adds
// branches and chips. The early returns below cut the drawing off at the right stage.
void stoneBody(cairo_t* cr, double cx, double cy, double r, int stage) {
    // An irregular rounded rock, yellow sandstone, darker with each stage.
    static const double bumps[10] = {1.0, 0.93, 0.98, 0.9, 1.0, 0.94, 0.97, 0.91, 0.99, 0.93};
    // The weight given to mix is 0, 0.35 and 0.7 for stages 1, 2 and 3.
    Color base = mix(hex(0xf2c14e), hex(0xc98a2a), (stage - 1) * 0.35);
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, turned by 0.2 radians; the bumps table pulls some of them
        // inwards so the outline looks uneven.
        double a = i * 2 * M_PI / 10 + 0.2;
        double rr = r * bumps[i];
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    // The inner circle lies up and to the left of the centre, which puts the highlight there.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r * 1.05);
    Color hi = lighter(base, 0.45), lo = darker(base, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    // The path is kept so that the dark rim can be stroked along the same corners.
    cairo_fill_preserve(cr);
    // Destroying the pattern here drops just this function's reference; the context holds its own
    // for as long as it is the source.
    cairo_pattern_destroy(p);
    setColor(cr, hex(0x7a4a10));
    cairo_set_line_width(cr, std::max(1.5, r * 0.07));
    cairo_stroke(cr);
    // Speckles and a bevel facet make it read as stone, not as a bubble.
    std::mt19937 rng(7);
    // The constant seed gives all three stages the same speckles, so a stone does not seem to
    // change its grain as it cracks. Offsets reach 0.6 r on both axes, at most 0.85 r from the
    // centre, short of the smallest corner factor of 0.9.
    std::uniform_real_distribution<double> u(-0.6, 0.6);
    for (int i = 0; i < 9; ++i) {
        cairo_arc(cr, cx + u(rng) * r, cy + u(rng) * r, r * 0.05, 0, 2 * M_PI);
        setColor(cr, hex(0x8a5a18, 0.5));
        cairo_fill(cr);
    }
    polygonPath(cr, cx - r * 0.2, cy - r * 0.25, r * 0.38, 5, 0.3);
    setColor(cr, hex(0xffffff, 0.28));
    cairo_fill(cr);
    if (stage < 2) return;
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    setColor(cr, hex(0x4a2a05));
    cairo_move_to(cr, cx - r * 0.1, cy - r * 0.95);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.45);
    cairo_line_to(cr, cx - r * 0.2, cy - r * 0.05);
    cairo_line_to(cr, cx + r * 0.15, cy + r * 0.35);
    cairo_line_to(cr, cx + r * 0.05, cy + r * 0.9);
    // The side branch starts at the main crack's second point, so the two lines meet.
    cairo_move_to(cr, cx + r * 0.05, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.55, cy - r * 0.3);
    cairo_stroke(cr);
    if (stage < 3) return;
    // Width and colour are still those of the first crack. The new branches touch its third and
    // fourth points, so the cracks read as one network.
    cairo_move_to(cr, cx - r * 0.2, cy - r * 0.05);
    cairo_line_to(cr, cx - r * 0.75, cy + r * 0.2);
    cairo_move_to(cr, cx + r * 0.15, cy + r * 0.35);
    cairo_line_to(cr, cx + r * 0.7, cy + r * 0.45);
    cairo_move_to(cr, cx - r * 0.45, cy - r * 0.6);
    cairo_line_to(cr, cx - r * 0.2, cy - r * 0.05);
    cairo_stroke(cr);
    // Broken-off chips.
    polygonPath(cr, cx + r * 0.7, cy - r * 0.62, r * 0.28, 3, 0.6);
    setColor(cr, hex(0x5a3408, 0.85));
    cairo_fill(cr);
    // The second chip takes the colour set for the first, since a cairo source stays until it is
    // replaced.
    polygonPath(cr, cx - r * 0.72, cy + r * 0.62, r * 0.24, 3, 2.0);
    cairo_fill(cr);
}

// Lays the path without painting it; the caller picks fill and outline. The bolt is 2 s high and s
// wide, so the s of 0.62 r used for type 11 makes it about 36 pixels tall on a bubble of radius
// 29.
void boltPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx + s * 0.15, cy - s);
    cairo_line_to(cr, cx - s * 0.5, cy + s * 0.12);
    cairo_line_to(cr, cx - s * 0.02, cy + s * 0.12);
    cairo_line_to(cr, cx - s * 0.2, cy + s);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.02, cy - s * 0.18);
    cairo_close_path(cr);
}

// The last curve ends at the tip where the first began, so closing adds no visible edge. The base
// reaches less far than its control points: 0.25 * 0.35 + 0.75 * 0.85 gives about 0.73 s below the
// centre.
void flamePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_curve_to(cr, cx + s * 0.25, cy - s * 0.5, cx + s * 0.75, cy - s * 0.2, cx + s * 0.62, cy + s * 0.35);
    cairo_curve_to(cr, cx + s * 0.5, cy + s * 0.85, cx - s * 0.5, cy + s * 0.85, cx - s * 0.62, cy + s * 0.35);
    cairo_curve_to(cr, cx - s * 0.72, cy - s * 0.05, cx - s * 0.3, cy - s * 0.25, cx - s * 0.15, cy - s * 0.6);
    cairo_curve_to(cr, cx - s * 0.05, cy - s * 0.4, cx + s * 0.05, cy - s * 0.75, cx, cy - s);
    cairo_close_path(cr);
}

// Needs a current path and uses it up. The line is stroked first and the fill laid over it, so
// with an opaque fill half of width shows, outside the shape. With a translucent fill the inner
// half shines through.
void fillStroke(cairo_t* cr, const Color& fill, const Color& line, double width) {
    setColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void leafShape(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The leaf is drawn upright around the origin and this turn of about 34 degrees tips it to the
    // left; the restore at the end undoes it for the caller.
    cairo_rotate(cr, -0.6);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, -s);
    cairo_curve_to(cr, s * 0.75, -s * 0.5, s * 0.7, s * 0.5, 0, s * 0.9);
    cairo_curve_to(cr, -s * 0.7, s * 0.5, -s * 0.75, -s * 0.5, 0, -s);
    cairo_close_path(cr);
    verticalGradient(cr, -s, s, hex(0x9cf06a), hex(0x2f9e3a));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x1d5e23));
    cairo_set_line_width(cr, s * 0.09);
    cairo_stroke(cr);
    cairo_set_line_width(cr, s * 0.07);
    setColor(cr, hex(0xe6ffd0, 0.9));
    cairo_move_to(cr, 0, -s * 0.75);
    // The outline ends at 0.9 s, so the midrib's last 0.25 s sticks out below as a stalk.
    cairo_line_to(cr, 0, s * 1.15);
    for (int i = 0; i < 3; ++i) {
        // The three vein pairs have y at -0.4 s, -0.05 s and 0.3 s. They join the midrib's path,
        // so one stroke draws them all.
        double y = -s * 0.4 + i * s * 0.35;
        cairo_move_to(cr, 0, y + s * 0.15);
        cairo_line_to(cr, s * 0.35, y - s * 0.05);
        cairo_move_to(cr, 0, y + s * 0.15);
        cairo_line_to(cr, -s * 0.35, y - s * 0.05);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Side is -1 for the left end and 1 for the right, mirroring every x. The end starts at 0.7 s,
// under the body's radius of 0.85 s, so no gap opens between them. It adds a sub-path and keeps
// earlier ones, which lets candyShape gather both ends in one path.
void candyWrapperEnd(cairo_t* cr, double cx, double cy, double s, int side) {
    cairo_move_to(cr, cx + side * s * 0.7, cy);
    cairo_line_to(cr, cx + side * s * 1.45, cy - s * 0.6);
    cairo_curve_to(cr, cx + side * s * 1.3, cy - s * 0.2, cx + side * s * 1.3, cy + s * 0.2,
                   cx + side * s * 1.45, cy + s * 0.6);
    cairo_close_path(cr);
}

void candyBodyPath(cairo_t* cr, double cx, double cy, double s) {
    // Without a new sub-path cairo would draw a line from the current point, left by a wrapper
    // end, to the start of the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, s * 0.85, 0, 2 * M_PI);
}

// The sweet's look: the generic candy is pink with stripes; a candy riding a
// colour bubble takes that colour and carries the colour's motif on its body,
// so the motif stays readable where the candy covers the bubble's own.
struct CandyLook {
    Color wrapper, body, line;
    int motif;  // 0: stripes instead of a motif
};

CandyLook candyLook(int colour) {
    // A colour outside 1 to 7 gives the generic pink sweet; callers pass 0 for it.
    if (colour < 1 || colour > 7) return {hex(0xff7ad0), hex(0xfff4fb), hex(0x9c1a6e), 0};
    Color c = bubbleColor(colour);
    // Pale wrapper ends and a lighter body stand out from the bubble's own
    // shade; the dark line keeps the outline crisp at small sizes.
    return {lighter(c, 0.6), lighter(c, 0.12), darker(c, 0.55), colour};
}

void stripedBody(cairo_t* cr, double cx, double cy, double s, const CandyLook& look) {
    candyBodyPath(cr, cx, cy, s);
    setColor(cr, look.body);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip keeps the stripes inside the body. Since the circle also stays in the path, the
    // stripe stroke runs along the body's rim too, giving it a pink edge.
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, s * 0.32);
    setColor(cr, hex(0xff3f9e));
    for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, cx + i * s * 0.55 - s, cy + s);
        cairo_line_to(cr, cx + i * s * 0.55 + s, cy - s);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void motifBody(cairo_t* cr, double cx, double cy, double s, const CandyLook& look) {
    glossySphere(cr, cx, cy, s * 0.85, look.body);
    // The motif gets 1.3 s as its radius, so at s = 17 its unit is about 10.2 pixels, against 13.3
    // on a full bubble.
    colourMotif(cr, look.motif, cx, cy + s * 0.04, s * 1.3);
    // The sphere and the motif have paths of their own, so the circle is laid again for the
    // outline that candyShape strokes after this returns.
    candyBodyPath(cr, cx, cy, s);
}

void candyShape(cairo_t* cr, double cx, double cy, double s, int colour) {
    CandyLook look = candyLook(colour);
    // A white halo around the whole sweet keeps it apart from the bubble it
    // sits on, whatever their colours.
    for (int side = -1; side <= 1; side += 2) candyWrapperEnd(cr, cx, cy, s, side);
    candyBodyPath(cr, cx, cy, s);
    // The halo stroke below works on the path built above, so softShadow has to leave that path in
    // place.
    softShadow(cr, s * 0.08, 0.35);
    setColor(cr, hex(0xffffff, 0.95));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.34);
    cairo_stroke(cr);
    // Wrapper ends first, then the body over them.
    for (int side = -1; side <= 1; side += 2) {
        candyWrapperEnd(cr, cx, cy, s, side);
        fillStroke(cr, look.wrapper, look.line, s * 0.12);
        cairo_move_to(cr, cx + side * s * 0.95, cy - s * 0.12);
        cairo_line_to(cr, cx + side * s * 1.3, cy - s * 0.35);
        cairo_move_to(cr, cx + side * s * 0.95, cy + s * 0.12);
        cairo_line_to(cr, cx + side * s * 1.3, cy + s * 0.35);
        setColor(cr, withAlpha(look.line, 0.6));
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
    }
    // Round joins keep the sharp wrapper corners from growing spikes. The join goes back to miter,
    // cairo's default, because the setting would otherwise last into whatever is drawn next on
    // this context.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    if (look.motif)
        motifBody(cr, cx, cy, s, look);
    else
        stripedBody(cr, cx, cy, s, look);
    setColor(cr, look.line);
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke(cr);
    // The shine spot belongs to the striped sweet; on a coloured one it would cover part of the
    // white motif.
    if (look.motif) return;
    cairo_arc(cr, cx - s * 0.3, cy - s * 0.35, s * 0.2, 0, 2 * M_PI);
    setColor(cr, hex(0xffffff, 0.85));
    cairo_fill(cr);
}

void rainbowWedges(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 7; ++i) {
        double a0 = i * 2 * M_PI / 7 - M_PI / 2, a1 = (i + 1) * 2 * M_PI / 7 - M_PI / 2;
        cairo_move_to(cr, cx, cy);
        // The move to the centre makes the arc begin with a straight edge. The extra 0.01 radians
        // lets neighbours overlap, about 0.3 pixels at r = 29, so no hairline shows between two
        // wedges.
        cairo_arc(cr, cx, cy, r, a0, a1 + 0.01);
        cairo_close_path(cr);
        setColor(cr, bubbleColor(i + 1));
        cairo_fill(cr);
    }
}

// Lays light and shadow over colours already painted, so it must come after them: white fading out
// from the upper left, black growing towards the rim.
void sphereShading(cairo_t* cr, double cx, double cy, double r) {
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.05, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.65);
    cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.35);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // With a width of 1.5, a ring at r - 0.75 ends exactly at r and does not make the ball larger.
    cairo_arc(cr, cx, cy, r - 0.75, 0, 2 * M_PI);
    setColor(cr, hex(0x000000, 0.45));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void smallArrow(cairo_t* cr, double x, double y, double s, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, -s * 0.4, -s * 0.75);
    cairo_line_to(cr, -s * 0.4, s * 0.75);
    cairo_close_path(cr);
    // Points are transformed when they are added and the path is not part of the saved state, so
    // the turned arrow survives this restore and can be painted below. Angle 0 points right, pi
    // points left.
    cairo_restore(cr);
    fillStroke(cr, hex(0xffffff), hex(0x1b2270, 0.8), std::max(1.0, s * 0.25));
}

void rubberBall(cairo_t* cr, double cx, double cy, double r) {
    glossySphere(cr, cx, cy, r, hex(0x505866));
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // The band's curves end on the rim and their thick ends would stick out; the clip cuts them to
    // the ball until the restore.
    cairo_clip(cr);
    // Bouncy-ball seams and a grippy band.
    cairo_set_line_width(cr, r * 0.26);
    setColor(cr, hex(0x2a2f38));
    cairo_move_to(cr, cx - r, cy + r * 0.1);
    cairo_curve_to(cr, cx - r * 0.3, cy + r * 0.45, cx + r * 0.3, cy + r * 0.45, cx + r, cy + r * 0.1);
    cairo_stroke(cr);
    cairo_set_line_width(cr, r * 0.08);
    setColor(cr, hex(0xff8a3d));
    // The same curve as the dark band, but 0.08 r wide instead of 0.26 r, so the orange runs along
    // the band's middle. Both curves have to change together.
    cairo_move_to(cr, cx - r, cy + r * 0.1);
    cairo_curve_to(cr, cx - r * 0.3, cy + r * 0.45, cx + r * 0.3, cy + r * 0.45, cx + r, cy + r * 0.1);
    cairo_stroke(cr);
    for (int i = -2; i <= 2; ++i) {
        // The dots sag with the band: from left to right they lie 0.18, 0.24, 0.3, 0.24 and 0.18 r
        // below the centre.
        cairo_arc(cr, cx + i * r * 0.36, cy + r * 0.3 - std::abs(i) * r * 0.06, r * 0.06, 0, 2 * M_PI);
        setColor(cr, hex(0x1a1d23));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void bombBall(cairo_t* cr, double cx, double cy, double r) {
    // The ball is smaller than r and sits lower, which frees the top for fuse and spark. For a 61
    // pixel picture r arrives as 24.65, so br is 21.2 and by is 36.4. The ball ends at about 57.6,
    // while the spark reaches up to 3.7 and right to 58.2, all inside the picture.
    double br = r * 0.86;
    double by = cy + r * 0.1;
    // Fuse and spark.
    cairo_set_line_width(cr, r * 0.14);
    // The fuse is painted before the ball and the collar, which then hide its lower end.
    setColor(cr, hex(0x7a5a3a));
    cairo_move_to(cr, cx + br * 0.45, by - br * 0.8);
    cairo_curve_to(cr, cx + br * 0.6, by - br * 1.15, cx + br * 0.85, by - br * 1.05, cx + br * 0.95, by - br * 1.2);
    cairo_stroke(cr);
    glossySphere(cr, cx, by, br, hex(0x33343d));
    roundRect(cr, cx + br * 0.22, by - br * 0.98, br * 0.42, br * 0.3, br * 0.06);
    setColor(cr, hex(0x70747e));
    cairo_fill(cr);
    starPath(cr, cx + br * 0.98, by - br * 1.22, r * 0.28, r * 0.1, 8);
    fillStroke(cr, hex(0xfff176), hex(0xff6d00), r * 0.06);
    // A red band tells it from the dark rubber ball at a glance.
    cairo_save(cr);
    cairo_arc(cr, cx, by, br, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_width(cr, br * 0.2);
    setColor(cr, hex(0xff3b3b));
    cairo_move_to(cr, cx - br, by + br * 0.25);
    cairo_curve_to(cr, cx - br * 0.4, by + br * 0.55, cx + br * 0.4, by + br * 0.55, cx + br, by + br * 0.25);
    cairo_stroke(cr);
    cairo_restore(cr);
    starPath(cr, cx - br * 0.05, by + br * 0.02, br * 0.3, br * 0.13, 5);
    setColor(cr, hex(0xffffff, 0.9));
    cairo_fill(cr);
}

}  // namespace

// Entries 1 to 7 also colour the candies, the wedges of type 16 and the star of type 13, so a
// change here reaches all of them. A type without an entry, 0 included, is white.
Color bubbleColor(int type) {
    switch (type) {
        case 1: return hex(0xff3b3b);
        case 2: return hex(0xff9a1f);
        case 3: return hex(0xffd21f);
        case 4: return hex(0x37c94a);
        case 5: return hex(0x2f86ff);
        case 6: return hex(0xa04dff);
        case 7: return hex(0xff4fd2);
        case 8: return hex(0xbff4ff);
        case 9: return hex(0x505866);
        case 10: case 17: case 18: return hex(0xe0aa3e);
        case 11: return hex(0x4250ff);
        case 12: return hex(0x6fdc55);
        case 13: return hex(0xffe066);
        case 14: return hex(0x555560);
        case 15: return hex(0xff5a1f);
        case 16: return hex(0xff80ff);
        case 19: return hex(0xff6fc8);
        default: return hex(0xffffff);
    }
}

// Paints a type at any centre and size, with most measures taken as shares of r. Line widths have
// a floor so small copies keep their outlines. An unknown type paints nothing.
void paintBubble(cairo_t* cr, int type, double cx, double cy, double r) {
    switch (type) {
        case 0:
            cairo_arc(cr, cx, cy, r * 0.92, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff, 0.10));
            cairo_fill_preserve(cr);
            {
                // At r = 29 the dashes are 8.7 pixels long with gaps of 5.8. Cairo copies the
                // array, so it may end with this block. The dash setting itself stays on the
                // context, which is why it is cleared after the stroke.
                double dash[] = {r * 0.3, r * 0.2};
                cairo_set_dash(cr, dash, 2, 0);
            }
            setColor(cr, hex(0xffffff, 0.45));
            cairo_set_line_width(cr, std::max(1.2, r * 0.06));
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            break;
        case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            glossySphere(cr, cx, cy, r, bubbleColor(type));
            colourMotif(cr, type, cx, cy + r * 0.05, r);
            break;
        case 8: {
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            // Inside the inner circle of 0.55 r the first stop applies, nearly clear at 0.06, so
            // what lies behind shows through. The glass thickens towards the rim.
            cairo_pattern_t* glass = cairo_pattern_create_radial(cx, cy, r * 0.55, cx, cy, r);
            cairo_pattern_add_color_stop_rgba(glass, 0, 0.8, 0.97, 1, 0.06);
            cairo_pattern_add_color_stop_rgba(glass, 0.8, 0.7, 0.95, 1, 0.3);
            cairo_pattern_add_color_stop_rgba(glass, 1, 0.9, 1, 1, 0.75);
            cairo_set_source(cr, glass);
            cairo_fill(cr);
            cairo_pattern_destroy(glass);
            cairo_arc(cr, cx, cy, r - 1.5, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff, 0.95));
            cairo_set_line_width(cr, std::max(2.0, r * 0.09));
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
            setColor(cr, hex(0x7fdcff, 0.6));
            cairo_set_line_width(cr, std::max(1.0, r * 0.04));
            cairo_stroke(cr);
            // The arc from 207 to 261 degrees lies at the upper left, because cairo's y axis
            // points down.
            cairo_arc(cr, cx, cy, r * 0.7, 1.15 * M_PI, 1.45 * M_PI);
            setColor(cr, hex(0xffffff, 0.9));
            cairo_set_line_width(cr, std::max(2.0, r * 0.1));
            cairo_stroke(cr);
            cairo_arc(cr, cx + r * 0.35, cy + r * 0.38, r * 0.08, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff, 0.8));
            cairo_fill(cr);
            break;
        }
        case 9: rubberBall(cr, cx, cy, r); break;
        // The stone types are not consecutive: 10, 17 and 18 are stages 1, 2 and 3.
        case 10: stoneBody(cr, cx, cy, r, 1); break;
        case 17: stoneBody(cr, cx, cy, r, 2); break;
        case 18: stoneBody(cr, cx, cy, r, 3); break;
        case 11:
            glossySphere(cr, cx, cy, r, bubbleColor(11));
            boltPath(cr, cx, cy, r * 0.62);
            fillStroke(cr, hex(0xfff35c), hex(0x7a4a00), std::max(1.5, r * 0.07));
            // The arrow tips end at 0.72 r + 0.18 r = 0.9 r, inside the rim.
            smallArrow(cr, cx - r * 0.72, cy, r * 0.18, M_PI);
            smallArrow(cr, cx + r * 0.72, cy, r * 0.18, 0);
            break;
        case 12:
            cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
            setColor(cr, hex(0xe9ffe0, 0.55));
            cairo_fill_preserve(cr);
            setColor(cr, hex(0x58b848, 0.9));
            cairo_set_line_width(cr, std::max(1.5, r * 0.06));
            cairo_stroke(cr);
            leafShape(cr, cx, cy + r * 0.02, r * 0.72);
            break;
        case 13: {
            glossySphere(cr, cx, cy, r, hex(0xfff0a8));
            starPath(cr, cx, cy + r * 0.06, r * 0.72, r * 0.33);
            cairo_pattern_t* rainbow = cairo_pattern_create_linear(cx - r * 0.7, cy - r * 0.7, cx + r * 0.7, cy + r * 0.7);
            for (int i = 0; i < 7; ++i) {
                Color c = bubbleColor(i + 1);
                // Dividing by 6.0 spreads the seven colours over the whole range from 0 to 1; an
                // integer division would put six of them at 0.
                cairo_pattern_add_color_stop_rgb(rainbow, i / 6.0, c.r, c.g, c.b);
            }
            cairo_set_source(cr, rainbow);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(rainbow);
            setColor(cr, hex(0xffffff));
            cairo_set_line_width(cr, std::max(1.5, r * 0.08));
            cairo_stroke(cr);
            // The white stroke used up the star's path, so it is laid again for a thin brown line
            // along the middle of the white rim.
            starPath(cr, cx, cy + r * 0.06, r * 0.72, r * 0.33);
            setColor(cr, hex(0x8a5a00, 0.6));
            cairo_set_line_width(cr, std::max(1.0, r * 0.03));
            cairo_stroke(cr);
            break;
        }
        case 14: bombBall(cr, cx, cy + r * 0.12, r * 0.85); break;  // room for the spark
        case 15:
            glossySphere(cr, cx, cy, r, bubbleColor(15));
            flamePath(cr, cx, cy + r * 0.05, r * 0.72);
            fillStroke(cr, hex(0xffd23a), hex(0x9a1a00), std::max(1.5, r * 0.07));
            // The inner flame is half the size but sits lower, so both bases nearly meet: about
            // 0.57 r below the centre for the outer one and 0.54 r for the inner.
            flamePath(cr, cx, cy + r * 0.28, r * 0.36);
            setColor(cr, hex(0xfffbe0));
            cairo_fill(cr);
            break;
        case 16:
            rainbowWedges(cr, cx, cy, r);
            sphereShading(cr, cx, cy, r);
            // The hub comes last and hides the point where the wedges meet.
            cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
            fillStroke(cr, hex(0xffffff), hex(0x5a2a8a, 0.6), std::max(1.0, r * 0.05));
            break;
        case 19: candyShape(cr, cx, cy, r * 0.4, 0); break;
        default: break;
    }
}

void paintCandy(cairo_t* cr, int colour, double cx, double cy, double r) {
    // The two scales are meant for a bubble of radius 29 and are converted to the r asked for.
    // Colour 0 at r = 27 gives 15 * 27 / 29, about 14.
    double scale = colour >= 1 && colour <= 7 ? COLOUR_CANDY_SCALE : CANDY_MARKER_SCALE;
    candyShape(cr, cx, cy, scale * r / RADIUS, colour);
}

namespace {

void drawBurstPiece(Book& book, int type) {
    Color c = bubbleColor(type);
    // The burst colour can differ from the bubble's own: these overrides apply to the glow alone
    // and leave bubbleColor as it is.
    if (type == 9 || type == 14) c = hex(0xff9a40);  // dark kinds burst into warm sparks
    if (type == 8) c = hex(0xc8f6ff);
    book.file(draw(std::string("bubble/bl_") + bubbleNames[type] + ".png", BUBBLE_SIZE, BUBBLE_SIZE,
                   [&](cairo_t* cr, double, double) {
                       cairo_pattern_t* glow = cairo_pattern_create_radial(CENTER, CENTER, 0, CENTER, CENTER, 30);
                       Color core = lighter(c, 0.75);
                       cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
                       cairo_pattern_add_color_stop_rgba(glow, 0.25, core.r, core.g, core.b, 1);
                       cairo_pattern_add_color_stop_rgba(glow, 0.5, c.r, c.g, c.b, 0.85);
                       // The glow is fully transparent at radius 30, just inside the half width of
                       // 30.5, so no cut edge shows.
                       cairo_pattern_add_color_stop_rgba(glow, 1, c.r, c.g, c.b, 0);
                       cairo_arc(cr, CENTER, CENTER, 30, 0, 2 * M_PI);
                       cairo_set_source(cr, glow);
                       cairo_fill(cr);
                       cairo_pattern_destroy(glow);
                       if (type == 0) {
                           // Also the aiming dot, shown at a third to a half of its size:
                           // a white core in a dark rim reads on every season's sky.
                           cairo_arc(cr, CENTER, CENTER, 17, 0, 2 * M_PI);
                           // A stroke 8 wide under an opaque fill leaves a rim of 4 pixels, from
                           // radius 17 to 21. At a third of the size that is still about 1.3
                           // pixels.
                           fillStroke(cr, hex(0xffffff), hex(0x1c2f55), 8);
                       }
                   }));
}

// The poison overlay: a see-through toxic coat so the bubble's colour and
// motif still read underneath, a thick cap of slime dripping down the
// sides, and a skull badge that says "do not touch" at a glance.
void slimeCoat(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    // The coat stays at an opacity of 0.08 or less out to 0.7 r, then rises to 0.55 at the rim, so
    // the middle with the motif is hardly tinted.
    cairo_pattern_add_color_stop_rgba(p, 0, 0.55, 1.0, 0.25, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.50, 0.95, 0.20, 0.08);
    cairo_pattern_add_color_stop_rgba(p, 0.88, 0.45, 0.90, 0.20, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.20, 0.80, 0.55);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, cx, cy, r - 0.8, 0, 2 * M_PI);
    setColor(cr, hex(0x7a2ad0, 0.8));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// The cap follows the rim over the top and hangs down in drips; each drip is
// (angle along the rim, how far it reaches towards the centre).
void slimeCapPath(cairo_t* cr, double cx, double cy, double r) {
    const double edge = cy - r * 0.5;  // the cap's wavy lower edge
    cairo_new_path(cr);
    // The arc runs over the top from about 203 to 342 degrees. The curves that follow go back from
    // right to left, so their order must stay as it is for the outline not to cross itself.
    cairo_arc(cr, cx, cy, r + 0.5, M_PI * 1.13, M_PI * 1.9);
    // Right side: a long drip running down the outside of the bubble.
    double rx = cx + r * 0.94, ry = cy - r * 0.3;
    cairo_curve_to(cr, rx + 1, ry + 5, rx, cy + r * 0.05, rx - 1.5, cy + r * 0.2);
    // An arc from 0 to pi rounds the drip's lower end from right to left. It starts at rx - 4.2 +
    // 2.7 = rx - 1.5, where the curve above ended, so centre and radius must change together.
    // These widths are in pixels, so the drips do not scale with r.
    cairo_arc(cr, rx - 4.2, cy + r * 0.2, 2.7, 0, M_PI);
    cairo_curve_to(cr, rx - 7, cy, rx - 6, ry + 2, cx + r * 0.55, edge + 1);
    // Short centre drip that stops above the motif.
    cairo_curve_to(cr, cx + r * 0.35, edge - 2, cx + r * 0.22, edge - 1, cx + r * 0.15, edge + 1.5);
    cairo_arc(cr, cx + r * 0.08, edge + 2.5, 2.1, 0, M_PI);
    cairo_curve_to(cr, cx - r * 0.05, edge - 1, cx - r * 0.3, edge - 3, cx - r * 0.45, edge);
    // Left side: a medium drip.
    double lx = cx - r * 0.6;
    cairo_curve_to(cr, lx + 1, edge + 3, lx + 0.5, cy - r * 0.15, lx, cy - r * 0.1);
    // The same joint as on the right: a centre at lx - 2.5 with radius 2.5 starts at lx and ends
    // at lx - 5, where the last curve would otherwise need a visible corner.
    cairo_arc(cr, lx - 2.5, cy - r * 0.1, 2.5, 0, M_PI);
    cairo_curve_to(cr, lx - 5, cy - r * 0.25, lx - 5.5, edge + 2, cx - r * 0.9, cy - r * 0.45);
    cairo_close_path(cr);
}

void slimeCap(cairo_t* cr, double cx, double cy, double r) {
    slimeCapPath(cr, cx, cy, r);
    softShadow(cr, 1.2, 0.35);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r * 0.4);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.72, 1.0, 0.35, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.38, 0.86, 0.12, 0.92);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.22, 0.62, 0.10, 0.95);
    cairo_set_source(cr, p);
    // The shadow before this and the outline after it use the same cap path, so the fill has to
    // keep it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, hex(0x4a0f78));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    // Wet shine and a few trapped gas bubbles.
    cairo_arc(cr, cx, cy, r * 0.8, M_PI * 1.22, M_PI * 1.5);
    setColor(cr, hex(0xffffff, 0.75));
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The round ends are for the shine alone. Left on, they would also lengthen the tooth lines
    // that skullBadge later strokes on the same context.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const double gas[3][3] = {{cx + r * 0.3, cy - r * 0.72, 2.0}, {cx + r * 0.55, cy - r * 0.6, 1.3}, {cx - r * 0.1, cy - r * 0.68, 1.1}};
    for (const auto& g : gas) {
        cairo_arc(cr, g[0], g[1], g[2], 0, 2 * M_PI);
        setColor(cr, hex(0xeaffd0, 0.85));
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }
}

void skullBadge(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    softShadow(cr, 1.2, 0.45);
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.62, 0.32, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.34, 0.08, 0.58);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, hex(0x9cff4a));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Skull parts are sized from s, about 5.6 pixels for the badge radius of 9 that paintPoison
    // passes.
    double s = r * 0.62;
    cairo_arc(cr, x, y - s * 0.15, s, 0, 2 * M_PI);
    setColor(cr, hex(0xffffff));
    cairo_fill(cr);
    // The jaw starts at 0.45 s while the round skull reaches down to 0.85 s, so the two white
    // shapes merge.
    roundRect(cr, x - s * 0.55, y + s * 0.45, s * 1.1, s * 0.6, s * 0.15);
    cairo_fill(cr);
    setColor(cr, hex(0x2a0648));
    cairo_arc(cr, x - s * 0.4, y - s * 0.15, s * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, x + s * 0.4, y - s * 0.15, s * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
    polygonPath(cr, x, y + s * 0.3, s * 0.16, 3, M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.9);
    for (int k = -1; k <= 1; ++k) {
        // The tooth lines use the dark colour set for the eyes and stop at 1.02 s, just short of
        // the jaw's end at 1.05 s.
        cairo_move_to(cr, x + k * s * 0.25, y + s * 0.6);
        cairo_line_to(cr, x + k * s * 0.25, y + s * 1.02);
    }
    cairo_stroke(cr);
}

}  // namespace

// The order matters: the cap covers the coat's upper rim and the badge comes last so no slime
// hides it. At r = 29 in the 64 pixel overlay the badge is centred at 49.4 and ends, outline
// included, near 59.2.
void paintPoison(cairo_t* cr, double cx, double cy, double r) {
    slimeCoat(cr, cx, cy, r);
    slimeCap(cr, cx, cy, r);
    skullBadge(cr, cx + r * 0.6, cy + r * 0.6, 9);
}

namespace {

void drawOverlays(Book& book) {
    // The overlay is centred on the 61 px bubble, so its centre lands on the bubble's.
    book.file(draw("bubble/poison.png", 64, 64, [](cairo_t* cr, double w, double h) {
        paintPoison(cr, w / 2, h / 2, RADIUS);
    }));
    // The prop button shows this picture cut to its first 61 x 61 pixels, so it
    // is no larger than a bubble and the ring lies on the bubble's rim.
    book.file(draw("bubble/shield.png", BUBBLE_SIZE, BUBBLE_SIZE, [](cairo_t* cr, double w, double) {
        // The numbers below are laid out on a 72 unit square and shrunk to 61 pixels, a factor of
        // about 0.85. The centre 36 lands on 30.5 and the outer circle of 34 becomes about 28.8,
        // close to the bubble's radius of 29.
        cairo_scale(cr, w / 72, w / 72);
        double cx = 36, cy = 36;
        cairo_arc(cr, cx, cy, 34, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 26, cx, cy, 35);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.3, 0.7, 1, 0.0);
        // The glow peaks at 26 + 0.55 * 9, about radius 31, which is where the white ring at 31.5
        // lies, and fades on both sides.
        cairo_pattern_add_color_stop_rgba(p, 0.55, 0.35, 0.75, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.5, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, cx, cy, 31.5, 0, 2 * M_PI);
        setColor(cr, hex(0xdff3ff, 0.95));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 29.5, 0, 2 * M_PI);
        setColor(cr, hex(0x2a7fff, 0.18));
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            // Six beads 60 degrees apart, placed on the white ring and turned by 0.4 radians.
            double a = i * M_PI / 3 + 0.4;
            cairo_arc(cr, cx + 31.5 * std::cos(a), cy + 31.5 * std::sin(a), 3, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff));
            cairo_fill(cr);
        }
        cairo_arc(cr, cx, cy, 26, 1.1 * M_PI, 1.4 * M_PI);
        setColor(cr, hex(0xffffff, 0.9));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }));
}

// The sign for candies scrolled out of sight above the play area, in the
// look of the header's candy counter: a dark pill with the candy and an
// arrow pointing up (the game writes the count at its right end), and the
// small arrow shown over each place that hides one.
void upArrowPath(cairo_t* cr, double cx, double cy, double w, double h) {
    cairo_move_to(cr, cx, cy - h / 2);
    cairo_line_to(cr, cx + w / 2, cy + h / 2);
    // The notch, 0.18 h below the middle, makes this an arrowhead instead of a plain triangle.
    cairo_line_to(cr, cx, cy + h * 0.18);
    cairo_line_to(cr, cx - w / 2, cy + h / 2);
    cairo_close_path(cr);
}

void drawCandyAboveMarker(Book& book) {
    book.file(draw("bubble/candy_above.png", 120, 48, [](cairo_t* cr, double w, double h) {
        // The corner radius is half the pill's height, which makes both ends half circles.
        roundRect(cr, 4, 3, w - 8, h - 9, (h - 9) / 2);  // room for the rim and the shadow
        softShadow(cr, 1.5, 0.3);
        setColor(cr, hex(0x3a1450, 0.72));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff, 0.9));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        upArrowPath(cr, 20, h / 2, 18, 22);
        fillStroke(cr, hex(0xffffff), hex(0x3a1450), 1.5);
        // The arrow takes x from 11 to 29 and the candy with its halo from about 33 to 79, which
        // leaves the pill's right end clear for the count.
        paintCandy(cr, 0, 56, h / 2, 27);
    }));
    // Dark with a white rim, so it reads on the sky and on a bubble's motif.
    book.file(draw("bubble/candy_above_arrow.png", 30, 20, [](cairo_t* cr, double w, double h) {
        // The arrow is 24 by 15 pixels in a picture of 30 by 20; the margin holds the white rim,
        // of which 1.5 pixels show outside the shape.
        upArrowPath(cr, w / 2, h / 2, w - 6, h - 5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fillStroke(cr, hex(0x3a1450, 0.9), hex(0xffffff, 0.95), 3);
    }));
}

void lightningFrame(Book& book, int frame) {
    book.file(draw("particle/lighting_" + std::to_string(frame) + ".png", 720, 64, [frame](cairo_t* cr, double w, double h) {
        // The seed depends on the frame, so frames differ from one another while a given frame
        // repeats its pattern on the next run.
        std::mt19937 rng(100 + frame);
        std::uniform_real_distribution<double> u(-1, 1);
        double fade = frame == 4 ? 0.5 : 1.0;
        for (int bolt = 0; bolt < 2; ++bolt) {
            // The first bolt swings up to 18 pixels in frame 0 and 26 in frame 4, the second 10 to
            // 18, so their lines stay within the half height of 32.
            double amp = (bolt == 0 ? 18 : 10) + frame * 2;
            cairo_move_to(cr, 0, h / 2 + u(rng) * amp);
            for (double x = 24; x <= w; x += 24) cairo_line_to(cr, x, h / 2 + u(rng) * amp);
            // The zigzag is random and a stroke uses up its path, so the path is copied to put all
            // three strokes on the same line. The copy belongs to this loop and is freed after the
            // last stroke.
            cairo_path_t* path = cairo_copy_path(cr);
            double widths[3] = {14, 6, 2.5};
            Color colors[3] = {hex(0x55ccff, 0.35 * fade), hex(0xaee8ff, 0.85 * fade), hex(0xffffff, fade)};
            // Wide and faint comes first, narrow and bright last; another order would bury the
            // white core under the glow.
            for (int k = 0; k < 3; ++k) {
                cairo_new_path(cr);
                cairo_append_path(cr, path);
                setColor(cr, colors[k]);
                cairo_set_line_width(cr, widths[k] * (bolt == 0 ? 1.0 : 0.6));
                cairo_stroke(cr);
            }
            cairo_path_destroy(path);
        }
        for (int i = 0; i < 10; ++i) {
            double x = (u(rng) + 1) * w / 2, y = h / 2 + u(rng) * 24;
            starPath(cr, x, y, 5, 1.5, 4);
            setColor(cr, hex(0xffffff, 0.9 * fade));
            cairo_fill(cr);
        }
    }));
}

void fireFrame(Book& book, int frame) {
    book.file(draw("particle/fire_effect_" + std::to_string(frame) + ".png", 64, 1280, [frame](cairo_t* cr, double w, double h) {
        std::mt19937 rng(200 + frame);
        std::uniform_real_distribution<double> u(0, 1);
        // Frame 0 covers 0.35 of the height, so top is 832 of 1280; frame 4 covers 0.99 and top is
        // about 13. The height left is never zero, so the division for t below is sound.
        double top = h * (1.0 - (0.35 + 0.16 * frame));  // the column rises frame by frame
        double fade = frame == 4 ? 0.7 : 1.0;
        for (int i = 0; i < 60; ++i) {
            double y = top + u(rng) * (h - top);
            double t = (y - top) / (h - top);  // 0 at the tip, 1 at the bottom
            // The column widens downwards: puffs stray up to 5.2 pixels from the middle at the tip
            // and 18.2 at the bottom, and their radius grows as well.
            double x = w / 2 + (u(rng) - 0.5) * 26 * (0.4 + t);
            double s = 10 + 18 * t + u(rng) * 6;
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, s);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.9 * fade);
            cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.55, 0.1, 0.6 * fade);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 0.15, 0.0, 0.0);
            cairo_set_source(cr, p);
            cairo_arc(cr, x, y, s, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        cairo_pattern_t* core = cairo_pattern_create_linear(0, top, 0, h);
        // The bright core starts out transparent, so it has no hard upper end inside the flame.
        cairo_pattern_add_color_stop_rgba(core, 0, 1, 1, 0.8, 0);
        cairo_pattern_add_color_stop_rgba(core, 0.3, 1, 1, 0.85, 0.8 * fade);
        cairo_pattern_add_color_stop_rgba(core, 1, 1, 1, 1, 0.95 * fade);
        cairo_set_source(cr, core);
        roundRect(cr, w / 2 - 7, top + 20, 14, h - top - 20, 7);
        cairo_fill(cr);
        cairo_pattern_destroy(core);
    }));
}

void blueFrame(Book& book, int frame) {
    book.file(draw("particle/blue_effect/" + std::to_string(frame) + ".png", 128, 128, [frame](cairo_t* cr, double w, double h) {
        // Frames 0 to 6 map to t from 0 to 1. The ring's radius grows from 14 to 56, its opacity
        // falls from 1 to 0.15 and the blue stroke thins from 12 to 2. At its largest it ends at
        // 57, inside the half width of 64.
        double t = frame / 6.0;
        double r = 14 + 42 * t, alpha = 1.0 - t * 0.85;
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        setColor(cr, hex(0x6ad4ff, 0.9 * alpha));
        cairo_set_line_width(cr, 10 * (1 - t) + 2);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        setColor(cr, hex(0xffffff, alpha));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4 + t;
            // The sparkles start at 0.6 of the ring's radius and catch up with it in the last
            // frame, turning by one radian on the way.
            double d = r * (0.6 + 0.4 * t);
            starPath(cr, w / 2 + d * std::cos(a), h / 2 + d * std::sin(a), 7 * (1 - t * 0.5), 2, 4);
            setColor(cr, hex(0xe0f7ff, alpha));
            cairo_fill(cr);
        }
    }));
}

void bombFrame(Book& book, int frame) {
    book.file(draw("particle/bomb_effect_" + std::to_string(frame) + ".png", 320, 320, [frame](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2;
        std::mt19937 rng(300 + frame);
        std::uniform_real_distribution<double> u(0, 1);
        // The smoke belongs to the second frame and is painted first, so the blast covers its
        // inner part.
        if (frame == 1) {
            // Smoke puffs ringing the blast.
            for (int i = 0; i < 14; ++i) {
                double a = i * 2 * M_PI / 14 + u(rng) * 0.3, d = 95 + u(rng) * 30, s = 30 + u(rng) * 14;
                cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), s, 0, 2 * M_PI);
                setColor(cr, hex(0x6a6a72, 0.55));
                cairo_fill(cr);
            }
        }
        double outer = frame == 0 ? 120 : 150;
        starPath(cr, cx, cy, outer, outer * 0.62, 12, u(rng));
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, outer);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 0.9, 0.3, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.75, 1, 0.45, 0.05, frame == 0 ? 0.95 : 0.7);
        // The colour fades to nothing at the star's outer radius, so the spikes melt away instead
        // of ending in hard points.
        cairo_pattern_add_color_stop_rgba(p, 1, 0.85, 0.15, 0.0, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 16; ++i) {
            // The sparks lie in the outer part of the blast. At most they are 150 + 10 = 160
            // pixels from the centre, the picture's half width.
            double a = u(rng) * 2 * M_PI, d = outer * (0.6 + u(rng) * 0.4);
            starPath(cr, cx + d * std::cos(a), cy + d * std::sin(a), 10, 3, 4, a);
            setColor(cr, hex(0xfff3a0, 0.9));
            cairo_fill(cr);
        }
    }));
}

void drawParticleTextures(Book& book) {
    book.file(draw("particle/star.png", 32, 32, [](cairo_t* cr, double, double) {
        starPath(cr, 16, 17, 15, 6.5);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
    }));
    book.file(draw("particle/spark.png", 32, 32, [](cairo_t* cr, double, double) {
        cairo_pattern_t* p = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.4, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        // Paint covers the whole square, yet the corners stay clear, because beyond radius 16 the
        // last stop with zero opacity carries on.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }));
}

}  // namespace

// Draws each picture of this group and files it in the book. The frame counts below are tied to
// the frame functions: the fade at frame 4 expects five frames, and the division by 6 in blueFrame
// expects seven.
void drawBubbles(Book& book) {
    // The limit must match the length of bubbleNames, which is indexed by type here and in
    // drawBurstPiece.
    for (int type = 0; type < 20; ++type) {
        book.file(draw(std::string("bubble/bb_") + bubbleNames[type] + ".png", BUBBLE_SIZE, BUBBLE_SIZE,
                       [type](cairo_t* cr, double, double) {
                           // paintBubble would draw the candy at 0.4 * 29 = 11.6; the marker
                           // picture takes the larger scale of 15.
                           if (type == 19)
                               candyShape(cr, CENTER, CENTER, CANDY_MARKER_SCALE, 0);
                           else
                               paintBubble(cr, type, CENTER, CENTER, RADIUS);
                       }));
        drawBurstPiece(book, type);
    }
    // These are sweets on a clear background, one for each colour with a motif, at the larger
    // scale of 17.
    for (int colour = 1; colour <= 7; ++colour)
        book.file(draw("bubble/candy_" + std::to_string(colour) + ".png", BUBBLE_SIZE, BUBBLE_SIZE,
                       [colour](cairo_t* cr, double, double) {
                           paintCandy(cr, colour, CENTER, CENTER, RADIUS);
                       }));
    drawOverlays(book);
    drawCandyAboveMarker(book);
    for (int i = 0; i < 5; ++i) {
        lightningFrame(book, i);
        fireFrame(book, i);
    }
    for (int i = 0; i < 7; ++i) blueFrame(book, i);
    for (int i = 0; i < 2; ++i) bombFrame(book, i);
    drawParticleTextures(book);
}

}  // namespace art
