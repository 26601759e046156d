/*
 * Packs frames into one texture by a skyline search and writes the matching property list.
 * packFrames asks fitHeight for the resting height at each skyline segment, takes the lowest, and
 * lets raise record the new edge before the next frame is placed. The result points into the
 * caller's frame vector, which must outlive it and not reallocate, since atlasPlist reads names
 * and sizes through those pointers.
 */
#include "atlas.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <stdexcept>

namespace art {

namespace {

// A flat stretch of the skyline, where y is the first free row. Segments stay sorted by x and
// cover 0 to maxWidth without gaps.
struct Segment {
    int x, y, width;
};

// Lowest top edge at which a w-wide box fits starting at segment `i`.
int fitHeight(const std::vector<Segment>& skyline, size_t i, int w, int maxWidth) {
    if (skyline[i].x + w > maxWidth) return INT_MAX;
    // The box rests on the deepest edge it spans. With segments {0,40,60} and {60,10,40}, a box 70
    // wide at segment 0 gets max(40, 10) = 40.
    int y = 0, remaining = w;
    for (size_t j = i; remaining > 0; ++j) {
        if (j >= skyline.size()) return INT_MAX;
        y = std::max(y, skyline[j].y);
        remaining -= skyline[j].width;
    }
    return y;
}

// Cuts x to x + w out of the skyline, keeps the leftovers on both sides and fills the gap with one
// segment at `top`. {0,0,100} with x 0, w 30, top 50 becomes {0,50,30} and {30,0,70}.
void raise(std::vector<Segment>& skyline, int x, int w, int top) {
    std::vector<Segment> next;
    for (const Segment& s : skyline) {
        int end = s.x + s.width;
        if (end <= x || s.x >= x + w) {
            next.push_back(s);
            continue;
        }
        if (s.x < x) next.push_back({s.x, s.y, x - s.x});
        if (end > x + w) next.push_back({x + w, s.y, end - (x + w)});
    }
    next.push_back({x, top, w});
    std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
    skyline.swap(next);
}

}  // namespace

PackedAtlas packFrames(const std::vector<Picture>& frames, int maxWidth, int padding) {
    std::vector<const Picture*> order;
    for (const Picture& p : frames) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const Picture* a, const Picture* b) { return a->height() > b->height(); });

    PackedAtlas atlas;
    std::vector<Segment> skyline{{0, 0, maxWidth}};
    int usedWidth = 0, usedHeight = 0;
    for (const Picture* p : order) {
        // Padding goes on the right and bottom and counts towards the fit: a frame 100 wide with
        // padding 2 needs a maxWidth of 102.
        int w = p->width() + padding, h = p->height() + padding;
        int bestY = INT_MAX, bestX = 0;
        for (size_t i = 0; i < skyline.size(); ++i) {
            int y = fitHeight(skyline, i, w, maxWidth);
            // Strictly less, so the leftmost spot wins a tie.
            if (y < bestY) {
                bestY = y;
                bestX = skyline[i].x;
            }
        }
        if (bestY == INT_MAX) throw std::runtime_error("frame " + p->name + " is wider than the atlas");
        raise(skyline, bestX, w, bestY + h);
        atlas.frames.push_back({p, bestX, bestY});
        usedWidth = std::max(usedWidth, bestX + p->width());
        usedHeight = std::max(usedHeight, bestY + p->height());
    }

    atlas.texture = Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, usedWidth, usedHeight),
                            cairo_surface_destroy);
    cairo_t* cr = cairo_create(atlas.texture.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const PlacedFrame& f : atlas.frames) {
        cairo_set_source_surface(cr, f.picture->surface.get(), f.x, f.y);
        // SOURCE replaces pixels, alpha included, so filling beyond this rectangle would clear
        // neighbouring frames.
        cairo_rectangle(cr, f.x, f.y, f.picture->width(), f.picture->height());
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(atlas.texture.get());
    // Frames keep the order they were given in, which keeps the plist readable.
    std::vector<PlacedFrame> byName;
    for (const Picture& p : frames)
        for (const PlacedFrame& f : atlas.frames)
            if (f.picture == &p) byName.push_back(f);
    atlas.frames.swap(byName);
    return atlas;
}

std::string atlasPlist(const PackedAtlas& atlas, const std::string& textureFile) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    // Frames are stored whole and upright, so the offset is zero and sourceSize repeats the
    // frame's own size.
    for (const PlacedFrame& f : atlas.frames) {
        int w = f.picture->width(), h = f.picture->height();
        out << "        <key>" << f.picture->name << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>{{" << f.x << "," << f.y << "},{" << w << ","
            << h << "}}</string>\n"
            << "            <key>offset</key>\n            <string>{0,0}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceSize</key>\n            <string>{" << w << "," << h << "}</string>\n"
            << "        </dict>\n";
    }
    int tw = cairo_image_surface_get_width(atlas.texture.get());
    int th = cairo_image_surface_get_height(atlas.texture.get());
    out << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
        << "        <key>format</key>\n        <integer>2</integer>\n"
        << "        <key>textureFileName</key>\n        <string>" << textureFile << "</string>\n"
        << "        <key>size</key>\n        <string>{" << tw << "," << th << "}</string>\n"
        << "    </dict>\n</dict>\n</plist>\n";
    return out.str();
}

}  // namespace art
