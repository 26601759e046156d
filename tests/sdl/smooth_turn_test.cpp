// A turned copy works out and draws only the part of its box that the
// picture's visible texels reach. Cutting that part too small would cut the
// picture: a picture whose lower half is transparent (as the cannon's is)
// must draw the same as one whose transparent half holds a single faint
// texel in its far corner, which makes the whole box count. And each pixel
// of a copy is the four texels around it, weighted and rounded just so:
// screenshots stay the same byte for byte, whatever processor draws them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fz/smooth_turn.h"

namespace {

constexpr int kPieceWidth = 40, kPieceHeight = 120, kCanvas = 260;

// Opaque above the middle, with soft left and right edges; transparent below,
// except for an optional faint texel in the bottom right corner.
SDL_Surface* halfBarrel(bool faintCorner) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kPieceWidth, kPieceHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kPieceHeight; ++y) {
        auto row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kPieceWidth; ++x) {
            Uint32 alpha = y < kPieceHeight / 2 ? (x == 0 || x == kPieceWidth - 1 ? 128 : 255) : 0;
            row[x] = alpha << 24 | Uint32(90 + x * 3) << 16 | Uint32(200 - y) << 8 | 60;
        }
    }
    if (faintCorner) {
        auto last = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + (kPieceHeight - 1) * surface->pitch);
        last[kPieceWidth - 1] = 0x01FFFFFFu;
    }
    return surface;
}

// The canvas after the picture is drawn turned onto a plain ground.
std::vector<Uint32> drawTurned(bool faintCorner, double degrees) {
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kCanvas, kCanvas, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 30, 60, 120));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
    SDL_Surface* pixels = halfBarrel(faintCorner);
    SDL_Texture* picture = SDL_CreateTextureFromSurface(renderer, pixels);
    std::vector<Uint32> result;
    {
        fz::sdl::TurnedCopies copies;
        SDL_Rect source, target;
        const SDL_Rect piece{0, 0, kPieceWidth, kPieceHeight};
        SDL_Texture* turned = copies.turned(renderer, picture, pixels, piece, degrees, 130.3f, 129.6f, source, target);
        EXPECT_NE(turned, nullptr);
        if (turned) SDL_RenderCopy(renderer, turned, &source, &target);
        SDL_RenderFlush(renderer);
        for (int y = 0; y < kCanvas; ++y) {
            auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas->pixels) + y * canvas->pitch);
            result.insert(result.end(), row, row + kCanvas);
        }
        copies.forget(nullptr);
    }
    SDL_DestroyTexture(picture);
    SDL_FreeSurface(pixels);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    return result;
}

int largestChannelDifference(Uint32 a, Uint32 b) {
    int largest = 0;
    for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

TEST(TurnedCopies, TransparentMarginsCutNothingThatShows) {
    for (double degrees : {0.0, 17.25, -33.5, 90.0, 135.75, 180.0}) {
        std::vector<Uint32> trimmed = drawTurned(false, degrees), whole = drawTurned(true, degrees);
        ASSERT_EQ(trimmed.size(), whole.size());
        int largest = 0;
        std::size_t changed = 0;
        const Uint32 ground = trimmed.front();
        for (std::size_t i = 0; i < whole.size(); ++i) {
            largest = std::max(largest, largestChannelDifference(trimmed[i], whole[i]));
            changed += trimmed[i] != ground;
        }
        // The faint texel widens where each row's stepping starts, which may
        // round a sample a step or two otherwise; a cut would lose whole pixels.
        EXPECT_LE(largest, 3) << degrees << " degrees";
        EXPECT_GT(changed, std::size_t(kPieceWidth * kPieceHeight / 3)) << degrees << " degrees: the picture shows";
    }
}

// Opaque texels with a few translucent and clear ones among them, so that
// samples come out opaque, translucent and clear.
SDL_Surface* mottled(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y) {
        auto row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const Uint32 alpha = (x + y) % 5 == 0 ? Uint32(x * 53 + y * 29) & 0xFF : 255;
            row[x] = alpha << 24 | Uint32(x * 37 + y * 11) % 256 << 16 | Uint32(x * 7 + y * 61) % 256 << 8 | Uint32(x * y) % 256;
        }
    }
    return surface;
}

// What a sample at (u, v) in texels must come out as: the four texels
// around it premultiplied, weighted by how near each lies in 256ths,
// rounded, and back to straight alpha.
Uint32 expectedSample(const SDL_Surface* pixels, double u, double v) {
    const int column = int(std::floor(u - 0.5)), line = int(std::floor(v - 0.5));
    const int fx = int((u - 0.5 - column) * 256), fy = int((v - 0.5 - line) * 256), both = fx * fy >> 8;
    const int weights[4] = {256 - fx - fy + both, fx - both, fy - both, both};
    int sums[4] = {};  // blue, green, red, alpha
    for (int corner = 0; corner < 4; ++corner) {
        const int x = column + corner % 2, y = line + corner / 2;
        if (x < 0 || y < 0 || x >= pixels->w || y >= pixels->h) continue;
        const Uint32 texel = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch)[x];
        const int alpha = int(texel >> 24);
        for (int channel = 0; channel < 3; ++channel) {
            const int premultiplied = ((int(texel >> (8 * channel)) & 0xFF) * alpha + 127) / 255;
            sums[channel] += weights[corner] * premultiplied;
        }
        sums[3] += weights[corner] * alpha;
    }
    for (int& sum : sums) sum = (sum + 128) >> 8;
    if (sums[3] == 0) return 0;
    Uint32 argb = Uint32(sums[3]) << 24;
    for (int channel = 0; channel < 3; ++channel) {
        const int straight = sums[3] == 255 ? sums[channel] : std::min(255, (sums[channel] * 255 + sums[3] / 2) / sums[3]);
        argb |= Uint32(straight) << (8 * channel);
    }
    return argb;
}

TEST(TurnedCopies, EachPixelBlendsTheFourTexelsAroundItExactly) {
    // Odd rows, so that samples are worked out two at a time and one alone;
    // the centre off whole and half pixels both ways, so the four weights differ.
    constexpr int kWidth = 41, kHeight = 30;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kCanvas, kCanvas, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
    SDL_Surface* pixels = mottled(kWidth, kHeight);
    SDL_Texture* picture = SDL_CreateTextureFromSurface(renderer, pixels);
    fz::sdl::TurnedCopies copies;
    SDL_Rect source, target;
    const float centreX = 130.375f, centreY = 116.625f;
    SDL_Texture* turned = copies.turned(renderer, picture, pixels, SDL_Rect{0, 0, kWidth, kHeight}, 0.0, centreX, centreY,
                                        source, target);
    ASSERT_NE(turned, nullptr);
    SDL_SetTextureBlendMode(turned, SDL_BLENDMODE_NONE);  // the canvas takes the copy's pixels as they are
    SDL_RenderCopy(renderer, turned, &source, &target);
    SDL_RenderFlush(renderer);
    int wrong = 0;
    // Each window pixel whose centre falls between the picture's texel centres.
    const double left = centreX - kWidth / 2.0, top = centreY - kHeight / 2.0;
    for (int y = int(std::ceil(top)); y + 0.5 < top + kHeight - 0.5; ++y)
        for (int x = int(std::ceil(left)); x + 0.5 < left + kWidth - 0.5; ++x) {
            const Uint32 drawn = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas->pixels) + y * canvas->pitch)[x];
            const Uint32 expected = expectedSample(pixels, x + 0.5 - left, y + 0.5 - top);
            if (drawn != expected && ++wrong <= 5) ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << drawn << " not " << expected;
        }
    EXPECT_EQ(wrong, 0);
    copies.forget(nullptr);
    SDL_DestroyTexture(picture);
    SDL_FreeSurface(pixels);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
}

}  // namespace
