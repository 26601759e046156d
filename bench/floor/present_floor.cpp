// The floor under the game's frame cost: a window that only presents. At 60
// frames a second it pumps the window's events, fills one moving rectangle
// of the given share of the window with a plain colour and sends just that
// rectangle (and where it was) to the window, as the game sends its
// repainted areas. Run beside the game (bench/frame_cpu.sh): what the game
// costs above this is its own work.
//
//   fizzlepop_present_floor [--size WxH] [--share FRACTION]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

struct Options {
    int width = 360, height = 640;
    double share = 0.064;  // what an aiming frame repaints at 360 x 640
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) != 2) return false;
        } else if (std::strcmp(argv[i], "--share") == 0) {
            options.share = std::atof(argv[i + 1]);
        } else {
            return false;
        }
    }
    return options.width > 0 && options.height > 0 && options.share > 0 && options.share <= 1;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--size WxH] [--share FRACTION]\n", argv[0]);
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game: the window's own pixels
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("present floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 30, 40, 60));
    SDL_UpdateWindowSurface(window);
    // A square-ish box of the share asked for, swept across the window.
    const int side = std::max(1, static_cast<int>(std::sqrt(options.share * options.width * options.height)));
    SDL_Rect box{0, options.height / 2 - side / 2, std::min(side, options.width), std::min(side, options.height)};
    const double step = 1.0 / 60.0;
    double due = now();
    for (long frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return SDL_Quit(), 0;
        SDL_Rect areas[2] = {box, box};
        box.x = static_cast<int>((frame * 3) % std::max(1, options.width - box.w));
        areas[1] = box;
        Uint8 shade = static_cast<Uint8>(frame * 5);
        SDL_FillRect(surface, &areas[0], SDL_MapRGB(surface->format, 30, 40, 60));
        SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, shade, 200, 255 - shade));
        SDL_UpdateWindowSurfaceRects(window, areas, 2);
        due += step;
        double wait = due - now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        else due = now();
    }
}
