/*
 * Keeps one process-wide platform record; installing assigns over it, and readers share it by
 * reference.
 */
#include "fz/platform.h"

namespace fz {

namespace {

Platform& installedPlatform() {
    static Platform platform;
    return platform;
}

}  // namespace

void Platform::install(const Platform& platform) { installedPlatform() = platform; }

Platform& Platform::get() { return installedPlatform(); }

}  // namespace fz
