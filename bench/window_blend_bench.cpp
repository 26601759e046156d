// Blending a picture onto the window's pixels: SDL's own blitter beside
// fz::sdl::blendRow, which gives the same pixels. The picture is the kind
// an aiming frame blends most: a round sprite with clear corners, an
// opaque middle and soft edges, drawn over a background, a window's width
// of them in a row.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "fz/window_blend.h"

namespace {

constexpr int kSide = 61;

SDL_Surface* roundSprites(int count) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide * count, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSide; ++y) {
        auto row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSide * count; ++x) {
            const double dx = x % kSide - kSide / 2.0 + 0.5, dy = y - kSide / 2.0 + 0.5;
            const double edge = kSide / 2.0 - std::sqrt(dx * dx + dy * dy);  // pixels inside the rim
            const Uint32 alpha = edge <= 0 ? 0 : edge >= 2 ? 255 : static_cast<Uint32>(edge * 127);
            row[x] = alpha << 24 | Uint32(40 + x % 200) << 16 | Uint32(90 + y) << 8 | 200;
        }
    }
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    return surface;
}

struct Canvas {
    SDL_Surface* picture;
    SDL_Surface* window;
    explicit Canvas(int count)
        : picture(roundSprites(count)),
          window(SDL_CreateRGBSurfaceWithFormat(0, kSide * count, kSide, 32, SDL_PIXELFORMAT_RGB888)) {
        SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 120, 180, 230));
    }
    ~Canvas() {
        SDL_FreeSurface(picture);
        SDL_FreeSurface(window);
    }
};

void BM_BlendSdl(benchmark::State& state) {
    Canvas canvas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SDL_BlitSurface(canvas.picture, nullptr, canvas.window, nullptr);
        benchmark::DoNotOptimize(canvas.window->pixels);
    }
    state.SetItemsProcessed(state.iterations() * canvas.picture->w * canvas.picture->h);
}

void BM_BlendRow(benchmark::State& state) {
    Canvas canvas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            fz::sdl::blendRow(
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas.picture->pixels) + y * canvas.picture->pitch),
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(canvas.window->pixels) + y * canvas.window->pitch),
                canvas.picture->w);
        benchmark::DoNotOptimize(canvas.window->pixels);
    }
    state.SetItemsProcessed(state.iterations() * canvas.picture->w * canvas.picture->h);
}

}  // namespace

// 1 sprite, and a row of 12 across a 720-pixel window.
BENCHMARK(BM_BlendSdl)->Arg(1)->Arg(12);
BENCHMARK(BM_BlendRow)->Arg(1)->Arg(12);
