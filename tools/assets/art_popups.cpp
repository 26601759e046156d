// Result screen (over/), pause menu and header buttons (pause/), the shop and
// buying pop-ups (shopping/), the tips (tip/) and the editor's button.
// Sprite positions in the game are bottom-up; cairo draws top-down, so a
// position (x, y) inside a picture of height H is drawn at (x, H - y).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "book.h"

namespace art {

namespace {

// label() uses this for its text, and the booster rows in drawShopPanels() pass it directly
// because their titles need the same look at another size.
const Color INK = hex(0x5a2a6a);
const Color PANEL_TOP = hex(0xfff8e8), PANEL_BOTTOM = hex(0xffe2b8), PANEL_BORDER = hex(0xc9762a);

// The body stops 8 px short of the picture on the left, top and right, and 12 px short at the
// bottom. On the 580 by 700 result screen it is 564 by 680, so its lower edge lies at y 688.
void paperPanel(cairo_t* cr, double w, double h) {
    panel(cr, 8, 8, w - 16, h - 20, 40, PANEL_TOP, PANEL_BOTTOM, PANEL_BORDER);
}

// x is the middle, the left end or the right end of the text depending on align. The white outline
// colour is passed with width 0, unlike the titles, which pass 3 or more.
void label(cairo_t* cr, const std::string& text, double x, double y, double size, Align align = Align::CENTER) {
    outlinedText(cr, text, x, y, size, INK, hex(0xffffff), 0, align);
}

// x and y are the top left corner. A radius of half the height makes the ends full half circles,
// and the low alpha lets the panel's own gradient show through.
void slot(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x, y, w, h, h / 2);
    setColor(cr, hex(0x8a4a1a, 0.18));
    cairo_fill(cr);
}

// The game writes some labels in plain white over these panels; a plain slot
// is too pale under them, so they get a pill of the panel's darkened border
// colour, sized for the widest text the label is expected to show.
void textPlate(cairo_t* cr, double cx, double cy, const std::string& widest, double size) {
    // Everything scales with the font size. At size 34 the pill is 47.6 high and 37.4 wider than
    // the widest text, which leaves 18.7 on each side for the round ends.
    double w = textWidth(cr, widest, size) + size * 1.1, h = size * 1.4;
    double top = cy - h / 2;
    roundRect(cr, cx - w / 2, top, w, h, h / 2);
    verticalGradient(cr, top, top + h, darker(PANEL_BORDER, 0.3), darker(PANEL_BORDER, 0.45));
    // The path is kept so that the border stroke below follows exactly the same pill.
    cairo_fill_preserve(cr);
    setColor(cr, darker(PANEL_BORDER, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A faint highlight near the upper edge, pulled in by 0.3 of the height at each end to stay
    // clear of the pill's curve. For a 47.6 high plate that is 14.28 on each side.
    roundRect(cr, cx - w / 2 + h * 0.3, top + 3, w - h * 0.6, h * 0.3, h * 0.15);
    setColor(cr, hex(0xffffff, 0.12));
    cairo_fill(cr);
}

// Only lays down the path, unlike the other icons here. The caller has to paint it, as the next
// button does with whiteIcon().
void iconPlay(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s * 0.35, cy - s * 0.5);
    cairo_line_to(cr, cx + s * 0.5, cy);
    cairo_line_to(cr, cx - s * 0.35, cy + s * 0.5);
    cairo_close_path(cr);
}

// Paints and uses up whatever path is current. The 6 wide stroke straddles the path, and the white
// fill then covers its inner half, so a 3 wide rim stays outside the shape. Filling first would
// let the rim eat into thin icons.
void whiteIcon(cairo_t* cr, const Color& edge) {
    setColor(cr, edge);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffffff));
    cairo_fill(cr);
}

void iconReplay(cairo_t* cr, double cx, double cy, double s, const Color& edge) {
    cairo_set_line_width(cr, s * 0.2);
    // With y pointing down, cairo's angles grow clockwise. The arc runs from -54 to 243 degrees, a
    // sweep of 297, and the remaining gap of 63 degrees at the top makes room for the arrowhead.
    cairo_arc(cr, cx, cy, s * 0.42, -0.3 * M_PI, 1.35 * M_PI);
    setColor(cr, edge);
    // The ring is an open arc and can't be filled, so whiteIcon() doesn't suit it. Its rim comes
    // from a stroke 6 wider than the white one laid over it, which leaves 3 on either side.
    cairo_set_line_width(cr, s * 0.2 + 6);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffffff));
    cairo_set_line_width(cr, s * 0.2);
    cairo_stroke(cr);
    // The arc's starting point, where the arrowhead sits: about 0.25 s right of the centre and
    // 0.34 s above it. The angle must match the start angle of the arc, or the head comes loose
    // from the ring.
    double ax = cx + s * 0.42 * std::cos(-0.3 * M_PI), ay = cy + s * 0.42 * std::sin(-0.3 * M_PI);
    cairo_move_to(cr, ax - s * 0.3, ay - s * 0.12);
    cairo_line_to(cr, ax + s * 0.12, ay + s * 0.28);
    cairo_line_to(cr, ax + s * 0.22, ay - s * 0.28);
    cairo_close_path(cr);
    // Painted after the ring, so the head covers the ring's blunt end.
    whiteIcon(cr, edge);
}

void iconMenu(cairo_t* cr, double cx, double cy, double s, const Color& edge) {
    // All four tiles gather in one path and are painted together. Tiles of 0.38 s at a pitch of
    // 0.46 s span -0.42 s to 0.42 s, so the grid is centred. On a 140 px button s is 61.6 and the
    // gap 4.9, less than the two 3 wide rims that meet there, so the gap is filled with the edge
    // colour.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) roundRect(cr, cx - s * 0.42 + c * s * 0.46, cy - s * 0.42 + r * s * 0.46, s * 0.38, s * 0.38, s * 0.08);
    whiteIcon(cr, edge);
}

void iconSpeaker(cairo_t* cr, double cx, double cy, double s, const Color& edge) {
    cairo_move_to(cr, cx - s * 0.45, cy - s * 0.16);
    cairo_line_to(cr, cx - s * 0.2, cy - s * 0.16);
    cairo_line_to(cr, cx + s * 0.1, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.1, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.2, cy + s * 0.16);
    cairo_line_to(cr, cx - s * 0.45, cy + s * 0.16);
    cairo_close_path(cr);
    // Fills the speaker's body and clears the path, so the first sound wave below starts fresh
    // instead of being joined to the body by a line.
    whiteIcon(cr, edge);
    // Two waves of radius 0.2 s and 0.4 s, each open 54 degrees above and below the horizontal.
    // Each is stroked by itself, in white and without a rim.
    for (int k = 1; k <= 2; ++k) {
        cairo_arc(cr, cx + s * 0.1, cy, s * 0.2 * k, -0.3 * M_PI, 0.3 * M_PI);
        setColor(cr, hex(0xffffff));
        cairo_set_line_width(cr, s * 0.09);
        cairo_stroke(cr);
    }
}

void iconNote(cairo_t* cr, double cx, double cy, double s, const Color& edge) {
    cairo_arc(cr, cx - s * 0.22, cy + s * 0.28, s * 0.17, 0, 2 * M_PI);
    // Without a new sub-path, the next arc would draw a straight line from the end of the first
    // note head to its own start.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + s * 0.3, cy + s * 0.18, s * 0.17, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    // Stems and beam form one outline that runs clockwise on screen, as the two arcs do. The
    // shapes overlap, and under cairo's default winding rule equal directions add up to a solid
    // fill. Reversing one of them would cut holes where a stem meets its head.
    cairo_move_to(cr, cx - s * 0.1, cy + s * 0.28);
    cairo_line_to(cr, cx - s * 0.1, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.5);
    cairo_line_to(cr, cx + s * 0.42, cy + s * 0.18);
    cairo_line_to(cr, cx + s * 0.32, cy + s * 0.18);
    cairo_line_to(cr, cx + s * 0.32, cy - s * 0.3);
    cairo_line_to(cr, cx, cy - s * 0.22);
    cairo_line_to(cr, cx, cy + s * 0.28);
    cairo_close_path(cr);
    whiteIcon(cr, edge);
}

// Has to come after the icon, since it crosses it out. The red stroke is 0.12 s wide over a white
// one of 0.22 s, which leaves a white border of 0.05 s on each side to part it from the icon.
void slash(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s * 0.45, cy - s * 0.45);
    cairo_line_to(cr, cx + s * 0.45, cy + s * 0.45);
    setColor(cr, hex(0xffffff));
    cairo_set_line_width(cr, s * 0.22);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xe8202a));
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke(cr);
}

// A round button of `size` with a transparent margin, and its icon.
Picture roundIconButton(const std::string& name, int size, double margin, const Color& base,
                        const std::function<void(cairo_t*, double, double, double, const Color&)>& icon) {
    // The callback captures the arguments by reference, so it must not be kept beyond this call.
    // The icon is handed the centre, its scale and a darkened base colour for its rim.
    return draw(name, size, size, [&](cairo_t* cr, double w, double h) {
        // For a size of 140 and a margin of 14 the radius is 56, and the icon gets a scale of
        // 61.6. The centre sits 2 px above the middle, so the real space is 12 px above the disc
        // and 16 px below it.
        double r = w / 2 - margin;
        roundButton(cr, w / 2, h / 2 - 2, r, base);
        icon(cr, w / 2, h / 2 - 2, r * 1.1, darker(base, 0.5));
    });
}

Picture pillLabelButton(const std::string& name, int w, int h, const Color& base, const std::string& text, double size) {
    return draw(name, w, h, [&](cairo_t* cr, double pw, double ph) {
        // Leaves 5 px at the left, top and right and 7 px at the bottom.
        pillButton(cr, 5, 5, pw - 10, ph - 12, base);
        // The text stands 3 px above the pill's own centre, which is at ph / 2 - 1. The outline
        // grows with the font, from 2.1 at size 30 to about 4.5 at size 64.
        outlinedText(cr, text, pw / 2, ph / 2 - 4, size, hex(0xffffff), darker(base, 0.55), size * 0.07);
    });
}

void drawResultScreen(Book& book) {
    book.file(draw("over/statistics.png", 580, 700, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        double c = w / 2, d = h / 2;
        // Turns an offset above the panel's centre into a cairo y, so the numbers here can be
        // compared with the game's label positions. With h = 700, Y(302) is 48 near the top and
        // Y(-236) is 586 near the bottom.
        auto Y = [&](double dy) { return d - dy; };  // panel-centre offsets, y up
        // Level ribbon across the top; the level number goes at (c + 100, d + 302).
        roundRect(cr, 90, Y(302) - 32, 400, 64, 32);
        // The two y values are the ribbon's own top and bottom, 16 and 80, and must move with the
        // rectangle above.
        glossyFill(cr, Y(302) - 32, Y(302) + 32, hex(0x8a5cf0), 3);
        // Right-aligned so that the word ends at x 270, short of the level number at x 390,
        // whatever width the font gives it.
        outlinedText(cr, "Level", c - 20, Y(302), 42, hex(0xffffff), hex(0x3a1a8a), 3, Align::RIGHT);
        struct Row {
            const char* text;
            double dy, numberX;
        } rows[3] = {{"Last time", 108, c + 100}, {"Score", 16, c + 100}, {"Coins", -86, c + 170}};
        // Each slot is 64 high and centred on its row: dy 108 gives y 242 and a slot from 210 to
        // 274.
        for (const Row& r : rows) {
            slot(cr, 50, Y(r.dy) - 32, w - 100, 64);
            label(cr, r.text, 80, Y(r.dy), 38, Align::LEFT);
        }
        // The plates go over the slots, so they have to come after the loop. The strings are only
        // measured, never drawn: seven digits of room for the two scores and four for the coins.
        textPlate(cr, c + 100, Y(108), "8888888", 34);
        textPlate(cr, c + 100, Y(16), "8888888", 34);
        textPlate(cr, c + 170, Y(-86), "8888", 34);
        coinIcon(cr, c + 95, Y(-86), 22);
        // Places for the stars, drawn at 52 while over/star.png is drawn at 50, so a star centred
        // on one doesn't reach past it. The centres are at x 116, 290 and 458, which is not quite
        // symmetric, so the game's positions can't be worked out from a single spacing.
        for (double x : {c - 174, c, c + 168}) goldStar(cr, x, Y(-236), 52, false);
    }));
    book.file(draw("over/star.png", 112, 108, [](cairo_t* cr, double w, double h) { goldStar(cr, w / 2, h / 2, 50, true); }));
    auto banner = [](const std::string& name, const std::string& text, const Color& base) {
        return draw(name, 440, 110, [&](cairo_t* cr, double w, double) {
            // The ribbon's two tails are mirrored by the sign of side. On the left the tail runs
            // from x 6 to 70 with its notch at 26, on the right from 434 back to 370 with the
            // notch at 414. They are painted before the body, which starts at 44 and so hides
            // their inner 26 px.
            for (int side = -1; side <= 1; side += 2) {
                double x = side < 0 ? 6 : w - 6;
                cairo_move_to(cr, x, 36);
                cairo_line_to(cr, x - side * 64, 36);
                cairo_line_to(cr, x - side * 64, 100);
                cairo_line_to(cr, x, 100);
                cairo_line_to(cr, x - side * 20, 68);
                cairo_close_path(cr);
                glossyFill(cr, 36, 100, darker(base, 0.25), 3);
            }
            roundRect(cr, 44, 8, w - 88, 80, 18);
            // The shadow goes under the fill and uses the same path, so it must come between
            // roundRect() and glossyFill().
            softShadow(cr, 4, 0.4);
            glossyFill(cr, 8, 88, base, 4);
            outlinedText(cr, text, w / 2, 47, 56, hex(0xffffff), darker(base, 0.55), 4);
        });
    };
    book.file(banner("over/complete.png", "Complete!", hex(0x3ccf4e)));
    book.file(banner("over/failed.png", "Failed", hex(0x8a94a6)));
    // The three buttons stand (width - 20) apart, so each keeps a 14 px margin.
    book.file(roundIconButton("over/replay.png", 140, 14, hex(0x2f9bff), iconReplay));
    book.file(roundIconButton("over/next.png", 140, 14, hex(0x3ccf4e), [](cairo_t* cr, double x, double y, double s, const Color& e) {
        // A triangle's visual weight lies left of the middle of its box, here by about 0.06 s. The
        // shift of 0.05 s to the right brings it almost onto the button's centre, and the slightly
        // smaller scale keeps the tip inside.
        iconPlay(cr, x + s * 0.05, y, s * 0.95);
        whiteIcon(cr, e);
    }));
    book.file(roundIconButton("over/menu.png", 140, 14, hex(0xff8a3d), iconMenu));
}

void drawPauseButtons(Book& book) {
    struct Pill {
        const char* name;
        const char* text;
        unsigned color;
    } pills[3] = {{"pause/resume.png", "Resume", 0x3ccf4e}, {"pause/restart.png", "Restart", 0x2f9bff},
                  {"pause/menu.png", "Menu", 0xff8a3d}};
    for (const Pill& p : pills) book.file(pillLabelButton(p.name, 340, 116, hex(p.color), p.text, 54));
    // The first pass draws the switches that are on, the second the grey, crossed-out "_s"
    // pictures. Both states share size and margin, so swapping them in the game moves nothing.
    for (int off = 0; off < 2; ++off) {
        Color base = off ? hex(0x9aa3ad) : hex(0xffb020);
        book.file(roundIconButton(off ? "pause/sound_s.png" : "pause/sound.png", 104, 8, base,
                                  [off](cairo_t* cr, double x, double y, double s, const Color& e) {
                                      iconSpeaker(cr, x, y, s, e);
                                      // Drawn last so that the bar lies over the icon.
                                      if (off) slash(cr, x, y, s);
                                  }));
        Color musicBase = off ? hex(0x9aa3ad) : hex(0xb05cff);
        book.file(roundIconButton(off ? "pause/music_s.png" : "pause/music.png", 104, 8, musicBase,
                                  [off](cairo_t* cr, double x, double y, double s, const Color& e) {
                                      iconNote(cr, x, y, s, e);
                                      if (off) slash(cr, x, y, s);
                                  }));
    }
    book.file(roundIconButton("pause/help.png", 104, 8, hex(0x2fc6d8), [](cairo_t* cr, double x, double y, double s, const Color& e) {
        // The glyph is text, so the rim colour goes in as its outline instead of through
        // whiteIcon().
        outlinedText(cr, "?", x, y, s * 1.2, hex(0xffffff), e, 4);
    }));
    book.file(roundIconButton("pause/pause.png", 72, 6, hex(0xff5fa8), [](cairo_t* cr, double x, double y, double s, const Color& e) {
        // Both bars go into one path and are 0.2 s apart. On this 72 px button s is 33, so the gap
        // is 6.6 and the two 3 wide rims just leave a thin line of the base colour between them.
        roundRect(cr, x - s * 0.32, y - s * 0.38, s * 0.22, s * 0.76, s * 0.06);
        roundRect(cr, x + s * 0.1, y - s * 0.38, s * 0.22, s * 0.76, s * 0.06);
        whiteIcon(cr, e);
    }));
    // The pause menu's frame: its buttons stand on it (see PopManager::pauseGame),
    // under the "Paused" title, written like the other panels' titles.
    book.file(draw("pause/panel.png", 540, 660, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        outlinedText(cr, "Paused", w / 2, 62, 58, hex(0xff7a1a), hex(0xffffff), 4);
        // 124 high for switches of 104, which leaves 10 above and below when they are centred in
        // it. It spans y 498 to 622.
        slot(cr, 60, h - 162, w - 120, 124);  // the switch row
    }));
    // The star meter: a 1 px column stretched 160 times, under a frame whose
    // tube interior (x 6..166) is left clear.
    book.file(draw("pause/star_value.png", 1, 18, [](cairo_t* cr, double w, double h) {
        // The gradient changes only from top to bottom, so stretching the single column sideways
        // doesn't alter it.
        cairo_rectangle(cr, 0, 0, w, h);
        verticalGradient(cr, 0, h, hex(0xfff3a0), hex(0xff9d00));
        cairo_fill(cr);
    }));
    book.file(draw("pause/star_border.png", 172, 44, [](cairo_t* cr, double, double) {
        // The 4 wide stroke is centred on this edge and takes 2 px inwards. That turns x 4 to 168
        // into the clear 6 to 166, and y 16.5 to 39.5 into 18.5 to 37.5, which is 19 high for a
        // meter of 18.
        roundRect(cr, 4, 16.5, 164, 23, 11.5);
        setColor(cr, hex(0x000000, 0.0));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x7a3a00));
        cairo_set_line_width(cr, 4);
        // The same path is stroked twice: the white line of 2 lies in the middle of the brown one
        // of 4, leaving 1 px of brown on each side.
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xffffff));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The first two stars mark one third and two thirds of the 160 px tube, at x 59.3 and
        // 112.7. The last would belong at 166 but is pulled back by its size of 10, so that it
        // doesn't run out of the 172 px picture.
        for (double x : {6 + 160 / 3.0, 6 + 320 / 3.0, 156.0}) goldStar(cr, x, 15, 10, true);
    }));
}

void drawShopButtons(Book& book) {
    book.file(roundIconButton("shopping/close.png", 72, 6, hex(0xff4a4a), [](cairo_t* cr, double x, double y, double s, const Color& e) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Turning the upright cross by 45 degrees makes it an X.
        cairo_rotate(cr, M_PI / 4);
        crossPath(cr, 0, 0, s * 1.0, s * 0.26);
        // cairo's save and restore don't cover the path, so the turned cross survives while the
        // rotation is dropped before painting.
        cairo_restore(cr);
        whiteIcon(cr, e);
    }));
    for (int grey = 0; grey < 2; ++grey)
        book.file(pillLabelButton(grey ? "shopping/get_s.png" : "shopping/get.png", 84, 65,
                                  grey ? hex(0xa0a8b2) : hex(0x3ccf4e), "Get", 30));
    book.file(pillLabelButton("shopping/ok.png", 180, 76, hex(0x3ccf4e), "OK", 44));
    book.file(pillLabelButton("shopping/play.png", 320, 124, hex(0x3ccf4e), "Play!", 64));
    // The count of a prop button stands on this disc; a prop held 0 times
    // shows the plus marker instead.
    book.file(draw("shopping/prop_count.png", 27, 27, [](cairo_t* cr, double w, double h) {
        // With half of the 2 px stroke outside, the disc reaches 12.5 from the centre and leaves 1
        // px of the 27 px picture free all round, so its edge isn't cut.
        cairo_arc(cr, w / 2, h / 2, 11.5, 0, 2 * M_PI);
        setColor(cr, hex(0x3a1450));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }));
    book.file(draw("shopping/addprop.png", 30, 30, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, 13, 0, 2 * M_PI);
        glossyFill(cr, h / 2 - 13, h / 2 + 13, hex(0x3ccf4e), 2);
        crossPath(cr, w / 2, h / 2, 16, 5);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
    }));
    book.file(draw("bg/editor_header.png", 720, 110, [](cairo_t* cr, double w, double h) {
        // The bar stops 6 px above the picture's bottom to leave room for its shadow.
        cairo_rectangle(cr, 0, 0, w, h - 6);
        softShadow(cr, 3, 0.4);
        verticalGradient(cr, 0, h - 6, hex(0x4a5468), hex(0x2e3444));
        cairo_fill(cr);
        // This blue line covers the last 3 px of the bar, y 101 to 104, and doesn't add to its
        // height.
        cairo_rectangle(cr, 0, h - 9, w, 3);
        setColor(cr, hex(0x2f9bff));
        cairo_fill(cr);
        cairo_arc(cr, 50, h - 55, 36, 0, 2 * M_PI);  // behind the level label at (50, 55)
        // The bounds are the disc's top and bottom, 55 - 36 = 19 and 55 + 36 = 91.
        glossyFill(cr, h - 91, h - 19, hex(0x2f9bff), 3);
        // The line under the title is the editor's own label: a hint, or a warning.
        outlinedText(cr, "Level editor", 110, h - 68, 40, hex(0xffffff), hex(0x1a1e28), 3, Align::LEFT);
    }));
    // The editor's tool panel, 274.5 points high: palette rows at 213.5 and
    // 152.5, the shot count and the level buttons below them.
    book.file(draw("bg/editor_palette.png", 720, 275, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        verticalGradient(cr, 0, h, hex(0x4a5468), hex(0x2e3444));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, w, 3);
        setColor(cr, hex(0x2f9bff));
        cairo_fill(cr);
        // Counted from the bottom, 122 to 244 becomes y 31 to 153 here, so the box from 24 to 162
        // leaves 7 px above the palette and 9 px below it.
        roundRect(cr, 4, 24, w - 8, 138, 20);  // behind the palette (y 122 to 244)
        setColor(cr, hex(0xffffff, 0.08));
        cairo_fill(cr);
    }));
    book.file(draw("button.png", 120, 56, [](cairo_t* cr, double w, double h) { pillButton(cr, 3, 3, w - 6, h - 8, hex(0x2f9bff)); }));
    book.file(draw("shopping/my_coins.png", 340, 110, [](cairo_t* cr, double w, double h) {
        // The box is 80 high, so a radius of 40 rounds its ends fully. Its centre is at y 54, and
        // the coin and the slot both sit on the line at y 53.
        roundRect(cr, 8, 14, w - 16, h - 30, 40);
        softShadow(cr, 4, 0.4);
        glossyFill(cr, 14, h - 16, hex(0x8a5cf0), 4);
        coinIcon(cr, 54, h - 57, 30);
        slot(cr, 96, h - 57 - 24, 126, 48);  // balance label at (158, 57)
    }));
}

// One pop-up description: a picture on the left, a title and two lines of text on the right. The
// lines are broken by hand and drawn at a fixed size, so a longer text isn't wrapped or shrunk.
struct Description {
    const char* file;
    // The bubble number given to paintBubble(). A negative value draws the shield over a plain
    // bubble instead, and 1 also gets the "+8" mark.
    int icon;
    const char* title;
    const char* line1;
    const char* line2;
};

// Reads book.files for the shield, so bubble/shield.png has to be filed before this runs.
void drawDescriptions(Book& book) {
    const Description all[7] = {
        {"shopping/description_add.png", 1, "Out of shots!", "Get 8 more shots", "to finish the level."},
        {"shopping/description_colorful.png", 16, "Colorful", "Takes the colour", "of the bubble it hits."},
        {"shopping/description_shield.png", -1, "Shield", "Stops poison from", "spreading on this shot."},
        {"shopping/description_bomb.png", 14, "Bomb", "Blasts every bubble", "within two cells."},
        {"shopping/description_lighting.png", 11, "Lightning", "Clears the whole", "row where it lands."},
        {"shopping/description_fire.png", 15, "Fire", "Burns a column", "straight up the board."},
        {"shopping/description_super.png", 13, "Super", "Bursts every bubble", "of the colour it hits."}};
    for (const Description& dsc : all)
        // Short enough that the red "not enough coins" line below it stays clear.
        book.file(draw(dsc.file, 420, 196, [&](cairo_t* cr, double w, double h) {
            roundRect(cr, 4, 4, w - 8, h - 8, 30);
            setColor(cr, hex(0xffffff, 0.7));
            cairo_fill_preserve(cr);
            setColor(cr, hex(0xe0b070));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            if (dsc.icon < 0) {
                paintBubble(cr, 5, 95, h / 2, 52);
                cairo_save(cr);
                // Centres the shield on the bubble at (95, h / 2). The scale takes a 61 px picture
                // to 124 px, so it starts 62 left of and above the centre. A shield picture of
                // another size would need both numbers changed.
                cairo_translate(cr, 95 - 62, h / 2 - 62);
                cairo_scale(cr, 124 / 61.0, 124 / 61.0);
                // A plain search by name. If nothing matches, there is no error and the
                // description simply shows the bubble without its shield.
                for (const Picture& p : book.files)
                    if (p.name == "bubble/shield.png") {
                        cairo_set_source_surface(cr, p.surface.get(), 0, 0);
                        cairo_paint(cr);
                    }
                // Ends the shift and scale, which would otherwise carry over to the title and the
                // lines.
                cairo_restore(cr);
            } else {
                paintBubble(cr, dsc.icon, 95, h / 2, 58);
                if (dsc.icon == 1) outlinedText(cr, "+8", 95, h / 2 + 44, 40, hex(0xffffff), hex(0x1d6e25), 4);
            }
            // Titles start at x 176 and may take up w - 196 = 224 px, which leaves 20 at the right
            // edge. One that measures 280 at size 46 is set at 46 * 224 / 280 = 36.8, while
            // shorter ones are held at 46.
            double titleSize = std::min(46.0, 46.0 * (w - 196) / textWidth(cr, dsc.title, 46));
            outlinedText(cr, dsc.title, 176, 52, titleSize, hex(0xff7a1a), hex(0xffffff), 3, Align::LEFT);
            label(cr, dsc.line1, 176, 106, 23, Align::LEFT);
            label(cr, dsc.line2, 176, 140, 23, Align::LEFT);
        }));
}

void drawShopPanels(Book& book) {
    book.file(draw("shopping/bg_single.png", 540, 540, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        // Shared by the prop and the shot pop-ups; the description below says what is sold.
        outlinedText(cr, "Buy for", 190, h - 473, 38, hex(0xff7a1a), hex(0xffffff), 3, Align::RIGHT);
        textPlate(cr, 285, h - 473, "8888", 32);  // price label at (285, 473)
        // Drawn after the plate, so that the coin lies on top where the two meet.
        coinIcon(cr, 224, h - 473, 20);
        // The red "not enough coins" line shows at (250, 130) on the paper itself when needed.
    }));
    book.file(draw("shopping/buycoinsbackground.png", 580, 620, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        roundRect(cr, 100, h - 560 - 34, 380, 68, 34);  // title label at (288, 560)
        // With h = 620 the ribbon runs from y 26 to 94, the same span as the rectangle above.
        glossyFill(cr, h - 594, h - 526, hex(0x8a5cf0), 3);
        // Offsets from the pile's centre with y pointing down: three coins, then two, then one.
        // The bottom row comes first so that each higher row overlaps the one below. Coins of
        // radius 44 at a spacing of 80 also overlap their neighbours by 8.
        double pile[6][2] = {{-80, 48}, {0, 48}, {80, 48}, {-40, 0}, {40, 0}, {0, -48}};
        for (auto& p : pile) coinIcon(cr, 288 + p[0], h - 390 + p[1], 44);
        outlinedText(cr, "+1000", 288, h - 200, 76, hex(0xffc21f), hex(0x8a3b00), 5);
    }));
    // The shop's card of the level to come: the game writes "Level N" and its
    // goal right of the candy.
    book.file(draw("shopping/level_card.png", 500, 116, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 6, 6, w - 12, h - 14, 30);
        softShadow(cr, 4, 0.35);
        verticalGradient(cr, 6, h - 8, PANEL_TOP, PANEL_BOTTOM);
        cairo_fill_preserve(cr);
        setColor(cr, PANEL_BORDER);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        paintBubble(cr, 1, 62, h / 2 - 2, 38);
        // Type 19 is laid over the plain bubble with the same centre and radius, so the order of
        // these two calls matters.
        paintBubble(cr, 19, 62, h / 2 - 2, 38);
    }));
    // Marks laid over a row's grey get button: why it is not for sale.
    auto rowBadge = [](const std::string& name, const std::string& text, const Color& base, bool tick) {
        // Both badges share this frame and differ only in text, colour and tick.
        return draw(name, 124, 62, [&](cairo_t* cr, double w, double h) {
            // Flat, like a stamp, so that it never passes for a button.
            roundRect(cr, 5, 7, w - 10, h - 14, 14);
            setColor(cr, hex(0xffffff, 0.9));
            cairo_fill_preserve(cr);
            setColor(cr, base);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            // With a tick, the text moves 13 px right to make room for it at x 16 to 35.
            double x = tick ? w / 2 + 13 : w / 2;
            outlinedText(cr, text, x, h / 2, 25, darker(base, 0.25), hex(0xffffff), 0);
            if (!tick) return;
            cairo_move_to(cr, 16, h / 2);
            cairo_line_to(cr, 23, h / 2 + 8);
            cairo_line_to(cr, 35, h / 2 - 8);
            setColor(cr, darker(base, 0.25));
            cairo_set_line_width(cr, 5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        });
    };
    book.file(rowBadge("shopping/bought.png", "Bought", hex(0x2fa84e), true));
    book.file(rowBadge("shopping/free.png", "Free", hex(0xe8781a), false));
    // The game writes the coins missing right of the coin.
    book.file(draw("shopping/need_coins.png", 124, 62, [](cairo_t* cr, double w, double h) {
        // The same box as in rowBadge(), so this mark covers the button in the same way as the
        // other two.
        roundRect(cr, 5, 7, w - 10, h - 14, 14);
        setColor(cr, hex(0xffffff, 0.9));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xd04040));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        coinIcon(cr, 24, h / 2, 12);
    }));
    book.file(draw("shopping/bg_multi.png", 580, 540, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        outlinedText(cr, "Boosters", w / 2, 46, 44, hex(0xff7a1a), hex(0xffffff), 3);
        struct Row {
            // Heights of the price label and of the get button, counted from the bottom as in the
            // game. The row's box is worked out from them, so moving a label here moves its
            // background too.
            double price, get;
            const char *title, *line;
        } rows[3] = {{418, 364, "+8 Shots", "for the next level"},
                     {272, 218, "Aim Arrow", "see the whole path"},
                     {122, 68, "Double Coins", "twice the reward"}};
        for (int k = 0; k < 3; ++k) {
            const Row& r = rows[k];
            // The box reaches 42 above the price and 38 below the button. The first row gives 540
            // - 418 - 42 = 80 and 540 - 364 + 38 = 214, the next ones 226 to 360 and 376 to 510,
            // so they don't touch.
            double top = h - r.price - 42, bottom = h - r.get + 38;
            roundRect(cr, 30, top, w - 60, bottom - top, 26);
            setColor(cr, hex(0xffffff, 0.65));
            cairo_fill_preserve(cr);
            setColor(cr, hex(0xe0b070));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            double cy = (top + bottom) / 2, ix = 92;
            // The icon is picked by the row's index, not by its data, so reordering the table
            // means reordering these branches too.
            if (k == 0) {
                paintBubble(cr, 3, ix, cy, 40);
                outlinedText(cr, "+8", ix, cy + 26, 32, hex(0xffffff), hex(0x1d6e25), 3);
            } else if (k == 1) {
                // Six dots climb to the right, 12 across and 11 up each time, from (ix - 34, cy +
                // 28) to (ix + 26, cy - 27). The triangle after the loop carries on in that
                // direction as the arrow's head.
                for (int i = 0; i < 6; ++i) {
                    cairo_arc(cr, ix - 34 + i * 12, cy + 28 - i * 11, 5, 0, 2 * M_PI);
                    setColor(cr, hex(0x2f86ff));
                    cairo_fill(cr);
                }
                cairo_move_to(cr, ix + 42, cy - 44);
                cairo_line_to(cr, ix + 14, cy - 36);
                cairo_line_to(cr, ix + 34, cy - 16);
                cairo_close_path(cr);
                setColor(cr, hex(0x2f86ff));
                cairo_fill(cr);
            } else {
                coinIcon(cr, ix - 14, cy + 4, 28);
                coinIcon(cr, ix + 14, cy - 4, 28);
                outlinedText(cr, "x2", ix + 22, cy + 28, 30, hex(0xffffff), hex(0x8a3b00), 3);
            }
            outlinedText(cr, r.title, 150, cy - 18, 34, INK, hex(0xffffff), 0, Align::LEFT);
            outlinedText(cr, r.line, 150, cy + 20, 22, hex(0x8a5a3a), hex(0xffffff), 0, Align::LEFT);
            // The price stands in the upper right of the box. For the first row that is y 122, and
            // the get button's height comes to y 176, so nothing is painted there.
            textPlate(cr, 470, h - r.price, "8888", 32);  // price label at (470, price)
            coinIcon(cr, 412, h - r.price, 16);
        }
    }));
}

// The pointer's base sits on the side of the bubble that faces the tip, so
// it never runs through the text; outlines are stroked first and the fill
// laid over them, which hides the seam where pointer and bubble meet.
void calloutPath(cairo_t* cr, double x, double y, double w, double h, double tipX, double tipY) {
    // The pointer is 26 wide at its base, and the corners are rounded by 26.
    const double radius = 26, halfBase = 13;
    roundRect(cr, x, y, w, h, radius);
    // How far the tip lies outside the box in each direction, negative when it is within that
    // span. For the swap tip the box covers x 8 to 242 and y 8 to 86, and the tip is at (200,
    // 112): outX is -42 and outY is 26, so the pointer leaves from the bottom edge.
    double outX = std::max(x - tipX, tipX - (x + w)), outY = std::max(y - tipY, tipY - (y + h));
    auto along = [&](double v, double from, double length) {
        // Keeps the whole base on the straight part of a side, 39 from either end. The stone tip's
        // point is at y 8 while its box covers y 30 to 138, so the base is held at y 69 and the
        // pointer slants. The side has to be at least 78 long, because std::clamp is undefined
        // when its bounds cross.
        return std::clamp(v, from + radius + halfBase, from + length - radius - halfBase);
    };
    // The pointer starts from the side beyond which the tip lies farthest. On a tie it leaves from
    // the top or bottom.
    if (outX > outY) {
        double edge = tipX < x ? x : x + w, by = along(tipY, y, h);
        cairo_move_to(cr, edge, by - halfBase);
        cairo_line_to(cr, tipX, tipY);
        cairo_line_to(cr, edge, by + halfBase);
    } else {
        double edge = tipY < y ? y : y + h, bx = along(tipX, x, w);
        cairo_move_to(cr, bx - halfBase, edge);
        cairo_line_to(cr, tipX, tipY);
        cairo_line_to(cr, bx + halfBase, edge);
    }
    cairo_close_path(cr);
}

// Box and pointer are one path, used in turn for the shadow, the outline and the fill, so nothing
// between these calls may clear it.
void callout(cairo_t* cr, double x, double y, double w, double h, double tipX, double tipY) {
    calloutPath(cr, x, y, w, h, tipX, tipY);
    softShadow(cr, 4, 0.35);
    // The pointer ends in a narrow angle, where cairo's default mitred join would give a long
    // spike or a blunt cut.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, hex(0xff8a3d));
    cairo_set_line_width(cr, 8);
    // The cream fill below covers the inner half of this stroke, which leaves 4 of the 8 visible
    // as a border.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xfffdf4));
    cairo_fill(cr);
}

// A hand pointing up with its index finger, seen from the back: the other
// three fingers curled into the palm beside it and the thumb across the front.
void handPiece(cairo_t* cr, const Color& skin, double outline) {
    // The fill comes before the stroke, the reverse of whiteIcon(), so the full width of the
    // outline shows. Each piece thereby covers the outlines of those beneath it and reads as lying
    // in front.
    setColor(cr, skin);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x8a4a2a));
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

// Drawn from back to front: palm, curled fingers, index finger, thumb. The coordinates are fixed
// for the 100 by 130 picture of tip/tip_finger.png and don't scale.
void pointingHand(cairo_t* cr) {
    const Color skin = hex(0xffd9b8), shade = hex(0xf2c29c);
    roundRect(cr, 22, 62, 68, 60, 22);  // palm
    softShadow(cr, 3, 0.35);
    handPiece(cr, skin, 3.5);
    // Left, top, width and height of each curled finger. Half the width is used as the radius, so
    // the ends are round.
    double knuckles[3][4] = {{44, 56, 20, 30}, {62, 60, 18, 28}, {77, 66, 15, 24}};
    for (auto& k : knuckles) {
        roundRect(cr, k[0], k[1], k[2], k[3], k[2] / 2);
        handPiece(cr, shade, 3);
    }
    // Reaches from y 6 to 84 and so overlaps the palm, which starts at 62. This hides the palm's
    // outline where the finger grows out of it.
    roundRect(cr, 22, 6, 24, 78, 12);  // index finger
    handPiece(cr, skin, 3.5);
    roundRect(cr, 27, 10, 14, 11, 5);  // its nail
    setColor(cr, hex(0xffffff, 0.8));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 30, 96);
    // A negative angle turns anticlockwise on screen, so the thumb leans about 31.5 degrees to the
    // left.
    cairo_rotate(cr, -0.55);
    roundRect(cr, -11, -30, 22, 46, 11);  // thumb
    // The path keeps its tilt after the restore, while the outline is painted in the normal
    // coordinates again.
    cairo_restore(cr);
    handPiece(cr, skin, 3.5);
    cairo_move_to(cr, 40, 110);
    cairo_curve_to(cr, 52, 114, 66, 114, 78, 108);
    setColor(cr, hex(0x8a4a2a, 0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawTips(Book& book) {
    book.file(draw("tip/tip_help.png", 680, 1100, [](cairo_t* cr, double w, double h) {
        paperPanel(cr, w, h);
        outlinedText(cr, "How to play", w / 2, 70, 58, hex(0xff7a1a), hex(0xffffff), 4);
        // A line of the help text with the bubble before it. An icon of -1 marks the second line
        // of the entry above, so it can't come first.
        struct Line {
            int icon;
            const char* text;
        } lines[] = {{5, "Hold, drag to aim, let go to shoot."},
                     {3, "Match 3 or more of a colour."},
                     {19, "Collect every candy to win!"},
                     {14, "Bomb: hit it, it blasts all around."},
                     {11, "Lightning: hit it, it clears its row."},
                     {15, "Fire: hit it, it burns a column up."},
                     {13, "Super: hit it, all of your colour pops."},
                     {16, "Colourful: on the board, matches none."},
                     {10, "Stone: holds bubbles up; 3 bursts"},
                     {-1, "beside it break it."},
                     {17, "Cracked stone: 1 or 2 bursts break it."},
                     {20, "Poison: matched, it grows 3 more."},
                     {12, "Leaf: takes the colour of a pop beside."},
                     {8, "Glass: shots fly right through."},
                     {9, "Rubber: matches none; blast or drop it."}};
        // Fourteen entries, one of two lines, under the title.
        double y = 150;
        for (const Line& l : lines) {
            // 19 and 20 are drawn as a plain bubble with a candy or poison painted over it. The
            // other icons go straight to paintBubble().
            if (l.icon == 19) {
                paintBubble(cr, 1, 80, y, 27);
                paintCandy(cr, 1, 80, y, 27);
            } else if (l.icon == 20) {
                paintBubble(cr, 4, 80, y, 27);
                paintPoison(cr, 80, y, 27);
            } else if (l.icon >= 0) {
                paintBubble(cr, l.icon, 80, y, 27);
            }
            label(cr, l.text, 128, l.icon >= 0 ? y : y - 30, 29, Align::LEFT);  // a second line sits under the first
            // A continuation line sits 30 above the running y, which is 32 below the line it
            // belongs to, and adds only 32. "Stone" is at y 646, its second line at 678 and the
            // next entry at 740. The last entry lands at 988, so about one more would fit above
            // the panel's edge at 1088.
            y += l.icon >= 0 ? 62 : 32;
        }
    }));
    // Paints the shared panel first and lets content draw over it, so each tip supplies only what
    // differs.
    auto tipPanel = [](const std::string& name, const std::function<void(cairo_t*, double, double)>& content) {
        return draw(name, 560, 400, [&](cairo_t* cr, double w, double h) {
            paperPanel(cr, w, h);  // close button at (510, 350)
            content(cr, w, h);
        });
    };
    book.file(tipPanel("tip/tip_candy.png", [](cairo_t* cr, double w, double) {
        // Centred 20 px left of the middle, to keep clear of the close button in the upper right
        // corner.
        outlinedText(cr, "Sweet goal!", w / 2 - 20, 70, 48, hex(0xff4fa0), hex(0xffffff), 4);
        for (int i = 0; i < 3; ++i) {
            paintBubble(cr, 1 + i * 2, 150 + i * 130, 190, 44);
            paintCandy(cr, 1 + i * 2, 150 + i * 130, 190, 44);  // as the board shows them
        }
        label(cr, "Pop the bubbles that hold a candy.", w / 2, 285, 28);
        label(cr, "Collect them all to win the level!", w / 2, 330, 28);
    }));
    // One panel for each element the first levels bring: its name, the
    // bubble as it looks on the board, and what it does in two lines.
    struct ElementTip {
        const char* file;
        const char* name;
        int bubbles[2];  // BUBBLE_TYPE values; -1 for none; 20 is a poisoned colour bubble
        // Drawn centred at a fixed size of 28 without wrapping, so each has to fit the 560 px
        // panel by its wording.
        const char* lines[2];
    } elementTips[] = {
        {"tip/tip_bomb.png", "Bomb!", {14, -1}, {"Hit it with any bubble:", "it blasts everything around it."}},
        {"tip/tip_glass.png", "Glass", {8, -1}, {"Shots fly right through glass.", "Aim through it at the candies!"}},
        {"tip/tip_rubber.png", "Rubber", {9, -1}, {"Rubber matches no colour.", "Only a blast or a fall clears it."}},
        {"tip/tip_lightning.png", "Lightning!", {11, -1}, {"Hit it with any bubble:", "it clears its whole row."}},
        {"tip/tip_fire.png", "Fire!", {15, -1}, {"Hit it with any bubble: it burns", "the column above it to the top."}},
        {"tip/tip_colourful.png", "Colourful", {16, -1}, {"On the board it matches nothing.", "Drop it or blast it away."}},
        {"tip/tip_super.png", "Super!", {13, -1}, {"Hit it: every bubble of your", "shot's colour pops at once."}},
        {"tip/tip_leaf.png", "Leaves", {12, -1}, {"A burst beside a leaf turns it", "into that colour: match it next!"}},
        {"tip/tip_poison.png", "Poison", {20, -1}, {"Matched, a poisoned bubble", "grows three new bubbles."}},
        {"tip/tip_cracked_stone.png", "Cracked stones", {17, 18}, {"They hold bubbles up like stones,", "but break after one or two bursts."}},
    };
    for (const ElementTip& tip : elementTips) {
        book.file(tipPanel(tip.file, [&tip](cairo_t* cr, double w, double) {
            outlinedText(cr, tip.name, w / 2 - 20, 70, 48, hex(0xff7a1a), hex(0xffffff), 4);
            // Only the second entry is tested, so the first must always be a real bubble. One
            // bubble stands in the middle at x 280, two stand at 210 and 350.
            int count = tip.bubbles[1] < 0 ? 1 : 2;
            for (int i = 0; i < count; ++i) {
                double x = w / 2 + (count == 1 ? 0 : (i == 0 ? -70 : 70));
                // Poison is an overlay here as in the help panel, on a bubble of colour 4.
                if (tip.bubbles[i] == 20) {
                    paintBubble(cr, 4, x, 185, 48);
                    paintPoison(cr, x, 185, 48);
                } else {
                    paintBubble(cr, tip.bubbles[i], x, 185, 48);
                }
            }
            label(cr, tip.lines[0], w / 2, 285, 28);
            label(cr, tip.lines[1], w / 2, 330, 28);
        }));
    }
    book.file(tipPanel("tip/tip_yellow_stone2.png", [](cairo_t* cr, double w, double) {
        // The game writes "yellow stone" at (250, 250), i.e. y 150 here.
        textPlate(cr, 250, 150, "yellow stone", 32);
        // The stone's states from whole to nearly broken. Two bursts lead through the three
        // pictures and the third breaks it, which matches the text below.
        int stages[3] = {10, 17, 18};
        for (int i = 0; i < 3; ++i) {
            paintBubble(cr, stages[i], 130 + i * 150, 245, 40);
            // Arrows stand only between stones, so there are two for three pictures.
            if (i < 2) {
                cairo_move_to(cr, 185 + i * 150, 235);
                cairo_line_to(cr, 210 + i * 150, 245);
                cairo_line_to(cr, 185 + i * 150, 255);
                cairo_close_path(cr);
                setColor(cr, hex(0xff8a3d));
                cairo_fill(cr);
            }
        }
        label(cr, "Stones hold bubbles up. Burst", w / 2, 320, 27);
        label(cr, "bubbles beside one 3 times to break it.", w / 2, 356, 27);
    }));
    book.file(draw("tip/tip_yellow_stone.png", 330, 150, [](cairo_t* cr, double w, double h) {
        callout(cr, 40, 30, w - 48, h - 42, 8, 8);
        // The box starts at x 40 to leave the corner to the pointer, so the text is centred on the
        // box, near x 182, and not on the picture.
        label(cr, "Stones hold up", 40 + (w - 46) / 2, 72, 30);
        label(cr, "the bubbles! Tap on.", 40 + (w - 46) / 2, 110, 26);
    }));
    book.file(draw("tip/tip_swap_bubble.png", 250, 120, [](cairo_t* cr, double w, double h) {
        // The tip lies in the lower right, 26 px under the box, and its x of 200 is within the
        // range allowed for the base, so the pointer drops straight down.
        callout(cr, 8, 8, w - 16, h - 42, w - 50, h - 8);
        label(cr, "Tap the cannon", w / 2, 36, 28);
        label(cr, "to swap bubbles", w / 2, 66, 24);
    }));
    book.file(draw("tip/tip_long_press.png", 360, 120, [](cairo_t* cr, double w, double h) {
        // The tip is level with the middle of the picture and 36 px right of the box, so the
        // pointer leaves from the right side.
        callout(cr, 8, 8, w - 52, h - 20, w - 8, h / 2);
        label(cr, "Hold and drag", (w - 44) / 2, 42, 30);
        label(cr, "to aim, let go to shoot", (w - 44) / 2, 80, 24);
    }));
    book.file(draw("tip/tip_finger.png", 100, 130, [](cairo_t* cr, double, double) { pointingHand(cr); }));
}

}  // namespace

// The one function here that can be called from other files. The bubble pictures have to be in the
// book before this call, because drawDescriptions() copies the shield from there. The other groups
// only add pictures and don't depend on each other's order.
void drawPopups(Book& book) {
    drawResultScreen(book);
    drawPauseButtons(book);
    drawShopButtons(book);
    drawDescriptions(book);
    drawShopPanels(book);
    drawTips(book);
}

}  // namespace art
