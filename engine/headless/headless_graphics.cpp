/*
 * Stands in for a GPU: a texture is just a pixel size, read from a picture's header or estimated
 * from text, and no pixels are decoded or drawn. Picture bytes are tried as PNG and then as JPEG,
 * and bytes that fit neither make texture creation fail. Successful creations and destructions
 * move a live count, while presenting a frame only records that it happened and how many quads it
 * had.
 */
#include <algorithm>
#include <cmath>
#include <sstream>

#include "fz/headless.h"
#include "fz/renderer.h"

namespace fz::headless {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

int bigEndian16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

long bigEndian32(const unsigned char* p) {
    return (static_cast<long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool readPngSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    // 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4), so the reads up to byte 23 stay in range.
    if (bytes.size() < 24 || !std::equal(kPngSignature, kPngSignature + 8, bytes.begin())) return false;
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
    long w = bigEndian32(&bytes[16]);
    long h = bigEndian32(&bytes[20]);
    // A value with the top bit set is too large in a 64-bit long and negative in a 32-bit one;
    // both are refused, so the casts to int keep the value.
    if (w <= 0 || h <= 0 || w > 0x7fffffffL || h > 0x7fffffffL) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Other frame types are skipped like ordinary segments, so such a picture ends in false at its
// scan marker.
bool isStartOfFrame(unsigned char marker) { return marker == 0xc0 || marker == 0xc1 || marker == 0xc2; }

// Markers without a length field: TEM, RST0..7 and SOI.
bool isStandalone(unsigned char marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8); }

bool readJpegSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) return false;
    std::size_t pos = 2;
    while (pos + 1 < bytes.size()) {
        if (bytes[pos] != 0xff) return false;
        while (pos < bytes.size() && bytes[pos] == 0xff) ++pos;  // fill bytes
        if (pos >= bytes.size()) return false;
        unsigned char marker = bytes[pos++];
        if (isStandalone(marker)) continue;
        // Compressed data follows the scan marker 0xda and cannot be walked as segments; the frame
        // header has to come before it.
        if (marker == 0xd9 || marker == 0xda || pos + 2 > bytes.size()) return false;
        int length = bigEndian16(&bytes[pos]);
        // The length counts its own two bytes. A first segment with its length at 4 and a value of
        // 16 puts the next marker at 20.
        if (length < 2 || pos + static_cast<std::size_t>(length) > bytes.size()) return false;
        if (isStartOfFrame(marker)) {
            // Length (2), precision (1), height (2) and width (2) make 7 bytes, with height before
            // width.
            if (length < 7) return false;
            height = bigEndian16(&bytes[pos + 3]);
            width = bigEndian16(&bytes[pos + 5]);
            return width > 0 && height > 0;
        }
        pos += static_cast<std::size_t>(length);
    }
    return false;
}

std::size_t codePoints(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

}  // namespace

// Use the sizes only on true: a JPEG with a zero side has already written them when it returns
// false.
bool readPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    return readPngSize(bytes, width, height) || readJpegSize(bytes, width, height);
}

bool HeadlessGraphics::createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) {
    int width = 0, height = 0;
    if (!readPictureSize(bytes, width, height)) return false;
    out = BackendTexture{width, height, nullptr};
    ++liveTextures_;
    return true;
}

// Roughly a proportional font's average advance and line height.
bool HeadlessGraphics::createTextTexture(const std::string& text, const TextStyle& style,
                                         const DisplayLayout& /*layout*/, BackendTexture& out) {
    std::size_t longest = 0, lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        longest = std::max(longest, codePoints(line));
        ++lines;
    }
    // Empty text yields no lines but still gets the height of one.
    lines = std::max<std::size_t>(lines, 1);
    // Each side falls back to the estimate separately. Font size 20 with two lines, the longest of
    // 5 characters, gives 55 by 50.
    float width = style.dimensions.width > 0 ? style.dimensions.width : 0.55f * style.fontSize * longest;
    float height = style.dimensions.height > 0 ? style.dimensions.height : 1.25f * style.fontSize * lines;
    out = BackendTexture{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)), nullptr};
    ++liveTextures_;
    return true;
}

void HeadlessGraphics::destroyTexture(BackendTexture& texture) {
    // The count is unsigned, so going below zero would wrap to a huge number.
    if (liveTextures_ > 0) --liveTextures_;
    texture = BackendTexture();
}

void HeadlessGraphics::present(const Renderer& renderer, const DisplayLayout& /*layout*/,
                               const Color4B& /*clearColor*/) {
    ++framesPresented_;
    lastQuadCount_ = renderer.quadCount();
}

}  // namespace fz::headless
