// The browser host: installs the web backends, launches the application
// object and drives it from requestAnimationFrame in fixed steps of game
// time. The page's script (fz_web.js) mounts the save folder, fetches the
// asset package and hands touches, resizes and visibility changes over.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fz/sdl_host.h"  // the desktop's host options and touch scripts, shared as they are

namespace fz::web {

// Where the page's script mounts what the game reads and writes.
constexpr const char* kResourceRoot = "/";      // holds res/
constexpr const char* kSaveFolder = "/save/";  // on IndexedDB

struct WebHostOptions {
    fz::sdl::HostOptions host;  // input script, seed, level, frames
    // Scripted runs: fixed steps run per animation frame (a replay may run
    // faster than real time; its steps stay the same).
    int stepsPerFrame = 1;
};

// Starts the run and returns; the frame loop keeps the program alive.
// `atEnd` runs when a scripted run reaches its last frame.
bool startWebHost(const WebHostOptions& options, const std::function<void()>& startCall,
                  const std::function<void()>& atEnd);

}  // namespace fz::web
