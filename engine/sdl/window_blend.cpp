#include "fz/window_blend.h"

#include <cstdint>
#include <cstring>

namespace fz::sdl {

Uint32 blendedPixel(Uint32 from, Uint32 onto) {
    const Uint32 alpha = from >> 24;
    if (alpha == 0) return onto;
    if (alpha == 255) return from;
    Uint32 blended = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The alpha byte itself is weighed by 255, not by itself.
        const Uint32 weight = shift == 24 ? 255 : alpha;
        const Uint32 own = from >> shift & 0xFF, under = onto >> shift & 0xFF;
        blended |= ((own * weight >> 8) + (under * (255 - alpha) >> 8)) << shift;
    }
    return blended;
}

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Two pixels in the compilers' portable vector types (amd64, arm64 and
// wasm build them alike): each byte of a pixel in a 16-bit lane, the alpha
// byte last, as a little-endian word lays ARGB out.
using PixelPair = std::uint32_t __attribute__((vector_size(8)));
using PairBytes = std::uint8_t __attribute__((vector_size(8)));
using PairLanes = std::uint16_t __attribute__((vector_size(16)));

PixelPair blendPair(PixelPair from, PixelPair onto) {
    const PairLanes own = __builtin_convertvector(reinterpret_cast<PairBytes>(from), PairLanes);
    const PairLanes under = __builtin_convertvector(reinterpret_cast<PairBytes>(onto), PairLanes);
    const PairLanes alpha = __builtin_shufflevector(own, own, 3, 3, 3, 3, 7, 7, 7, 7);
    const PairLanes weight = alpha | PairLanes{0, 0, 0, 255, 0, 0, 0, 255};
    const PairLanes sum = (own * weight >> 8) + (under * (255 - alpha) >> 8);  // at most 255: no lane spills
    const PixelPair mixed = reinterpret_cast<PixelPair>(__builtin_convertvector(sum, PairBytes));
    const PixelPair opaque = reinterpret_cast<PixelPair>((from >> 24) == 255);
    const PixelPair clear = reinterpret_cast<PixelPair>((from >> 24) == 0);
    return (mixed & ~(opaque | clear)) | (from & opaque) | (onto & clear);
}

void blendFour(const Uint32* from, Uint32* onto) {
    PixelPair own[2], under[2];
    std::memcpy(own, from, sizeof own);
    std::memcpy(under, onto, sizeof under);
    const PixelPair blended[2] = {blendPair(own[0], under[0]), blendPair(own[1], under[1])};
    std::memcpy(onto, blended, sizeof blended);
}
#else
void blendFour(const Uint32* from, Uint32* onto) {
    for (int i = 0; i < 4; ++i) onto[i] = blendedPixel(from[i], onto[i]);
}
#endif

}  // namespace

void blendRow(const Uint32* from, Uint32* onto, int count) {
    int x = 0;
    // Pictures are mostly runs of wholly clear or wholly opaque pixels
    // (margins, a cannon's barrel): four at a time are tested and skipped
    // or copied.
    for (; x + 4 <= count; x += 4) {
        const Uint32 all = from[x] & from[x + 1] & from[x + 2] & from[x + 3];
        const Uint32 any = from[x] | from[x + 1] | from[x + 2] | from[x + 3];
        if ((any >> 24) == 0) continue;
        if ((all >> 24) == 255) {
            std::memcpy(onto + x, from + x, 4 * sizeof(Uint32));
            continue;
        }
        blendFour(from + x, onto + x);
    }
    for (; x < count; ++x) onto[x] = blendedPixel(from[x], onto[x]);
}

}  // namespace fz::sdl
