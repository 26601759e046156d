// Drawing helpers shared by every art generator: colours, paths, gradients,
// outlined text and the picture records that the writers and the contact
// sheet consume.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace art {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};
Color hex(unsigned rgb, double alpha = 1.0);
Color mix(const Color& a, const Color& b, double t);
Color lighter(const Color& c, double t);  // towards white
Color darker(const Color& c, double t);   // towards black
Color withAlpha(const Color& c, double alpha);
void setColor(cairo_t* cr, const Color& c);

using Surface = std::shared_ptr<cairo_surface_t>;

// One finished picture: a file under res/ or a frame of an atlas.
struct Picture {
    std::string name;
    Surface surface;
    int width() const;
    int height() const;
};

using Painter = std::function<void(cairo_t*, double w, double h)>;
// Creates a transparent w x h picture and lets `paint` draw it (y down).
Picture draw(const std::string& name, int w, int h, const Painter& paint);

// Text uses the game's font when it could be loaded, cairo's sans otherwise.
void loadFont(const std::string& fontFile);
void useFont(cairo_t* cr, double size);

// Paths (they only build the path; the caller fills or strokes).
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5,
              double rotation = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);
void polygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double rotation);
void crossPath(cairo_t* cr, double cx, double cy, double size, double thickness);

// Vertical two-colour gradient set as the source.
void verticalGradient(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom);
// Soft shadow under the current path (the path is kept).
void softShadow(cairo_t* cr, double dy, double strength = 0.35);
// Fills the current path with a vertical gradient, a dark outline and a
// light inner rim; the path is consumed.
void glossyFill(cairo_t* cr, double y0, double y1, const Color& base, double outline = 3.0);

enum class Align { LEFT, CENTER, RIGHT };
// Outlined text with its baseline box centred vertically on y.
void outlinedText(cairo_t* cr, const std::string& text, double x, double y, double size,
                  const Color& fill, const Color& outline, double outlineWidth,
                  Align align = Align::CENTER);
double textWidth(cairo_t* cr, const std::string& text, double size);

// Common artwork pieces used by several scenes.
void glossySphere(cairo_t* cr, double cx, double cy, double r, const Color& base);
void coinIcon(cairo_t* cr, double cx, double cy, double r);
void goldStar(cairo_t* cr, double cx, double cy, double r, bool filled);
void padlock(cairo_t* cr, double cx, double cy, double size);
// A rounded panel with shadow, gradient body, border and inner highlight.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Color& top,
           const Color& bottom, const Color& border);
// A pill-shaped button face filling (x, y, w, h).
void pillButton(cairo_t* cr, double x, double y, double w, double h, const Color& base);
// A round button face.
void roundButton(cairo_t* cr, double cx, double cy, double r, const Color& base);

// Encoders.
std::vector<unsigned char> pngBytes(const Surface& surface);
std::vector<unsigned char> jpegBytes(const Surface& surface, int quality);

}  // namespace art
