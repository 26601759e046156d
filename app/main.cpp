// The desktop host: plays the part of the phone's host activity. It loads
// nothing dynamically (the game is linked in), calls the game's start call
// and lets the engine drive the application object on an SDL window.
#include <cstdio>
#include <string>
#include <vector>

#include "fz/random.h"
#include "fz/sdl_host.h"
#include "play/level_result.h"
#include "shell/launch_options.h"

#ifndef FZ_VERSION
#define FZ_VERSION "unknown"
#endif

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
        case fz::sdl::ParseOutcome::VERSION:
            std::printf("fizzlepop %s\n", FZ_VERSION);
            return fz::sdl::kExitOk;
        case fz::sdl::ParseOutcome::BAD:
            std::fprintf(stderr, "fizzlepop: %s (see fizzlepop --help)\n", error.c_str());
            return fz::sdl::kExitUsage;
        case fz::sdl::ParseOutcome::RUN: break;
    }
    // A recorded script says which level and seed it was played from.
    if (!fz::sdl::applyScriptHeader(options, error)) {
        std::fprintf(stderr, "fizzlepop: %s\n", error.c_str());
        return fz::sdl::kExitUsage;
    }
    // The game has four seasons of 48 levels.
    constexpr int kLevelCount = 192;
    if ((options.levelGiven || options.level != 0) && (options.level < 1 || options.level > kLevelCount)) {
        std::fprintf(stderr, "fizzlepop: no level %d (levels are 1 to %d)\n", options.level, kLevelCount);
        return fz::sdl::kExitUsage;
    }
    if (options.level > 0) launchOptions().playLevel = options.level - 1;
    launchOptions().editor = options.editor;
    const unsigned seed = options.seed;
    // Seeded right before the start call, as the bot does, so that the game's
    // draws are the same in both.
    auto start = [seed] {
        fz::Random::seed(seed);
        fizzlepop_start(nullptr);
    };
    // Tells scripts how the last level played went.
    auto report = [scripted = options.isScripted()] {
        if (scripted) std::printf("%s\n", describeLevelResult(lastLevelResult()).c_str());
    };
    return fz::sdl::runHost(options, start, report);
}
