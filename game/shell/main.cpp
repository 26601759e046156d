// The host's way into the game library.
#include "shell/app_delegate.h"

extern "C" __attribute__((visibility("default"))) void fizzlepop_start(void* nativeEnvironment) {
    // A phone's host hands over its environment; nothing here needs it yet.
    (void)nativeEnvironment;
    // The application base registers the instance with the engine, which keeps it.
    new AppDelegate();
}
