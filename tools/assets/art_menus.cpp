// Title screen, the season and level selection art (LevelList/LevelList_pic.plist)
// and the shared menu background.
#include <cstdint>
#include <cmath>
#include <random>
#include <string>

#include "book.h"

namespace art {

namespace {

// Paints the title screen, the shared menu background and the season and level selection pictures
// with cairo, and hands each to a Book. drawMenus is the way in: it runs the title art, then one
// pass for each of the four seasons, then the frames that belong to no single season. A picture
// comes from a draw call with a name, a pixel size and a lambda that paints on the context; whole
// pictures go to book.file, list pieces to book.frame under this atlas name. Colours come from
// season(), and the cards reuse paintLandscape, so they show the same land as the play
// backgrounds.
const char* const LIST_ATLAS = "LevelList/LevelList_pic.plist";

std::string numbered(const std::string& prefix, int i, const std::string& suffix = ".png") {
    return prefix + std::to_string(i) + suffix;
}

// The caller's seed fixes the sequence, so a rerun of the same build puts the bubbles in the same
// places. Radii run from 14 to just under 54, and only the centres are held to the w by h area, so
// a bubble can reach past it.
void floatingBubbles(cairo_t* cr, double w, double h, unsigned seed, int count, double alpha) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < count; ++i) {
        double r = 14 + 40 * u(rng);
        Color c = withAlpha(bubbleColor(1 + i % 7), alpha);
        glossySphere(cr, u(rng) * w, u(rng) * h, r, c);
    }
}

// Greys what is drawn so far, pixel by pixel, keeping each pixel's alpha so
// the transparent corners around a rounded card stay transparent.
void desaturate(cairo_t* cr, double, double) {
    // This works on the surface's own memory, so it ignores the context's clip and transform and
    // greys the whole picture. Pending drawing has to be flushed first, and the surface marked
    // dirty afterwards, or cairo may go on with stale contents.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // Premultiplied ARGB: a grey of the same luminance stays premultiplied.
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so the shift by 8 divides by their sum. Red 64, green 32
            // and blue 16 give 4928 + 4800 + 464 = 10192, which shifts down to 39. A weighted mean
            // can't exceed the largest channel, so grey stays within the alpha.
            uint32_t grey = (r * 77 + g * 150 + b * 29) >> 8;
            row[x] = (p & 0xff000000u) | grey << 16 | grey << 8 | grey;
        }
    }
    cairo_surface_mark_dirty(target);
}

void drawTitleScreen(Book& book) {
    book.file(draw("bg/start_bg.png", 720, 1600, [](cairo_t* cr, double w, double h) {
        paintLandscape(cr, 0, w, h);
        floatingBubbles(cr, w, h * 0.55, 11, 14, 0.85);
        // The logo sits above the start button (screen centre + 50).
        double y = h / 2 - 330;
        roundRect(cr, 70, y - 95, w - 140, 190, 60);
        softShadow(cr, 8, 0.45);
        verticalGradient(cr, y - 95, y + 95, hex(0xffffff, 0.9), hex(0xffe9f6, 0.9));
        cairo_fill(cr);
        const char* letters = "Fizzlepop";
        double x = 108;
        // Letters are set one at a time so that each gets its own colour and bob, even ones 8 px
        // up and odd ones 8 px down. x is the left edge of the next letter, and half its width is
        // added to reach its centre.
        for (int i = 0; letters[i]; ++i) {
            std::string ch(1, letters[i]);
            double adv = textWidth(cr, ch, 118);
            outlinedText(cr, ch, x + adv / 2, y - 8 + (i % 2 ? 8 : -8), 118, lighter(bubbleColor(1 + i % 7), 0.1),
                         hex(0x3a1a5a), 7);
            x += adv - 2;
        }
        outlinedText(cr, "pop the bubbles, save the candy!", w / 2, y + 70, 30, hex(0x7a3aa0), hex(0xffffff), 0);
    }));
    book.file(draw("bg/start.png", 320, 130, [](cairo_t* cr, double w, double h) {
        pillButton(cr, 6, 6, w - 12, h - 14, hex(0x3ccf4e));
        outlinedText(cr, "Start", w / 2, h / 2 - 6, 66, hex(0xffffff), hex(0x1d6e25), 5);
    }));
    book.file(draw("LevelList/levelsback.png", 720, 1600, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        verticalGradient(cr, 0, h, hex(0x8fd0ff), hex(0xe7c8ff));
        cairo_fill(cr);
        for (int i = 0; i < 9; ++i) {
            cairo_arc(cr, (i % 3) * 300 + 60, i * 190.0, 150, 0, 2 * M_PI);
            setColor(cr, hex(0xffffff, 0.12));
            cairo_fill(cr);
        }
        floatingBubbles(cr, w, h, 12, 26, 0.35);
    }));
}

// Each dot sits in the middle of an equal cell: 200 px for 4 dots and 150 px for 3 both give 50 px
// cells with the first centre at 25. `count` must not be zero.
void dots(cairo_t* cr, int count, int current, double w, double h) {
    double gap = w / count;
    for (int k = 0; k < count; ++k) {
        double x = gap * (k + 0.5), r = k == current ? 13 : 9;
        cairo_arc(cr, x, h / 2, r, 0, 2 * M_PI);
        softShadow(cr, 2, 0.3);
        if (k == current)
            glossyFill(cr, h / 2 - r, h / 2 + r, hex(0xffc21f), 2.5);
        else
            glossyFill(cr, h / 2 - r, h / 2 + r, hex(0xffffff, 0.8), 2);
    }
}

// Shows rows 600 to 1500 of a 720 x 1600 landscape in a rounded box. The transforms act on the
// scene in reverse order of the calls: up by 600, scale, then move to x, y. The clip is set before
// the scaling, so the corners stay round even though a 432 x 382 box scales by 0.6 across and
// about 0.42 down.
void seasonScene(cairo_t* cr, int i, double x, double y, double w, double h) {
    cairo_save(cr);
    roundRect(cr, x, y, w, h, 36);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / 720.0, h / 900.0);
    cairo_translate(cr, 0, -600);
    paintLandscape(cr, i, 720, 1600);
    cairo_restore(cr);
}

// `i` must be 0 to 3: season() wraps its index, but ranges[i] is read as it is.
void drawSeasonFrames(Book& book, int i) {
    const Season& s = season(i);
    static const char* ranges[4] = {"Levels 1 - 48", "Levels 49 - 96", "Levels 97 - 144", "Levels 145 - 192"};
    book.frame(LIST_ATLAS, draw(numbered("levelstitle", i), 520, 130, [&](cairo_t* cr, double w, double) {
        // A ribbon banner with folded ends.
        for (int side = -1; side <= 1; side += 2) {
            // `side * -70` points towards the middle from either end. On the left the fold runs
            // from x 10 to 80 with its notch at 32, and the plate drawn afterwards covers it from
            // 50 on.
            double x = side < 0 ? 10 : w - 10;
            cairo_move_to(cr, x, 40);
            cairo_line_to(cr, x + side * -70, 40);
            cairo_line_to(cr, x + side * -70, 112);
            cairo_line_to(cr, x, 112);
            cairo_line_to(cr, x + side * -22, 76);
            cairo_close_path(cr);
            glossyFill(cr, 40, 112, darker(s.accent, 0.2), 3);
        }
        roundRect(cr, 50, 14, w - 100, 86, 20);
        softShadow(cr, 5, 0.4);
        glossyFill(cr, 14, 100, s.accent, 4);
        outlinedText(cr, s.title, w / 2, 55, 62, hex(0xffffff), darker(s.accent, 0.55), 5);
    }));
    for (int unlocked = 0; unlocked < 2; ++unlocked) {
        std::string name = "levelsbutton" + std::to_string(i) + "_" + std::to_string(unlocked) + ".png";
        book.frame(LIST_ATLAS, draw(name, 512, 542, [&](cairo_t* cr, double w, double h) {
            roundRect(cr, 16, 12, w - 32, h - 30, 44);
            softShadow(cr, 10, 0.5);
            glossyFill(cr, 12, h - 18, s.accent, 5);
            seasonScene(cr, i, 40, 36, w - 80, h - 160);
            roundRect(cr, 40, 36, w - 80, h - 160, 36);
            setColor(cr, hex(0xffffff, 0.9));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            outlinedText(cr, ranges[i], w / 2, h - 76, 44, hex(0xffffff), darker(s.accent, 0.55), 4);
            // Greying comes after the scene and the text so that it catches both, and before the
            // tint, which thus keeps its own tone. The tint repeats the card's outline to leave
            // the corners clear.
            if (!unlocked) {
                desaturate(cr, w, h);
                roundRect(cr, 16, 12, w - 32, h - 30, 44);
                setColor(cr, hex(0x30343c, 0.35));
                cairo_fill(cr);
            }
        }));
    }
    for (int unlocked = 0; unlocked < 2; ++unlocked) {
        std::string name = "levelssecondselbak" + std::to_string(i) + "_" + std::to_string(unlocked) + ".png";
        book.frame(LIST_ATLAS, draw(name, 130, 140, [&](cairo_t* cr, double w, double h) {
            // The small button picks a grey base when locked instead of going through desaturate,
            // so the padlock drawn last is not greyed.
            Color base = unlocked ? s.accent : hex(0x9aa3ad);
            roundRect(cr, 8, 8, w - 16, h - 22, 30);
            softShadow(cr, 5, 0.45);
            glossyFill(cr, 8, h - 14, base, 4);
            roundRect(cr, 20, 18, w - 40, h - 50, 22);
            setColor(cr, hex(0xffffff, unlocked ? 0.28 : 0.18));
            cairo_fill(cr);
            if (!unlocked) padlock(cr, w - 30, h - 40, 34);
        }));
    }
}

void drawListFrames(Book& book) {
    book.frame(LIST_ATLAS, draw("levelsgoback.png", 170, 110, [](cairo_t* cr, double w, double h) {
        pillButton(cr, 6, 6, w - 12, h - 14, hex(0xff8a3d));
        cairo_move_to(cr, 38, h / 2 - 4);
        cairo_line_to(cr, 82, h / 2 - 36);
        cairo_line_to(cr, 82, h / 2 - 18);
        cairo_line_to(cr, 130, h / 2 - 18);
        cairo_line_to(cr, 130, h / 2 + 10);
        cairo_line_to(cr, 82, h / 2 + 10);
        cairo_line_to(cr, 82, h / 2 + 28);
        cairo_close_path(cr);
        setColor(cr, hex(0x8a3b00));
        cairo_set_line_width(cr, 8);
        // The outline goes first and keeps the path; the white fill then covers its inner half,
        // leaving 4 of the 8 px showing.
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
    }));
    for (int p = 0; p < 4; ++p)
        book.frame(LIST_ATLAS, draw(numbered("levelsfirstpage", p), 200, 40,
                                    [p](cairo_t* cr, double w, double h) { dots(cr, 4, p, w, h); }));
    for (int p = 0; p < 3; ++p)
        book.frame(LIST_ATLAS, draw(numbered("levelssecondpage", p), 150, 40,
                                    [p](cairo_t* cr, double w, double h) { dots(cr, 3, p, w, h); }));
    book.frame(LIST_ATLAS, draw("levelsfirstlock.png", 180, 210, [](cairo_t* cr, double w, double h) {
        padlock(cr, w / 2, h / 2 - 8, 170);
    }));
    // Under a season's card; the game writes "won / all" right of the star.
    book.frame(LIST_ATLAS, draw("levelsfirststars.png", 300, 76, [](cairo_t* cr, double w, double h) {
        // A radius of half the box height, 31 for 62 px, makes the ends full half circles.
        roundRect(cr, 6, 6, w - 12, h - 14, (h - 14) / 2);
        softShadow(cr, 4, 0.4);
        verticalGradient(cr, 6, h - 8, hex(0x6a3a9a, 0.85), hex(0x4a2470, 0.85));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff, 0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        goldStar(cr, 48, h / 2 - 4, 24, true);
    }));
    // What a tap on something locked is told, written by the game on it.
    book.frame(LIST_ATLAS, draw("levelshint.png", 560, 76, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 6, 6, w - 12, h - 14, (h - 14) / 2);
        softShadow(cr, 5, 0.45);
        verticalGradient(cr, 6, h - 8, hex(0x30343c, 0.92), hex(0x1e2128, 0.92));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffc21f));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }));
    for (int n = 0; n < 4; ++n)
        book.frame(LIST_ATLAS, draw(numbered("levelssecondstar", n), 130, 46, [n](cairo_t* cr, double, double) {
            // The first n stars get true, so n = 2 marks k 0 and 1. The middle star is larger and
            // sits 5 px higher.
            for (int k = 0; k < 3; ++k) goldStar(cr, 25 + k * 40, k == 1 ? 20 : 25, k == 1 ? 19 : 16, k < n);
        }));
    for (int d = 0; d < 10; ++d)
        book.frame(LIST_ATLAS, digitPicture(numbered("levelssecondnum", d), char('0' + d), 60, hex(0xffffff),
                                            hex(0x5a2a00)));
}

}  // namespace

void drawMenus(Book& book) {
    drawTitleScreen(book);
    for (int i = 0; i < 4; ++i) drawSeasonFrames(book, i);
    drawListFrames(book);
}

}  // namespace art
