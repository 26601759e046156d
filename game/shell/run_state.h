// The game's process-wide state, as one thing a new run starts from: the
// shared globals (globals.h), the launch options, the last recorded level
// result, the save store and the digit cache. A program runs the game once
// and never needs this; the bot, the soak test and the test fixtures run many
// games in one process and begin each with RunState::reset().
#pragma once

class RunState {
public:
    RunState() = delete;

    // Everything back as a fresh start of the program finds it; the save
    // store is unloaded, so its next use reads its files again.
    static void reset();
};
