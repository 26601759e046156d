// Pictures blended straight onto the window's pixels must come out as SDL's
// software renderer blends them there, byte for byte, or screenshots and
// the partial redraw would change. The rows are worked out four pixels at a
// time with shortcuts for clear and opaque runs, so every length, every
// offset and every alpha is checked against the pixel-by-pixel sums.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fz/window_blend.h"

namespace {

// Pixels of every alpha, in runs of clear and of opaque ones as pictures
// have them, with colours that change from pixel to pixel.
std::vector<Uint32> mixedPixels(std::size_t count, std::uint32_t seed) {
    std::vector<Uint32> pixels(count);
    std::uint32_t state = seed;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (std::size_t i = 0; i < count; ++i) {
        const Uint32 colour = next() >> 8 & 0xFFFFFFu;
        Uint32 alpha = i % 256;  // every alpha
        const std::size_t run = i / 7 % 5;
        if (run == 1) alpha = 0;
        if (run == 2) alpha = 255;
        pixels[i] = alpha << 24 | colour;
    }
    return pixels;
}

TEST(WindowBlend, RowsMatchPixelByPixelAtEveryLengthAndOffset) {
    const std::vector<Uint32> from = mixedPixels(600, 7), ground = mixedPixels(600, 11);
    for (int offset = 0; offset < 4; ++offset)
        for (int count = 0; count < 40; ++count) {
            std::vector<Uint32> onto = ground;
            fz::sdl::blendRow(from.data() + offset, onto.data() + offset, count);
            for (int x = 0; x < 600; ++x) {
                const bool inside = x >= offset && x < offset + count;
                const Uint32 expected = inside ? fz::sdl::blendedPixel(from[x], ground[x]) : ground[x];
                ASSERT_EQ(onto[x], expected) << "offset " << offset << " count " << count << " pixel " << x;
            }
        }
    std::vector<Uint32> onto = ground;
    fz::sdl::blendRow(from.data(), onto.data(), 600);
    for (int x = 0; x < 600; ++x) ASSERT_EQ(onto[x], fz::sdl::blendedPixel(from[x], ground[x])) << x;
}

#if defined(__x86_64__)
// Where SDL's blitter for this pair of layouts is the one these sums follow.
TEST(WindowBlend, PixelsMatchSdlsOwnBlend) {
    constexpr int kWidth = 256, kHeight = 64;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(picture && window);
    const std::vector<Uint32> from = mixedPixels(kWidth * kHeight, 3), ground = mixedPixels(kWidth * kHeight, 5);
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(static_cast<Uint8*>(picture->pixels) + y * picture->pitch, &from[y * kWidth], kWidth * 4);
        std::memcpy(static_cast<Uint8*>(window->pixels) + y * window->pitch, &ground[y * kWidth], kWidth * 4);
    }
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(picture, nullptr, window, nullptr), 0);
    for (int y = 0; y < kHeight; ++y) {
        auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(window->pixels) + y * window->pitch);
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            ASSERT_EQ(row[x], fz::sdl::blendedPixel(from[i], ground[i])) << std::hex << from[i] << " over " << ground[i];
        }
    }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(window);
}
#endif

}  // namespace
