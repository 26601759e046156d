/*
 * Turns a UTF-8 string into an RGBA picture with stb_truetype. renderText decodes the text, breaks
 * it into lines, measures them, places the block in the picture and adds up the coverage of the
 * glyphs, which becomes the alpha channel. Everything is in whole pixels except the pen, which
 * stays fractional along a line. Measuring and drawing both step the pen with SizedFont::advance,
 * so a change there moves both together. A FontFace must outlive each SizedFont made from it,
 * since that holds a bare pointer to its font info.
 */
#include "web_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fz/file_utils.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace fz::web {

namespace {

const stbtt_fontinfo& fontInfo(const FontFace& face) { return *static_cast<const stbtt_fontinfo*>(face.info()); }

// Never below 1, so a tiny font or box still has a size: 0.2 points at scale 2 gives 1, not 0.
int toPixels(float points, float scale) { return std::max(1, static_cast<int>(std::lround(points * scale))); }

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell how many bytes follow; -1 marks a stray continuation
        // byte or one that can start no sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte or a sequence cut off by the end of the text becomes U+FFFD. Only one
        // byte is skipped, so decoding picks up again at the next one.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: C3 A9 has extra = 1, so C3 & 1F = 3, then 3 << 6
        // | 29 = E9, which is "é".
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r'; }

// Pixel metrics of one font at one size, rounded outwards as the desktop's
// font library rounds them.
struct SizedFont {
    const stbtt_fontinfo* info = nullptr;
    float scale = 1.0f;  // font units to pixels
    int ascent = 0, height = 0, lineSkip = 0;

    SizedFont(const FontFace& face, int pixelSize) : info(&fontInfo(face)) {
        scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixelSize));
        // Descent is negative below the baseline, so subtracting it adds: 18.2 and -4.3 pixels
        // become 19 and -4, a height of 23.
        ascent = static_cast<int>(std::ceil(face.ascent() * scale));
        int descent = static_cast<int>(std::ceil(face.descent() * scale));
        height = ascent - descent;
        lineSkip = static_cast<int>(std::ceil((face.ascent() - face.descent() + face.lineGap()) * scale));
    }

    // `next` of 0 means the end of the line, so no kerning. The result is left unrounded, or the
    // error would grow with each glyph.
    float advance(uint32_t c, uint32_t next) const {
        int advanceWidth = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(info, static_cast<int>(c), &advanceWidth, &bearing);
        float kern = next ? static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(c), static_cast<int>(next))) : 0.0f;
        return (static_cast<float>(advanceWidth) + kern) * scale;
    }

    int width(const std::vector<uint32_t>& line) const {
        float pen = 0.0f;
        for (std::size_t i = 0; i < line.size(); ++i) pen += advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        return static_cast<int>(std::ceil(pen));
    }
};

void trimSpaces(std::vector<uint32_t>& line) {
    while (!line.empty() && isSpace(line.back())) line.pop_back();
}

// Lines broken at newlines and, past `wrap` pixels (0: never), at the last
// space that keeps a line inside; a word longer than a line is cut.
std::vector<std::vector<uint32_t>> breakLines(const SizedFont& font, const std::vector<uint32_t>& text, int wrap) {
    // Starts with one line, so even empty text yields a line and callers may take size() - 1.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : text) {
        if (c == '\n') {
            trimSpaces(lines.back());
            lines.emplace_back();
            continue;
        }
        std::vector<uint32_t>& line = lines.back();
        line.push_back(c);
        // A space may overhang, as it is trimmed later. A lone character stays even when too wide;
        // moving it on would leave an empty line behind and never fit better.
        if (wrap <= 0 || isSpace(c) || font.width(line) <= wrap || line.size() == 1) continue;
        auto space = std::find_if(line.rbegin(), line.rend(), isSpace);
        std::vector<uint32_t> rest;
        if (space != line.rend()) {
            // base() of the reverse iterator points just past the space: "ab cd" overflowing at
            // "d" leaves "ab " and carries "cd" over.
            auto cut = space.base();
            rest.assign(cut, line.end());
            line.erase(cut, line.end());
        } else {
            rest.push_back(c);
            line.pop_back();
        }
        // Must come before the push_back, which may reallocate `lines` and leave `line` dangling.
        trimSpaces(line);
        lines.push_back(rest);
    }
    trimSpaces(lines.back());
    return lines;
}

// Adds the glyph coverage of `line` with its baseline at `baseline`.
void drawLine(const SizedFont& font, const std::vector<uint32_t>& line, int left, int baseline, TextPicture& picture,
              std::vector<unsigned char>& coverage, std::vector<unsigned char>& glyph) {
    float pen = static_cast<float>(left);
    for (std::size_t i = 0; i < line.size(); ++i) {
        int code = static_cast<int>(line[i]);
        // The glyph is rasterised at the pen's fraction and placed at its whole part: a pen of
        // 10.4 gives shift 0.4 and column 10.
        float shift = pen - std::floor(pen);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(font.info, code, font.scale, font.scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        // A space has an empty box: nothing is drawn, but the pen still advances below.
        if (w > 0 && h > 0) {
            glyph.assign(static_cast<std::size_t>(w * h), 0);
            stbtt_MakeCodepointBitmapSubpixel(font.info, glyph.data(), w, h, w, font.scale, font.scale, shift, 0.0f, code);
            int originX = static_cast<int>(std::floor(pen)) + x0, originY = baseline + y0;
            for (int y = 0; y < h; ++y) {
                int row = originY + y;
                // Rows and columns outside the picture are dropped, as a fixed box may be smaller
                // than its text and offsets may be negative.
                if (row < 0 || row >= picture.height) continue;
                for (int x = 0; x < w; ++x) {
                    int column = originX + x;
                    if (column < 0 || column >= picture.width) continue;
                    unsigned char& to = coverage[static_cast<std::size_t>(row * picture.width + column)];
                    // Overlapping glyphs add up and stop at 255 instead of wrapping round: 200 +
                    // 80 gives 255.
                    to = static_cast<unsigned char>(std::min(255, to + glyph[static_cast<std::size_t>(y * w + x)]));
                }
            }
        }
        pen += font.advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
    }
}

// Offset of a `content` long run inside a `box` long run: 0 = start,
// 1 = centre, 2 = end.
int alignedOffset(int box, int content, int where) { return where == 0 ? 0 : (box - content) / (where == 1 ? 2 : 1); }
int hAlignIndex(TextHAlignment a) { return a == TextHAlignment::LEFT ? 0 : a == TextHAlignment::CENTER ? 1 : 2; }
int vAlignIndex(TextVAlignment a) { return a == TextVAlignment::TOP ? 0 : a == TextVAlignment::CENTER ? 1 : 2; }

}  // namespace

std::unique_ptr<FontFace> FontFace::open(const std::string& path) {
    std::unique_ptr<FontFace> face(new FontFace());
    face->bytes_ = FileUtils::getInstance().getDataFromFile(path);
    if (face->bytes_.empty()) return nullptr;
    auto info = std::make_shared<stbtt_fontinfo>();
    int offset = stbtt_GetFontOffsetForIndex(face->bytes_.data(), 0);
    // stb_truetype keeps a pointer into these bytes rather than a copy, so bytes_ must stay
    // unchanged as long as the info is used.
    if (offset < 0 || !stbtt_InitFont(info.get(), face->bytes_.data(), offset)) return nullptr;
    stbtt_GetFontVMetrics(info.get(), &face->ascent_, &face->descent_, &face->lineGap_);
    face->info_ = info;
    return face;
}

FontFace::~FontFace() = default;

TextPicture renderText(const FontFace& face, const std::string& text, const TextStyle& style, float pixelsPerPoint) {
    SizedFont font(face, toPixels(style.fontSize, pixelsPerPoint));
    int wrap = style.dimensions.width > 0 ? toPixels(style.dimensions.width, pixelsPerPoint) : 0;
    std::vector<std::vector<uint32_t>> lines = breakLines(font, decodeUtf8(text), wrap);
    std::vector<int> widths;
    int textWidth = 0;
    for (const auto& line : lines) {
        widths.push_back(font.width(line));
        textWidth = std::max(textWidth, widths.back());
    }
    // The last line adds its height, not a full skip: three lines with skip 25 and height 23 take
    // 73 pixels.
    int textHeight = text.empty() ? 0 : font.lineSkip * static_cast<int>(lines.size() - 1) + font.height;

    TextPicture picture;
    picture.width = style.dimensions.width > 0 ? wrap : std::max(1, textWidth);
    picture.height = style.dimensions.height > 0 ? toPixels(style.dimensions.height, pixelsPerPoint) : std::max(1, textHeight);
    // Negative when the text is taller than the box: 60 in 40, centred, gives -10, and the
    // overhang is clipped at both ends.
    int top = alignedOffset(picture.height, textHeight, vAlignIndex(style.vAlign));
    int blockLeft = alignedOffset(picture.width, textWidth, hAlignIndex(style.hAlign));
    std::vector<unsigned char> coverage(static_cast<std::size_t>(picture.width * picture.height), 0), glyph;
    for (std::size_t i = 0; i < lines.size() && !text.empty(); ++i) {
        int left = blockLeft + alignedOffset(textWidth, widths[i], hAlignIndex(style.hAlign));
        drawLine(font, lines[i], left, top + font.ascent + static_cast<int>(i) * font.lineSkip, picture, coverage, glyph);
    }
    picture.rgba.resize(coverage.size() * 4);
    // Each pixel gets the text colour, even where coverage is 0, so smoothing between neighbours
    // brings in no other colour at the edges.
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        picture.rgba[4 * i] = style.color.r;
        picture.rgba[4 * i + 1] = style.color.g;
        picture.rgba[4 * i + 2] = style.color.b;
        picture.rgba[4 * i + 3] = coverage[i];
    }
    return picture;
}

}  // namespace fz::web
