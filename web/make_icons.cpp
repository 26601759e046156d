// Makes the page's icons from the game's own bubble pictures: three bubbles
// on the game's night colour, at the sizes the web app manifest names, and
// a maskable one that keeps its picture inside the middle 80 %.
// Usage: make_icons RES_DIR OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Rows run from the top with no padding, four bytes a pixel, so rgba holds width * height * 4
// bytes and pixel (x, y) starts at (y * width + x) * 4. Every index below relies on this.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool load(const std::string& path, Picture& out) {
    int channels = 0;
    // The final 4 makes the decoder deliver RGBA whatever the file holds; channels only receives
    // the file's own count and is not used.
    unsigned char* pixels = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!pixels) return false;
    out.rgba.assign(pixels, pixels + out.width * out.height * 4);
    stbi_image_free(pixels);
    return true;
}

// Draws `picture` scaled to `size` pixels wide with its centre at (cx, cy).
void place(Picture& canvas, const Picture& picture, int size, int cx, int cy) {
    std::vector<unsigned char> scaled(static_cast<std::size_t>(size * size * 4));
    // Both strides are 0, meaning tightly packed rows. The result is always size by size, so a
    // picture that is not square is stretched.
    stbir_resize_uint8(picture.rgba.data(), picture.width, picture.height, 0, scaled.data(), size, size, 0, 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int tx = cx - size / 2 + x, ty = cy - size / 2 + y;
            // Parts that fall outside the canvas are dropped; without this the write below would
            // leave the buffer.
            if (tx < 0 || ty < 0 || tx >= canvas.width || ty >= canvas.height) continue;
            const unsigned char* from = &scaled[static_cast<std::size_t>((y * size + x) * 4)];
            unsigned char* to = &canvas.rgba[static_cast<std::size_t>((ty * canvas.width + tx) * 4)];
            // Blends by the bubble's alpha: 200 at alpha 128 over 50 gives (200 * 128 + 50 * 127)
            // / 255 = 125. The canvas alpha is left at 255, so the icon stays opaque.
            for (int c = 0; c < 3; ++c) to[c] = static_cast<unsigned char>((from[c] * from[3] + to[c] * (255 - from[3])) / 255);
        }
}

bool makeIcon(const std::vector<Picture>& bubbles, int size, float share, const std::string& path) {
    Picture canvas{size, size, std::vector<unsigned char>(static_cast<std::size_t>(size * size * 4))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The title's night sky: lighter towards the top.
            float t = static_cast<float>(y) / static_cast<float>(size);
            unsigned char* p = &canvas.rgba[static_cast<std::size_t>((y * size + x) * 4)];
            // t runs from 0 in the top row to just under 1 in the bottom one, so the colour goes
            // from (70, 40, 110) to (43, 24, 70).
            p[0] = static_cast<unsigned char>(70 - 27 * t), p[1] = static_cast<unsigned char>(40 - 16 * t);
            p[2] = static_cast<unsigned char>(110 - 40 * t), p[3] = 255;
        }
    const float area = share * static_cast<float>(size);
    const int c = size / 2;
    // Sizes and offsets are fractions of the area, so the group shrinks around the centre as one.
    // At size 512 and share 0.72 the area is 368.64, and at(0.42f) gives 155 pixels.
    auto at = [&](float f) { return static_cast<int>(std::lround(f * area)); };
    place(canvas, bubbles[1], at(0.42f), c - at(0.22f), c - at(0.16f));
    place(canvas, bubbles[2], at(0.42f), c + at(0.22f), c - at(0.16f));
    // Drawn last because it overlaps the upper two and should lie in front.
    place(canvas, bubbles[0], at(0.46f), c, c + at(0.2f));
    return stbi_write_png(path.c_str(), size, size, 4, canvas.rgba.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons RES_DIR OUT_DIR\n");
        return 2;
    }
    const std::string res = argv[1], out = argv[2];
    std::vector<Picture> bubbles(3);
    for (int i = 0; i < 3; ++i) {
        std::string path = res + "/bubble/bb_" + std::to_string(i) + ".png";
        if (!load(path, bubbles[static_cast<std::size_t>(i)])) {
            std::fprintf(stderr, "make_icons: cannot read %s\n", path.c_str());
            return 1;
        }
    }
    // The first failure stops the chain, and icons already written stay in the folder.
    bool good = makeIcon(bubbles, 192, 1.0f, out + "/icon-192.png") && makeIcon(bubbles, 512, 1.0f, out + "/icon-512.png") &&
                makeIcon(bubbles, 512, 0.72f, out + "/icon-maskable-512.png");
    if (!good) std::fprintf(stderr, "make_icons: cannot write the icons into %s\n", out.c_str());
    return good ? 0 : 1;
}
