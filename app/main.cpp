// The desktop host: plays the part of the phone's host activity. It loads
// nothing dynamically (the game is linked in), calls the game's start call
// and lets the engine drive the application object on an SDL window.
#include <cstdio>
#include <string>
#include <vector>

#include "fz/sdl_host.h"
#include "shell/launch_options.h"

// The game's exported entry point. Its argument is the host's native
// environment on a phone; the desktop has none.
extern "C" void fizzlepop_start(void* nativeEnvironment);

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fz::sdl::HostOptions options;
    std::string error;
    switch (fz::sdl::parseHostOptions(args, options, error)) {
        case fz::sdl::ParseOutcome::HELP:
            std::fputs(fz::sdl::hostUsage("fizzlepop").c_str(), stdout);
            return fz::sdl::kExitOk;
        case fz::sdl::ParseOutcome::BAD:
            std::fprintf(stderr, "fizzlepop: %s (see fizzlepop --help)\n", error.c_str());
            return fz::sdl::kExitUsage;
        case fz::sdl::ParseOutcome::RUN: break;
    }
    // The game has four seasons of 48 levels.
    constexpr int kLevelCount = 192;
    if (options.level > kLevelCount) {
        std::fprintf(stderr, "fizzlepop: --level takes 1 to %d, not %d\n", kLevelCount, options.level);
        return fz::sdl::kExitUsage;
    }
    if (options.level > 0) launchOptions().playLevel = options.level - 1;
    launchOptions().editor = options.editor;
    return fz::sdl::runHost(options, [] { fizzlepop_start(nullptr); });
}
