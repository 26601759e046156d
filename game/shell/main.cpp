// The host's way into the game library.
#include "fz/log.h"
#include "shell/app_delegate.h"

extern "C" __attribute__((visibility("default"))) void fizzlepop_start(void* nativeEnvironment) {
    fz::logTagged("main", "fizzlepop_start: creating the application (host environment %p)", nativeEnvironment);
    // The application base registers the instance with the engine, which keeps it.
    new AppDelegate();
}
