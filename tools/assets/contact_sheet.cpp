/*
 * Lays pictures out on a grid and writes the result as a single PNG. writeContactSheet gathers
 * loose pictures and then atlas frames into a list that points into the book, sizes the sheet from
 * the length of that list, and has drawCell paint each entry. A cell holds the picture over a
 * checkerboard, then its label and its pixel size.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int CELL_W = 190, CELL_H = 200, PICTURE_BOX = 160, COLUMNS = 10;

struct Item {
    const Picture* picture;
    std::string label;
};

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    for (int iy = 0; iy * 10 < h; ++iy)
        for (int ix = 0; ix * 10 < w; ++ix) {
            // Squares at the right and bottom edges are cut to fit: a width of 25 gives 10, 10 and
            // 5.
            cairo_rectangle(cr, x + ix * 10, y + iy * 10, std::min(10.0, w - ix * 10), std::min(10.0, h - iy * 10));
            cairo_set_source_rgb(cr, (ix + iy) % 2 ? 0.55 : 0.62, (ix + iy) % 2 ? 0.57 : 0.64, (ix + iy) % 2 ? 0.6 : 0.67);
            cairo_fill(cr);
        }
}

void drawCell(cairo_t* cr, const Item& item, double x, double y) {
    const Picture& p = *item.picture;
    // The tighter side sets the scale, capped at 2: 320x160 gives 0.5 and is drawn 160x80, while
    // 40x40 gives 2 and is drawn 80x80.
    double scale = std::min({PICTURE_BOX / double(p.width()), PICTURE_BOX / double(p.height()), 2.0});
    double w = p.width() * scale, h = p.height() * scale;
    double px = x + (CELL_W - w) / 2, py = y + 6 + (PICTURE_BOX - h) / 2;
    checkerboard(cr, px, py, w, h);
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, p.surface.get(), 0, 0);
    // The filter belongs to the current source pattern, so it has to follow the call that sets the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    std::string size = std::to_string(p.width()) + "x" + std::to_string(p.height());
    outlinedText(cr, item.label, x + CELL_W / 2.0, y + PICTURE_BOX + 16, 12, hex(0xffffff), hex(0x000000), 0);
    outlinedText(cr, size, x + CELL_W / 2.0, y + PICTURE_BOX + 31, 11, hex(0xb0c4de), hex(0x000000), 0);
}

}  // namespace

bool writeContactSheet(const Book& book, const std::string& file, const std::string& filter) {
    std::vector<Item> items;
    for (const Picture& p : book.files)
        if (p.name.find(filter) != std::string::npos) items.push_back({&p, p.name});
    for (const auto& [atlas, frames] : book.atlases)
        for (const Picture& p : frames)
            if (p.name.find(filter) != std::string::npos || atlas.find(filter) != std::string::npos)
                items.push_back({&p, atlas.substr(0, atlas.find('/')) + ": " + p.name});
    if (items.empty()) return false;
    // Rounds up, so 23 pictures take 3 rows; fewer than 10 pictures narrow the sheet instead.
    int rows = (static_cast<int>(items.size()) + COLUMNS - 1) / COLUMNS;
    int columns = std::min<int>(COLUMNS, static_cast<int>(items.size()));
    Picture sheet = draw("contact sheet", columns * CELL_W, rows * CELL_H, [&](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgb(cr, 0.16, 0.18, 0.22);
        cairo_fill(cr);
        for (size_t i = 0; i < items.size(); ++i)
            drawCell(cr, items[i], (i % COLUMNS) * CELL_W, (i / COLUMNS) * CELL_H);
    });
    return cairo_surface_write_to_png(sheet.surface.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace art
