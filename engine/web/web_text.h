// Text labels for the browser: lines laid out and rasterised with
// stb_truetype as the desktop's font library lays them out (the same pixel
// size, line height, word wrapping and alignment).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fz/platform.h"

namespace fz::web {

class FontFace {
public:
    // Null when the file cannot be read or is no font.
    static std::unique_ptr<FontFace> open(const std::string& path);
    ~FontFace();

    // Vertical metrics in the font's units.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineGap() const { return lineGap_; }
    const void* info() const { return info_.get(); }

private:
    FontFace() = default;
    std::vector<unsigned char> bytes_;
    std::shared_ptr<void> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

struct TextPicture {
    int width = 1, height = 1;
    std::vector<unsigned char> rgba;  // non-premultiplied, top row first
};

// `text` in `style` at `pixelsPerPoint` canvas pixels per design point; a
// box of fixed dimensions holds the text aligned inside it, clipped.
TextPicture renderText(const FontFace& face, const std::string& text, const TextStyle& style, float pixelsPerPoint);

}  // namespace fz::web
