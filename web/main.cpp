// The browser host program: what app/main.cpp is on the desktop. The page
// turns its address's query (?input=FILE, ?seed=N, ?level=N, ?steps=N) into
// the desktop's arguments, so a script recorded there replays here.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fz/log.h"
#include "fz/random.h"
#include "fz/web_host.h"
#include "play/level_result.h"
#include "shell/launch_options.h"

extern "C" void fizzlepop_start(void* nativeEnvironment);

namespace {

// "--steps N" is the page's own: steps per animation frame of a replay.
int takeSteps(std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--steps") continue;
        int steps = std::atoi(args[i + 1].c_str());
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return steps > 0 && steps <= 64 ? steps : 1;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fz::web::WebHostOptions options;
    options.stepsPerFrame = takeSteps(args);
    std::string error;
    if (fz::sdl::parseHostOptions(args, options.host, error) != fz::sdl::ParseOutcome::RUN ||
        !fz::sdl::applyScriptHeader(options.host, error)) {
        fz::log("web: %s", error.empty() ? "bad page arguments" : error.c_str());
        return 2;
    }
    constexpr int kLevelCount = 192;
    if (options.host.level > 0 && options.host.level <= kLevelCount) launchOptions().playLevel = options.host.level - 1;
    const unsigned seed = options.host.seed;
    auto start = [seed] {
        fz::Random::seed(seed);
        fizzlepop_start(nullptr);
    };
    // The line a scripted desktop run prints on standard output; here it
    // goes to the browser's console.
    auto report = [] {
        std::printf("%s\n", describeLevelResult(lastLevelResult()).c_str());
        std::fflush(stdout);
    };
    if (!fz::web::startWebHost(options, start, report)) return 1;
    return 0;
}
