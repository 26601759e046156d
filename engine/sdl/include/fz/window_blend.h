#pragma once
// Blending pictures onto the window's own pixels without going through
// SDL's blitter. The software renderer blends each pixel on its own, with
// a test and a dozen instructions for every one; these do the same sums
// two pixels at a time and skip runs that are wholly transparent or wholly
// opaque, so an upright copy costs a fraction of what SDL spends on it.
#include <SDL_stdinc.h>

namespace fz::sdl {

// One ARGB pixel (straight alpha) blended over a pixel of a four-byte
// layout with its colours where ARGB has them (the X window's), as SDL's
// software renderer blends it there: transparent leaves the window's pixel,
// opaque replaces it, anything between weighs each byte by alpha and its
// complement to 255 and drops each product's low byte.
Uint32 blendedPixel(Uint32 from, Uint32 onto);

// `count` pixels of `from` blended over `onto`, each as blendedPixel.
void blendRow(const Uint32* from, Uint32* onto, int count);

}  // namespace fz::sdl
