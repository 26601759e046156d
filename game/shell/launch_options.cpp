/*
 * Holds the single LaunchOptions, built on first use and shared by reference.
 */
#include "shell/launch_options.h"

LaunchOptions& launchOptions() {
    static LaunchOptions options;
    return options;
}
