// How the host asks the launch handler to start somewhere other than the
// title scene (for testing and for level designers).
#pragma once

struct LaunchOptions {
    // >= 0: open the play scene of this 0-based level index directly.
    int playLevel = -1;
    // Open the level editor on the current level.
    bool editor = false;
};

LaunchOptions& launchOptions();
