// A turned copy works out and draws only the part of its box that the
// picture's visible texels reach. Cutting that part too small would cut the
// picture: a picture whose lower half is transparent (as the cannon's is)
// must draw the same as one whose transparent half holds a single faint
// texel in its far corner, which makes the whole box count.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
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

}  // namespace
