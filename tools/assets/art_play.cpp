// The play scene: season backgrounds, the frames of bg/playbg.plist and the
// floating score digits of fonts/score_number.plist.
#include <cmath>
#include <random>
#include <string>

#include "book.h"

namespace art {

namespace {

// Paints the four season landscapes, the play scene's frames and the score digits, and hands them
// to a Book. The `seasons` table is the shared state: season() reads it, and paintLandscape and
// the frame painters take their colours from there. drawPlayScene first files the backgrounds,
// then makes one set of frames for each season, then the frames and digits common to all. season,
// paintLandscape and digitPicture lie outside the unnamed namespaces because the menu art calls
// them too. Within a picture the order of calls is the stacking order, so later shapes cover
// earlier ones.
const char* const PLAY_ATLAS = "bg/playbg.plist";
const char* const SCORE_ATLAS = "fonts/score_number.plist";

// Entries are filled by position, so the colours must follow the field order of Season. The
// position in the table is the season number that the picture names carry and that paintLandscape
// tests, such as 1 for the sea and 3 for snow; reordering rows would part the palettes from their
// scenery.
const Season seasons[4] = {
    {"Spring", hex(0x7fd3ff), hex(0xdcf8ff), hex(0x84dc5a), hex(0x3f9e3a), hex(0xff74b4), hex(0xfff27a),
     hex(0xa8703c), hex(0x2f7a3a)},
    {"Summer", hex(0x2fb3ff), hex(0xbdeeff), hex(0xffd56b), hex(0x14a9c4), hex(0xff9f1c), hex(0xfff176),
     hex(0x1fa3b5), hex(0x0b6e99)},
    {"Autumn", hex(0xff9e5e), hex(0xffe4b8), hex(0xe08a2e), hex(0x8a4b1a), hex(0xe8542e), hex(0xffc23a),
     hex(0x8a4b1a), hex(0x8a3b12)},
    {"Winter", hex(0x6fa8ff), hex(0xe6f2ff), hex(0xffffff), hex(0xa9c8ea), hex(0x4f8dff), hex(0xcfe8ff),
     hex(0x5a7fb0), hex(0x2b4c7e)},
};

// Builds names such as "bar_2.png", or "bg/bg_0.jpg" when a suffix is given.
std::string numbered(const std::string& prefix, int i, const std::string& suffix = ".png") {
    return prefix + std::to_string(i) + suffix;
}

// The parts are gathered into one path and filled once, so the translucent white does not get
// denser where they overlap. Each new sub-path stops cairo_arc from drawing a line from the end of
// the previous circle.
void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, s * 0.5, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 0.5, y - s * 0.2, s * 0.6, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 1.1, y, s * 0.45, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    roundRect(cr, x, y - s * 0.1, s * 1.1, s * 0.55, s * 0.27);
    setColor(cr, hex(0xffffff, alpha));
    cairo_fill(cr);
}

// The ridge is the sum of two sine waves, 1.2 and 2.5 periods across the width, sampled every 10
// px. The second has 0.4 of the height of the first, so the ridge stays within 1.4 * amp of baseY;
// y grows downwards, so a positive sum lifts it. Sampling goes on to w + 10 so that the right edge
// is covered. `w` must not be zero.
void hill(cairo_t* cr, double w, double h, double baseY, double amp, double phase, const Color& top, const Color& bottom) {
    cairo_move_to(cr, 0, h);
    for (double x = 0; x <= w + 10; x += 10)
        cairo_line_to(cr, x, baseY - amp * std::sin(x / w * 2.4 * M_PI + phase) - amp * 0.4 * std::sin(x / w * 5 * M_PI + phase * 2));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    verticalGradient(cr, baseY - amp, h, top, bottom);
    cairo_fill(cr);
}

void flower(cairo_t* cr, double x, double y, double s, const Color& petal) {
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * M_PI / 5;
        cairo_arc(cr, x + s * 0.55 * std::cos(a), y + s * 0.55 * std::sin(a), s * 0.45, 0, 2 * M_PI);
        setColor(cr, petal);
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, s * 0.35, 0, 2 * M_PI);
    setColor(cr, hex(0xfff27a));
    cairo_fill(cr);
}

// Only adds lines to the current path; the caller strokes them. The branches leave each arm at 55
// percent of its length, 45 degrees to either side.
void snowflakeArms(cairo_t* cr, double x, double y, double s) {
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3, c = std::cos(a), n = std::sin(a);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + s * c, y + s * n);
        // A pair of small branches on each arm.
        double bx = x + s * 0.55 * c, by = y + s * 0.55 * n;
        for (int k = -1; k <= 1; k += 2) {
            double ba = a + k * M_PI / 4;
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + s * 0.32 * std::cos(ba), by + s * 0.32 * std::sin(ba));
        }
    }
}

// White flakes vanish on the pale winter sky and the snow, so each carries a
// blue outline under it.
void snowflake(cairo_t* cr, double x, double y, double s, double alpha) {
    // Small flakes keep a line of at least 1.6 px: a size of 8 would give 1.28, while 18 gives
    // 2.88. The blue pass is 2.6 px wider, so 1.3 px shows on each side. The arms are built twice
    // because cairo_stroke clears the path.
    double line = std::max(1.6, s * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    snowflakeArms(cr, x, y, s);
    setColor(cr, hex(0x3a6fc4, 0.75 * alpha));
    cairo_set_line_width(cr, line + 2.6);
    cairo_stroke(cr);
    snowflakeArms(cr, x, y, s);
    setColor(cr, hex(0xffffff, alpha));
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // The cap style is part of the context's state, so it is put back for the strokes that follow.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void fallingLeaf(cairo_t* cr, double x, double y, double s, double angle, const Color& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // Two mirrored curves run from the tip at -s to the base at s. The vein ends at 1.2 * s, so
    // its last part sticks out as the stalk.
    cairo_move_to(cr, 0, -s);
    cairo_curve_to(cr, s * 0.8, -s * 0.4, s * 0.6, s * 0.6, 0, s);
    cairo_curve_to(cr, -s * 0.6, s * 0.6, -s * 0.8, -s * 0.4, 0, -s);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_move_to(cr, 0, -s * 0.8);
    cairo_line_to(cr, 0, s * 1.2);
    setColor(cr, darker(c, 0.35));
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void tree(cairo_t* cr, double x, double ground, double s, const Color& crown, bool snow) {
    // The trunk is 1.15 * s high but starts 1.1 * s above the ground, so its foot sinks slightly
    // below the ground line.
    roundRect(cr, x - s * 0.12, ground - s * 1.1, s * 0.24, s * 1.15, s * 0.08);
    setColor(cr, hex(0x7a4a22));
    cairo_fill(cr);
    // Each row is an x offset, a y offset from the ground and a radius, all in units of s, with
    // negative y going up.
    double blobs[4][3] = {{0, -1.45, 0.6}, {-0.45, -1.1, 0.45}, {0.45, -1.1, 0.45}, {0, -1.9, 0.42}};
    for (auto& b : blobs) {
        cairo_arc(cr, x + b[0] * s, ground + b[1] * s, b[2] * s, 0, 2 * M_PI);
        setColor(cr, crown);
        cairo_fill(cr);
        cairo_arc(cr, x + b[0] * s - b[2] * s * 0.3, ground + b[1] * s - b[2] * s * 0.3, b[2] * s * 0.45, 0, 2 * M_PI);
        setColor(cr, lighter(crown, 0.25));
        cairo_fill(cr);
        if (snow) {
            // Angles grow clockwise on screen because y points down, so 1.1 to 1.9 pi is the upper
            // side of the blob, where the snow lies.
            cairo_arc(cr, x + b[0] * s, ground + b[1] * s, b[2] * s, 1.1 * M_PI, 1.9 * M_PI);
            setColor(cr, hex(0xffffff));
            cairo_set_line_width(cr, s * 0.12);
            cairo_stroke(cr);
        }
    }
}

}  // namespace

// The mask wraps the index into the table, so 5 reads entry 1.
const Season& season(int index) { return seasons[index & 3]; }

// The palette lookup wraps `index`, but the seed and the scenery tests use it unwrapped, so
// callers should pass 0 to 3 to get matching colours and decoration. Sun, clouds, waves, trees and
// sprinkles draw from one random sequence seeded by the season, which is why the title, the cards
// and the background of a season agree. Adding or removing a draw shifts everything placed after
// it.
void paintLandscape(cairo_t* cr, int index, double w, double h) {
    const Season& s = season(index);
    std::mt19937 rng(40 + index);
    std::uniform_real_distribution<double> u(0, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    verticalGradient(cr, 0, h * 0.8, s.skyTop, s.skyBottom);
    cairo_fill(cr);
    // Soft sun rays behind everything.
    double sunX = w * 0.78, sunY = h * 0.16;
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_move_to(cr, sunX, sunY);
        // Twelve wedges start 30 degrees apart and are about 13 degrees wide, so sky shows between
        // them. Starting from the sun's centre turns the arc into a wedge.
        cairo_arc(cr, sunX, sunY, w, a, a + M_PI / 14);
        cairo_close_path(cr);
        setColor(cr, hex(0xffffff, index == 3 ? 0.06 : 0.09));
        cairo_fill(cr);
    }
    cairo_arc(cr, sunX, sunY, 70, 0, 2 * M_PI);
    setColor(cr, index == 3 ? hex(0xfffbe8, 0.9) : hex(0xfff3a0, 0.95));
    cairo_fill(cr);
    cairo_arc(cr, sunX, sunY, 90, 0, 2 * M_PI);
    setColor(cr, hex(0xffffff, 0.2));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) cloud(cr, u(rng) * w - 60, h * (0.08 + 0.5 * u(rng)), 60 + 50 * u(rng), 0.55);

    double base = h * 0.8;
    if (index == 1) {
        // Sea, then the beach.
        cairo_rectangle(cr, 0, base - 120, w, 200);
        verticalGradient(cr, base - 120, base + 80, hex(0x38d0e6), s.groundDark);
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            // The crests go down in steps of 28 px, from 1180 to 1320 on a 1600 px picture. They
            // are drawn before the beach, so the sand hides those that fall inside it.
            cairo_move_to(cr, u(rng) * w, base - 100 + i * 28);
            cairo_rel_line_to(cr, 60, 0);
            setColor(cr, hex(0xffffff, 0.5));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        hill(cr, w, h, base + 60, 25, 1.0, s.ground, darker(s.ground, 0.2));
    } else {
        // The far hill, the trees and the near hill go back to front, so the near hill can cover
        // the feet of the trees.
        hill(cr, w, h, base - 40, 60, 0.5 + index, lighter(s.groundDark, 0.25), s.groundDark);
        for (int i = 0; i < 4; ++i) {
            // Each tree keeps to the middle of its own quarter, from 30 to 70 percent across it,
            // so trees spread out without an even spacing. At a width of 720 the first lands
            // between x 54 and 126.
            double x = (i + 0.3 + 0.4 * u(rng)) * w / 4;
            Color crown = index == 0 ? hex(0xffa6d0) : index == 2 ? hex(0xe8642e) : hex(0x3f7e5a);
            tree(cr, x, base + 10, 70 + 30 * u(rng), crown, index == 3);
        }
        hill(cr, w, h, base + 60, 40, 2.0 + index, s.ground, darker(s.ground, 0.18));
    }
    // Season sprinkles over the sky and the ground.
    for (int i = 0; i < 40; ++i) {
        double x = u(rng) * w, y = u(rng) * h;
        switch (index) {
            // Flowers belong on the ground, so a y above base + 60 is pulled down to that line. At
            // a height of 1600 this is 1340, and about five in six flowers end up right on it.
            case 0: flower(cr, x, std::max(y, base + 60), 7 + 5 * u(rng), i % 2 ? hex(0xff8fc8) : hex(0xffffff)); break;
            case 1:
                // The factor 0.7 keeps these centres above 1120 of 1600, clear of the sea that
                // starts at 1160.
                cairo_arc(cr, x, y * 0.7, 3 + 5 * u(rng), 0, 2 * M_PI);
                setColor(cr, hex(0xffffff, 0.35));
                cairo_fill(cr);
                break;
            case 2: fallingLeaf(cr, x, y, 8 + 6 * u(rng), u(rng) * 6, i % 3 ? hex(0xff8c1a) : hex(0xd9412b)); break;
            default: snowflake(cr, x, y, 8 + 10 * u(rng), 1.0); break;
        }
    }
    // A light veil keeps the bubbles readable over the busy middle.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* veil = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(veil, 0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(veil, 0.45, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(veil, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, veil);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this gives up only the one from
    // creation.
    cairo_pattern_destroy(veil);
}

namespace {

// The digit's outline as the current path, squeezed sideways by `narrow`
// around x = 0, with its glyph box centred on y.
void digitPath(cairo_t* cr, const std::string& text, double y, double size, double narrow) {
    // Extents are measured before the squeeze, because the scale is meant to act on the placed
    // glyph. The offsets put the ink, not the text origin, in the middle: a width of 40 with a
    // bearing of 4 starts the text at -24, so the ink runs from -20 to 20. The caller must have
    // moved x = 0 to where the digit belongs.
    useFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_save(cr);
    cairo_scale(cr, narrow, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, y - e.y_bearing - e.height / 2);
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr);  // the path stays, so strokes below are not squeezed
}

}  // namespace

Picture digitPicture(const std::string& name, char digit, double height, const Color& fill, const Color& outline,
                     double narrow, double outlineShare) {
    std::string text(1, digit);
    // `stroke` is how far the outline reaches beyond the glyph, so the line itself is twice as
    // wide.
    double stroke = height * outlineShare, size = height * 1.15;
    double width;
    {
        // Measuring text needs a context, and the picture's width isn't known until the text is
        // measured, so a 1 x 1 picture stands in.
        Picture probe = draw("", 1, 1, [](cairo_t*, double, double) {});
        cairo_t* cr = cairo_create(probe.surface.get());
        useFont(cr, size);
        cairo_text_extents_t e;
        // "0" is measured whatever the digit is, so all ten get the same font size.
        cairo_text_extents(cr, "0", &e);
        double room = height - 2 * stroke - 2;  // a thick outline must not reach the edges
        // A score digit of height 40 with a share of 0.11 has a stroke of 4.4 and room for 29.2
        // px. If "0" came out 33 px high at size 46, the size would drop to about 40.7. The width
        // below has to be taken after this step.
        if (e.height > room) size *= room / e.height;
        width = textWidth(cr, text, size) * narrow;
        cairo_destroy(cr);
    }
    int w = static_cast<int>(std::ceil(width + stroke * 2 + 2));
    // The lambda captures locals by reference, so draw has to run it before this function returns.
    return draw(name, w, static_cast<int>(height), [&](cairo_t* cr, double pw, double ph) {
        cairo_translate(cr, pw / 2, 0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        digitPath(cr, text, ph / 2, size, narrow);
        setColor(cr, outline);
        // The fill afterwards covers the inner half of this line, leaving `stroke` px outside the
        // glyph.
        cairo_set_line_width(cr, stroke * 2);
        cairo_stroke_preserve(cr);
        setColor(cr, fill);
        cairo_fill(cr);
        // A top sheen gives the digits their candy look.
        cairo_save(cr);
        // The fill used up the path, so it is built again as a clip, which keeps the sheen inside
        // the glyph.
        digitPath(cr, text, ph / 2, size, narrow);
        cairo_clip(cr);
        cairo_rectangle(cr, -pw, 0, 2 * pw, ph * 0.45);
        setColor(cr, hex(0xffffff, 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

namespace {

void drawBackgrounds(Book& book) {
    for (int i = 0; i < 4; ++i)
        book.file(draw(numbered("bg/bg_", i, ".jpg"), 720, 1600,
                       [i](cairo_t* cr, double w, double h) { paintLandscape(cr, i, w, h); }));
}

void drawBar(Book& book, int i) {
    const Season& s = season(i);
    book.frame(PLAY_ATLAS, draw(numbered("bar_", i), 720, 28, [&](cairo_t* cr, double w, double h) {
        roundRect(cr, 0, 2, w, h - 4, 8);
        glossyFill(cr, 2, h - 2, s.wood, 2.5);
        // Studs go from x 30 in steps of 61; the twelfth, at 701, is the last that fits in 720.
        for (double x = 30; x < w; x += 61) {
            cairo_arc(cr, x, h / 2, 4, 0, 2 * M_PI);
            setColor(cr, i == 3 ? hex(0xffffff) : s.accent2);
            cairo_fill_preserve(cr);
            setColor(cr, darker(s.wood, 0.4));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }));
}

void drawHeader(Book& book, int i) {
    const Season& s = season(i);
    book.frame(PLAY_ATLAS, draw(numbered("header_", i), 720, 100, [&](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, h - 22);
        cairo_curve_to(cr, w, h - 6, w - 16, h - 4, w - 30, h - 4);
        cairo_line_to(cr, 30, h - 4);
        cairo_curve_to(cr, 16, h - 4, 0, h - 6, 0, h - 22);
        cairo_close_path(cr);
        softShadow(cr, 3, 0.4);
        glossyFill(cr, 0, h - 4, s.accent, 3);
        // Level badge behind the level number (centred on x 50), wide enough
        // for three digits.
        roundRect(cr, 4, 11, 92, 78, 39);
        softShadow(cr, 2, 0.3);
        glossyFill(cr, 11, 89, s.wood, 3);
        // Score and candy slots.
        roundRect(cr, 306, 30, 160, 44, 22);
        setColor(cr, hex(0x000000, 0.25));
        cairo_fill(cr);
        roundRect(cr, 486, 30, 146, 44, 22);
        setColor(cr, hex(0x000000, 0.25));
        cairo_fill(cr);
        paintBubble(cr, 19, 506, 52, 34);
        outlinedText(cr, "SCORE", 386, 17, 15, hex(0xffffff), darker(s.accent, 0.5), 2);
        outlinedText(cr, "CANDY", 559, 17, 15, hex(0xffffff), darker(s.accent, 0.5), 2);
    }));
}

void drawCannon(Book& book, int i) {
    const Season& s = season(i);
    book.frame(PLAY_ATLAS, draw(numbered("cannon_", i), 100, 240, [&](cairo_t* cr, double w, double h) {
        // The barrel fills only the upper half of the picture; the lower half keeps the ready
        // bubble's place at the centre. Changing the picture's height moves that point.
        double cx = w / 2, cy = h / 2;  // the rotation centre holds the ready bubble
        cairo_move_to(cr, cx - 36, cy);
        cairo_line_to(cr, cx - 28, 18);
        cairo_line_to(cr, cx + 28, 18);
        cairo_line_to(cr, cx + 36, cy);
        cairo_close_path(cr);
        softShadow(cr, 3, 0.35);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - 36, 0, cx + 36, 0);
        Color a = darker(s.accent, 0.35), b = lighter(s.accent, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(p, 0.35, b.r, b.g, b.b);
        cairo_pattern_add_color_stop_rgb(p, 1, a.r, a.g, a.b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, darker(s.accent, 0.55));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        roundRect(cr, cx - 34, 6, 68, 22, 8);
        glossyFill(cr, 6, 28, s.accent2, 3);
        for (double y : {60.0, 90.0}) {
            // The bands widen with the barrel, whose half width grows by 8 px over 102, close to
            // the 0.08 used here. At y = 60 the band is 68.72 px wide and stands about 3 px proud
            // on each side.
            roundRect(cr, cx - 31 - (y - 18) * 0.08, y, 62 + (y - 18) * 0.16, 8, 4);
            setColor(cr, hex(0xffffff, 0.5));
            cairo_fill(cr);
        }
        cairo_arc(cr, cx, cy, 40, 0, 2 * M_PI);
        glossyFill(cr, cy - 40, cy + 40, darker(s.accent, 0.1), 3);
        cairo_arc(cr, cx, cy, 31, 0, 2 * M_PI);
        setColor(cr, hex(0x000000, 0.35));
        cairo_fill(cr);
    }));
}

void drawCannonBottom(Book& book, int i) {
    const Season& s = season(i);
    book.frame(PLAY_ATLAS, draw(numbered("cannon_bottom_", i), 190, 150, [&](cairo_t* cr, double w, double) {
        double cx = w / 2, cy = 75;
        // A base that the cannon turns in: a half ring under the bubble and a plinth.
        cairo_move_to(cr, cx - 86, 138);
        cairo_line_to(cr, cx - 66, cy + 22);
        cairo_line_to(cr, cx + 66, cy + 22);
        cairo_line_to(cr, cx + 86, 138);
        cairo_close_path(cr);
        softShadow(cr, 3, 0.4);
        glossyFill(cr, cy + 22, 138, s.wood, 3);
        // The outer arc runs one way and the inner one back, so closing the path gives a band
        // instead of a filled half disc. With y pointing down these angles are the lower half.
        cairo_arc(cr, cx, cy, 50, 0.05 * M_PI, 0.95 * M_PI);
        cairo_arc_negative(cr, cx, cy, 38, 0.95 * M_PI, 0.05 * M_PI);
        cairo_close_path(cr);
        glossyFill(cr, cy, cy + 50, s.accent2, 2.5);
        for (int k = -2; k <= 2; ++k) {
            cairo_arc(cr, cx + k * 30, 122, 5, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff, 0.7));
            cairo_fill(cr);
        }
    }));
}

// The side frames are placed so that only their outer half lies beside the
// board; the rail fills that half and leaves the rest clear for the outer
// bubbles.
constexpr double RAIL_WIDTH = 9.5;

// `inward` is +1 when the board lies to the right of the rail.
void sideRail(cairo_t* cr, const Season& s, double x, double h, int inward) {
    cairo_rectangle(cr, x, 0, RAIL_WIDTH, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + RAIL_WIDTH, 0);
    Color edge = darker(s.wood, 0.45), body = s.wood, shine = lighter(s.wood, 0.5);
    cairo_pattern_add_color_stop_rgb(p, 0, edge.r, edge.g, edge.b);
    cairo_pattern_add_color_stop_rgb(p, 0.3, shine.r, shine.g, shine.b);
    cairo_pattern_add_color_stop_rgb(p, 0.65, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(p, 1, edge.r, edge.g, edge.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A thin season-coloured piping on the board side.
    double pipe = inward > 0 ? x + RAIL_WIDTH - 1.75 : x + 1.75;
    cairo_move_to(cr, pipe, 0);
    cairo_line_to(cr, pipe, h);
    setColor(cr, s.accent2);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Half a pixel away from the board, to balance the piping on the other side.
    double mid = x + RAIL_WIDTH / 2 - inward * 0.5;
    for (double y = 40; y < h; y += 80) {
        cairo_arc(cr, mid, y, 2.8, 0, 2 * M_PI);
        setColor(cr, darker(s.wood, 0.55));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke_preserve(cr);
        setColor(cr, s.accent2);
        cairo_fill(cr);
        cairo_arc(cr, mid - 0.8, y - 0.8, 1.0, 0, 2 * M_PI);
        setColor(cr, hex(0xffffff, 0.8));
        cairo_fill(cr);
    }
}

void drawSmallPlayFrames(Book& book, int i) {
    const Season& s = season(i);
    book.frame(PLAY_ATLAS, draw(numbered("bubblenumberbackground", i), 110, 90, [&](cairo_t* cr, double w, double h) {
        roundRect(cr, 4, 4, w - 8, h - 10, 26);
        softShadow(cr, 3, 0.4);
        glossyFill(cr, 4, h - 6, s.accent, 3);
        roundRect(cr, 16, 16, w - 32, h - 34, 18);
        setColor(cr, hex(0x000000, 0.3));
        cairo_fill(cr);
    }));
    // The button's body is the lower 62 px; above it the picture leaves room
    // for the count badge under the count label, centred at (13, 59) from the
    // bottom left.
    book.frame(PLAY_ATLAS, draw(numbered("specialbg_", i), 76, 76, [&](cairo_t* cr, double w, double h) {
        // With a height of 76 the body starts at 14, and the badge centre, 59 px from the bottom,
        // is at 17, just on its upper edge.
        double top = h - 62;
        roundRect(cr, 3, top + 3, w - 6, 55, 16);
        softShadow(cr, 2, 0.35);
        glossyFill(cr, top + 3, h - 4, lighter(s.accent, 0.15), 2.5);
        cairo_arc(cr, 37.5, h - 28, 23, 0, 2 * M_PI);
        setColor(cr, hex(0xffffff, 0.35));
        cairo_fill(cr);  // the count's disc is a picture of its own (shopping/prop_count.png)
    }));
    for (int side = 0; side < 2; ++side) {
        std::string name = numbered(side == 0 ? "boder_left_" : "boder_right_", i);
        book.frame(PLAY_ATLAS, draw(name, 18, 1600, [&](cairo_t* cr, double w, double h) {
            // The left rail starts at 0 and the right one at 8.5, so each leaves 8.5 of its 18 px
            // clear on the board side.
            double x = side == 0 ? 0 : w - RAIL_WIDTH;
            sideRail(cr, s, x, h, side == 0 ? 1 : -1);
        }));
    }
}

void drawSharedPlayFrames(Book& book) {
    book.frame(PLAY_ATLAS, draw("waiter.png", 84, 84, [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2;
        cairo_arc(cr, cx, cy + 4, 34, 0, 2 * M_PI);
        setColor(cr, hex(0x000000, 0.18));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, 32, 0.1 * M_PI, 0.9 * M_PI);
        cairo_arc_negative(cr, cx, cy, 24, 0.9 * M_PI, 0.1 * M_PI);
        cairo_close_path(cr);
        glossyFill(cr, cy, cy + 32, hex(0xffd24a), 2.5);
        roundRect(cr, cx - 24, h - 14, 48, 11, 5);
        glossyFill(cr, h - 14, h - 3, hex(0xb87a2a), 2);
    }));
    book.frame(PLAY_ATLAS, draw("special_board.png", 720, 96, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, 22);
        cairo_curve_to(cr, 0, 8, 12, 4, 30, 4);
        cairo_line_to(cr, w - 30, 4);
        cairo_curve_to(cr, w - 12, 4, w, 8, w, 22);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        softShadow(cr, -3, 0.35);
        glossyFill(cr, 4, h, hex(0x7b4fd6), 3);
        for (int k = 1; k <= 6; ++k) {
            // The six wells are centred at x 100 to 600, with 28 px between neighbours.
            cairo_arc(cr, 100 * k, h - 41, 36, 0, 2 * M_PI);
            setColor(cr, hex(0x000000, 0.2));
            cairo_fill(cr);
        }
    }));
}

// Scores float up from neighbouring bubbles and pile up on a win, so their
// digits are narrow and wear a thick dark outline that keeps each number
// apart from the one it overlaps.
void drawScoreDigits(Book& book) {
    // At 40 px high the outline reaches 4.4 px beyond each glyph; the 0.62 narrows only the glyph,
    // not that outline.
    for (int d = 0; d < 10; ++d)
        book.frame(SCORE_ATLAS, digitPicture(numbered("score_number_", d), char('0' + d), 40, hex(0xffe14a),
                                             hex(0x2a0c00), 0.62, 0.11));
}

}  // namespace

void drawPlayScene(Book& book) {
    drawBackgrounds(book);
    for (int i = 0; i < 4; ++i) {
        drawBar(book, i);
        drawHeader(book, i);
        drawCannon(book, i);
        drawCannonBottom(book, i);
        drawSmallPlayFrames(book, i);
    }
    drawSharedPlayFrames(book);
    drawScoreDigits(book);
}

}  // namespace art
