/*
 * Draws vector artwork with cairo and encodes the finished surfaces as PNG or JPEG. draw sets up a
 * surface and hands its context to a painter, which combines path builders, shading helpers and
 * ready-made pieces such as coins and buttons. The current path of the context is the shared
 * state: builders add to it, softShadow puts it back, and glossyFill uses it up, so the order is
 * path, shadow, fill. Text depends on one font face for the whole program, so loadFont has to run
 * before any text is drawn or measured for that face to be used.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

namespace {
// Set by loadFont and read by useFont; null selects the sans fallback.
cairo_font_face_t* gameFont = nullptr;
}

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xff8000 gives r 1.0, g about 0.502 and b 0.
Color hex(unsigned rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Blends alpha along with the colours. t is not clamped: 0 gives a, 1 gives b, and values outside
// that range extrapolate.
Color mix(const Color& a, const Color& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white target carries c's own alpha, so blending changes the colour but leaves the
// transparency alone; darker does the same with black.
Color lighter(const Color& c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Color darker(const Color& c, double t) { return mix(c, {0, 0, 0, c.a}, t); }
Color withAlpha(const Color& c, double alpha) { return {c.r, c.g, c.b, alpha}; }
void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

int Picture::width() const { return cairo_image_surface_get_width(surface.get()); }
int Picture::height() const { return cairo_image_surface_get_height(surface.get()); }

// The returned picture shares ownership of the surface, which is destroyed with its last holder.
// Round joins and caps are set before `paint` runs, so they are the default for its strokes.
Picture draw(const std::string& name, int w, int h, const Painter& paint) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    paint(cr, w, h);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before code such as jpegBytes reads it directly.
    cairo_surface_flush(surface.get());
    return {name, surface};
}

void loadFont(const std::string& fontFile) {
    static FT_Library library = nullptr;
    // The library is set up on the first call and reused later. If that fails, the font in use
    // stays as it was.
    if (!library && FT_Init_FreeType(&library) != 0) return;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "fizzlepop-assets: cannot read font %s, using sans\n", fontFile.c_str());
        return;
    }
    // The face lives as long as the program; cairo keeps its own reference.
    gameFont = cairo_ft_font_face_create_for_ft_face(face, 0);
}

void useFont(cairo_t* cr, double size) {
    if (gameFont)
        cairo_set_font_face(cr, gameFont);
    else
        cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap. For w 100, h 20, r
    // 15 it becomes 10, which gives a pill with half-round ends.
    r = std::min(r, std::min(w, h) / 2);
    // Starts a separate subpath; otherwise cairo would draw a line from the current point to the
    // first arc. Cairo adds the straight sides itself by joining each arc to the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = (i % 2 == 0) ? outer : inner;
        // The vertices alternate between the outer and inner radius, half a point apart: 5 points
        // give 10 vertices at 36 degree steps. Starting at -90 degrees puts the first tip at the
        // top, because y grows downwards.
        double a = -M_PI / 2 + rotation + i * M_PI / points;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Starts at the bottom tip, curves up the left lobe to the notch at cy - 0.3 s, then mirrors that
// curve down the right side.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.55);
    cairo_curve_to(cr, cx - s * 0.95, cy - s * 0.05, cx - s * 0.55, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.55, cy - s * 0.75, cx + s * 0.95, cy - s * 0.05, cx, cy + s * 0.55);
    cairo_close_path(cr);
}

void polygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        double a = -M_PI / 2 + rotation + i * 2 * M_PI / sides;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Both bars run in the same direction, so cairo's default winding rule fills them as one cross. A
// stroke would also show the edges inside the overlap.
void crossPath(cairo_t* cr, double cx, double cy, double s, double t) {
    roundRect(cr, cx - t / 2, cy - s / 2, t, s, t * 0.3);
    roundRect(cr, cx - s / 2, cy - t / 2, s, t, t * 0.3);
}

void verticalGradient(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be dropped here.
    cairo_pattern_destroy(p);
}

// Cairo's save and restore do not cover the path, so it is copied first and appended again at the
// end. Appending the copy after the translate is what shifts the shadow by dy.
void softShadow(cairo_t* cr, double dy, double strength) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    // Strokes of width 11, 8.8, 6.6, 4.4 and 2.2 lie on top of each other, so the shadow is
    // darkest near the edge and fades outwards.
    for (int k = 5; k >= 1; --k) {
        cairo_set_source_rgba(cr, 0, 0, 0, strength * 0.12);
        cairo_set_line_width(cr, k * 2.2);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, strength * 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

// Takes the path as both fill area and outline. The copy is needed because filling the sheen
// clears the current path before the outline is stroked.
void glossyFill(cairo_t* cr, double y0, double y1, const Color& base, double outline) {
    cairo_path_t* path = cairo_copy_path(cr);
    verticalGradient(cr, y0, y1, lighter(base, 0.25), darker(base, 0.12));
    cairo_fill_preserve(cr);
    // Upper half sheen.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y0, 0, (y0 + y1) / 2);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    // The rectangle is far wider than the artwork so it spans the shape at any x; the clip trims
    // it to the shape.
    cairo_rectangle(cr, -10000, y0, 20000, (y1 - y0) / 2);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    setColor(cr, darker(base, 0.45));
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

// Returns the advance, not the ink width, so trailing spaces count. The context is left with the
// font set to `size`.
double textWidth(cairo_t* cr, const std::string& text, double size) {
    useFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void outlinedText(cairo_t* cr, const std::string& text, double x, double y, double size, const Color& fill,
                  const Color& outline, double outlineWidth, Align align) {
    useFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The bearings are taken out so that x refers to the visible ink, not the pen origin. Centred
    // at x 100 with width 40 and bearing 2, left is 78 and the ink runs from 80 to 120.
    double left = x - e.x_bearing;
    if (align == Align::CENTER) left = x - e.width / 2 - e.x_bearing;
    if (align == Align::RIGHT) left = x - e.width - e.x_bearing;
    // y_bearing is negative for ink above the baseline. With y 50, y_bearing -30 and height 30 the
    // baseline is 65, so the ink spans 35 to 65.
    double baseline = y - e.y_bearing - e.height / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, left, baseline + size * 0.06);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25 * fill.a);
    cairo_set_line_width(cr, outlineWidth * 2);
    if (outlineWidth > 0) cairo_stroke_preserve(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, left, baseline);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        setColor(cr, outline);
        // A stroke is centred on the glyph edge, so double width leaves outlineWidth outside; the
        // fill painted afterwards covers the inner half.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void glossySphere(cairo_t* cr, double cx, double cy, double r, const Color& base) {
    // The small inner circle sits up and to the left, which makes the light seem to come from
    // there. Each stop uses base.a, so a translucent base gives a translucent ball.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    Color hi = lighter(base, 0.55), lo = darker(base, 0.35);
    cairo_pattern_add_color_stop_rgba(body, 0, hi.r, hi.g, hi.b, base.a);
    cairo_pattern_add_color_stop_rgba(body, 0.55, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(body, 1, lo.r, lo.g, lo.b, base.a);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Rim light at the bottom, highlight at the top left.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25 * base.a);
    // With y downwards, angles from 0.15 to 0.85 pi run along the bottom of the ball.
    cairo_arc(cr, cx, cy, r * 0.92, 0.15 * M_PI, 0.85 * M_PI);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.32, cy - r * 0.45);
    cairo_scale(cr, r * 0.42, r * 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring drops the scale but keeps the path, so the circle stays an ellipse while the
    // gradient below is set up in unscaled coordinates.
    cairo_restore(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(cx - r * 0.32, cy - r * 0.5, 0, cx - r * 0.32, cy - r * 0.45, r * 0.45);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.9 * base.a);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    // Half of the 1.5 line width is taken off the radius, so the outline ends exactly at r.
    cairo_arc(cr, cx, cy, r - 0.75, 0, 2 * M_PI);
    setColor(cr, withAlpha(darker(base, 0.55), 0.8 * base.a));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Layers from back to front: a darker disc shifted down as the coin's edge, the shaded face, an
// inner ring and a star.
void coinIcon(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy + r * 0.08, r, 0, 2 * M_PI);
    setColor(cr, hex(0xb86e00));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.97, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 1.0, 0.8, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.6, 0.05);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, hex(0x9a5a00));
    // The minimum keeps lines visible on small icons: at r 10 the scaled width would be 1.0, so
    // 1.5 is used.
    cairo_set_line_width(cr, std::max(1.5, r * 0.1));
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.68, 0, 2 * M_PI);
    setColor(cr, hex(0xd08a00, 0.8));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
    starPath(cr, cx, cy, r * 0.42, r * 0.18);
    setColor(cr, hex(0xfff4b0));
    cairo_fill(cr);
}

void goldStar(cairo_t* cr, double cx, double cy, double r, bool filled) {
    starPath(cr, cx, cy + r * 0.06, r, r * 0.48);
    // An unfilled star is a translucent dark slot with a pale outline, and returns before the gold
    // shading.
    if (!filled) {
        setColor(cr, hex(0x000000, 0.22));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff, 0.55));
        cairo_set_line_width(cr, std::max(1.5, r * 0.09));
        cairo_stroke(cr);
        return;
    }
    softShadow(cr, r * 0.08, 0.3);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.8, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.55, 0.05);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, hex(0xa04f00));
    cairo_set_line_width(cr, std::max(1.5, r * 0.1));
    cairo_stroke(cr);
    starPath(cr, cx - r * 0.08, cy - r * 0.1, r * 0.42, r * 0.2);
    setColor(cr, hex(0xffffff, 0.45));
    cairo_fill(cr);
}

void padlock(cairo_t* cr, double cx, double cy, double s) {
    // The shackle is stroked before the body, which then hides the lower ends of its legs.
    cairo_set_line_width(cr, s * 0.14);
    cairo_arc(cr, cx, cy - s * 0.15, s * 0.28, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + s * 0.28, cy + s * 0.05);
    cairo_move_to(cr, cx - s * 0.28, cy + s * 0.05);
    cairo_line_to(cr, cx - s * 0.28, cy - s * 0.15);
    setColor(cr, hex(0x4a4f5a));
    cairo_stroke(cr);
    // The lighter arc is narrower than the dark one below it, leaving a dark edge of 0.04 s on
    // each side.
    cairo_set_line_width(cr, s * 0.06);
    cairo_arc(cr, cx, cy - s * 0.15, s * 0.28, M_PI, 2 * M_PI);
    setColor(cr, hex(0xc9d1dc));
    cairo_stroke(cr);
    roundRect(cr, cx - s * 0.42, cy - s * 0.02, s * 0.84, s * 0.6, s * 0.1);
    softShadow(cr, s * 0.04, 0.4);
    glossyFill(cr, cy - s * 0.02, cy + s * 0.58, hex(0xf5b921), std::max(2.0, s * 0.04));
    cairo_arc(cr, cx, cy + s * 0.22, s * 0.08, 0, 2 * M_PI);
    cairo_move_to(cr, cx - s * 0.035, cy + s * 0.25);
    cairo_line_to(cr, cx - s * 0.05, cy + s * 0.42);
    cairo_line_to(cr, cx + s * 0.05, cy + s * 0.42);
    cairo_line_to(cr, cx + s * 0.035, cy + s * 0.25);
    setColor(cr, hex(0x6b4300));
    cairo_fill(cr);
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Color& top,
           const Color& bottom, const Color& border) {
    roundRect(cr, x, y, w, h, r);
    softShadow(cr, 6, 0.45);
    verticalGradient(cr, y, y + h, top, bottom);
    cairo_fill_preserve(cr);
    setColor(cr, border);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // The highlight line is inset by 8, clear of the inner 3 pixels of the border. Its radius
    // shrinks by the same 8 to keep the corners parallel, but not below 2.
    roundRect(cr, x + 8, y + 8, w - 16, h - 16, std::max(2.0, r - 8));
    setColor(cr, hex(0xffffff, 0.55));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The face covers only the top 0.9 of the height, so the darker shape behind it shows as a lip. At
// h 100 the face ends at 90 and the lip at 100.
void pillButton(cairo_t* cr, double x, double y, double w, double h, const Color& base) {
    roundRect(cr, x, y + h * 0.08, w, h * 0.92, h * 0.46);
    setColor(cr, darker(base, 0.4));
    cairo_fill(cr);
    roundRect(cr, x, y, w, h * 0.9, h * 0.45);
    softShadow(cr, 3, 0.25);
    glossyFill(cr, y, y + h * 0.9, base, 3);
    roundRect(cr, x + h * 0.18, y + h * 0.07, w - h * 0.36, h * 0.3, h * 0.15);
    setColor(cr, hex(0xffffff, 0.35));
    cairo_fill(cr);
}

void roundButton(cairo_t* cr, double cx, double cy, double r, const Color& base) {
    cairo_arc(cr, cx, cy + r * 0.08, r, 0, 2 * M_PI);
    setColor(cr, darker(base, 0.45));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    softShadow(cr, r * 0.06, 0.3);
    glossyFill(cr, cy - r, cy + r, base, std::max(2.0, r * 0.06));
    cairo_save(cr);
    // The highlight is a unit circle stretched to an ellipse, reaching from 0.82 r to 0.22 r above
    // the centre.
    cairo_translate(cr, cx, cy - r * 0.52);
    cairo_scale(cr, r * 0.62, r * 0.3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, hex(0xffffff, 0.3));
    cairo_fill(cr);
}

namespace {
// Cairo may hand over the PNG in several pieces, so each one is appended in order. `closure` must
// be the byte vector passed by pngBytes.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::vector<unsigned char> pngBytes(const Surface& surface) {
    std::vector<unsigned char> out;
    cairo_surface_write_to_png_stream(surface.get(), appendBytes, &out);
    return out;
}

// Feeds the surface to libjpeg one row at a time, dropping alpha, and returns a copy of the
// compressed bytes.
std::vector<unsigned char> jpegBytes(const Surface& surface, int quality) {
    cairo_surface_t* s = surface.get();
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);

    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard handler ends the program on a fatal libjpeg error, so no error return is
    // handled here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality comes after because
    // the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(w * 3);
    while (info.next_scanline < info.image_height) {
        // Rows are `stride` bytes apart, which may be more than w * 4. Each pixel is one
        // native-endian 0xAARRGGBB value, so 0xff336699 becomes the bytes 33, 66, 99 in hex.
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + info.next_scanline * stride);
        for (int x = 0; x < w; ++x) {
            // Backgrounds are opaque, so premultiplication does not matter here.
            row[x * 3 + 0] = (px[x] >> 16) & 0xff;
            row[x * 3 + 1] = (px[x] >> 8) & 0xff;
            row[x * 3 + 2] = px[x] & 0xff;
        }
        JSAMPROW rows[1] = {row.data()};
        // This call also advances next_scanline, which is what moves the loop on.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. libjpeg does not free this memory
    // when the compressor is destroyed, so it is copied out and then freed by hand.
    std::vector<unsigned char> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace art
