// Threads that work ahead for the main thread (decoding pictures and
// sounds) must not hold up its frames.
#pragma once

namespace fz::sdl {

// On the main thread, once a frame: notes the core it runs on.
void noteMainThreadCore();
// On a worker thread, first: keeps it off the core the main thread was last
// seen on, where others are allowed. Sharing one, the main thread waits for
// the core after each short sleep (for the window system's reply, say): the
// system takes it from a busy thread only at its next tick, up to 4 ms on.
void keepOffMainThreadCore();
// Names the calling thread (at most 15 characters), for profilers and debuggers.
void nameThisThread(const char* name);

}  // namespace fz::sdl
