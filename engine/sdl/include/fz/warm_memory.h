// SDL's memory, from the C library, except that a big block asked for on
// the main thread may come from a few blocks made and touched beforehand on
// another thread. The software renderer's texture of a big picture is fresh
// memory that SDL clears at once: faulting its pages in (an atlas of 14 MB
// is some 3,400 pages) made that frame three times as long as the rest of
// its work. The picture decoder, knowing the size, warms a block for it.
#pragma once

#include <cstddef>

namespace fz::sdl::warm_memory {

// Hands SDL these allocation functions; the calling thread is the main
// thread (a second call does nothing). Best before the first SDL call; at
// any time they free with the C library as SDL's own do.
void install();
bool isInstalled();
// On any thread: a block a little over `bytes`, every page touched, for
// the next allocation of about that size on the main thread. Nothing for
// small sizes or when not installed. Only a few are kept (blocks SDL freed
// among them); the oldest unused ones are freed here.
void prepare(std::size_t bytes);
// Frees the blocks nobody took.
void dropUnused();

}  // namespace fz::sdl::warm_memory
