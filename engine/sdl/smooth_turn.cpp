#include "fz/smooth_turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fz::sdl {

namespace {

constexpr std::size_t kCopiesKept = 32;
constexpr std::uint64_t kChannels = 0x00FF00FF00FF00FFull;

// ARGB as four 16-bit lanes, premultiplied by its alpha: sums of four such
// words weighted to 256 in all stay inside their lanes. The lanes go alpha,
// green, red, blue from the top, so that an opaque result folds back into
// ARGB with two masks and one shift.
std::uint64_t premultipliedLanes(Uint32 argb) {
    const std::uint64_t a = argb >> 24;
    if (a == 0) return 0;
    auto times = [a](Uint32 channel) -> std::uint64_t { return (channel * a + 127) / 255; };
    return a << 48 | times((argb >> 8) & 0xFF) << 32 | times((argb >> 16) & 0xFF) << 16 | times(argb & 0xFF);
}

// A premultiplied channel back to straight alpha, rounded, for every alpha
// and channel: a look-up instead of three divisions per edge pixel.
class Unpremultiply {
public:
    Unpremultiply() {
        for (Uint32 a = 1; a < 256; ++a)
            for (Uint32 channel = 0; channel < 256; ++channel)
                table_[a][channel] = static_cast<Uint8>(std::min<Uint32>(255, (channel * 255 + a / 2) / a));
    }
    const Uint8* forAlpha(Uint32 a) const { return table_[a]; }

private:
    Uint8 table_[256][256] = {};
};

// Back to straight alpha, as SDL's blending takes it. Inlined: it runs for
// every pixel of a turned copy.
[[gnu::always_inline]] inline Uint32 straightArgb(std::uint64_t lanes, const Unpremultiply& unpremultiply) {
    const Uint32 a = static_cast<Uint32>(lanes >> 48);
    if (a == 255) return static_cast<Uint32>((lanes & 0x00FF00FFu) | ((lanes >> 24) & 0xFF00FF00u));
    if (a == 0) return 0;
    const Uint8* undo = unpremultiply.forAlpha(a);
    const Uint32 r = undo[(lanes >> 16) & 0xFF], g = undo[(lanes >> 32) & 0xFF], b = undo[lanes & 0xFF];
    return a << 24 | r << 16 | g << 8 | b;
}

// The four texels around (u, v) (16.16 fixed point, counted in the framed
// texels), each weighted by how near it lies, in lanes as premultipliedLanes
// gives them. The weights of a sample make 256, so no lane spills over.
std::uint64_t blendOne(const std::uint64_t* texels, std::ptrdiff_t stride, std::int32_t u, std::int32_t v) {
    const std::uint64_t fx = static_cast<std::uint32_t>(u >> 8) & 0xFF, fy = static_cast<std::uint32_t>(v >> 8) & 0xFF;
    const std::uint64_t* at = texels + (v >> 16) * stride + (u >> 16);
    const std::uint64_t both = fx * fy >> 8;
    const std::uint64_t sum = at[0] * (256 - fx - fy + both) + at[1] * (fx - both) + at[stride] * (fy - both) +
                              at[stride + 1] * both + 0x0080008000800080ull;
    return sum >> 8 & kChannels;
}

// Two neighbouring samples at once: the same sums as blendOne, each lane in
// a 16-bit lane of one vector, so a pixel's weights are worked out once for
// its four channels and two pixels share each multiplication. The
// compilers' portable vector types, so amd64 and arm64 build it alike.
using PairLanes = std::uint16_t __attribute__((vector_size(16)));
using PairWords = std::uint64_t __attribute__((vector_size(16)));

// Two opaque samples as ARGB, as straightArgb gives them: the lanes go
// blue, red, green, alpha from the bottom, the bytes of ARGB in memory blue,
// green, red, alpha.
void storeOpaque(PairLanes blended, Uint32* to) {
    using PairBytes = std::uint8_t __attribute__((vector_size(8)));
    const PairBytes bytes = __builtin_convertvector(__builtin_shufflevector(blended, blended, 0, 2, 1, 3, 4, 6, 5, 7), PairBytes);
    std::memcpy(to, &bytes, sizeof bytes);
}

struct Sampler {
    const std::uint64_t* texels;
    int stride;
    std::int32_t stepU, stepV;
    const Unpremultiply& unpremultiply;

    // Fills row[x] for x from `from` on in pairs while a pair fits before
    // `to`, stepping u and v on; returns the first x not filled.
    int pairs(Uint32* row, int from, int to, std::int32_t& u, std::int32_t& v) const {
        // Only the low 16 bits of u and v give the weights; they step on
        // alike in 16-bit lanes, the first pixel's four lanes then the second's.
        const auto low = [](std::int32_t at, std::int32_t step) {
            const std::uint16_t first = static_cast<std::uint16_t>(at), second = static_cast<std::uint16_t>(at + step);
            return PairLanes{first, first, first, first, second, second, second, second};
        };
        PairLanes lowU = low(u, stepU), lowV = low(v, stepV);
        const std::uint16_t twoStepsU = static_cast<std::uint16_t>(2 * stepU), twoStepsV = static_cast<std::uint16_t>(2 * stepV);
        int x = from;
        for (; x < to; x += 2) {
            // In int: a piece's texels are counted in int, and the sum
            // costs one widening instead of two.
            const std::uint64_t* first = texels + ((v >> 16) * stride + (u >> 16));
            u += stepU, v += stepV;
            const std::uint64_t* second = texels + ((v >> 16) * stride + (u >> 16));
            u += stepU, v += stepV;
            const PairLanes fx = lowU >> 8, fy = lowV >> 8, both = fx * fy >> 8;
            const PairLanes sum =
                reinterpret_cast<PairLanes>(PairWords{first[0], second[0]}) * (256 - fx - fy + both) +
                reinterpret_cast<PairLanes>(PairWords{first[1], second[1]}) * (fx - both) +
                reinterpret_cast<PairLanes>(PairWords{first[stride], second[stride]}) * (fy - both) +
                reinterpret_cast<PairLanes>(PairWords{first[stride + 1], second[stride + 1]}) * both + 0x80;
            const PairLanes blended = sum >> 8;
            if ((blended[3] & blended[7]) == 255) {
                storeOpaque(blended, row + x);
            } else {
                const PairWords words = reinterpret_cast<PairWords>(blended);
                row[x] = straightArgb(words[0], unpremultiply);
                row[x + 1] = straightArgb(words[1], unpremultiply);
            }
            lowU += twoStepsU, lowV += twoStepsV;
        }
        return x;
    }
};

// The size of the upright box around a w x h piece turned by `degrees`,
// with room for the centre's place within its pixel.
void turnedBox(int w, int h, double degrees, int& width, int& height) {
    const double radians = degrees * M_PI / 180.0, c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    width = static_cast<int>(std::ceil(w * c + h * s)) + 3;
    height = static_cast<int>(std::ceil(w * s + h * c)) + 3;
}

// The x (whole pixels from `first`) for which `at + x * step` lies in
// [low, high), narrowed into [first, last].
void narrow(double at, double step, double low, double high, int& first, int& last) {
    if (std::fabs(step) < 1e-9) {
        if (at < low || at >= high) first = last + 1;
        return;
    }
    double from = (low - at) / step, to = (high - at) / step;
    if (from > to) std::swap(from, to);
    first = std::max(first, static_cast<int>(std::ceil(from)) - 1);
    last = std::min(last, static_cast<int>(std::floor(to)) + 1);
}

}  // namespace

bool TurnedCopies::takePiece(const SDL_Texture* from, const SDL_Surface* pixels, const SDL_Rect& piece) {
    if (pieceFrom_ == from && SDL_RectEquals(&piece_, &piece) && !texels_.empty()) return true;
    if (!pixels || pixels->format->format != SDL_PIXELFORMAT_ARGB8888 || piece.x < 0 || piece.y < 0 ||
        piece.w <= 0 || piece.h <= 0 || piece.x + piece.w > pixels->w || piece.y + piece.h > pixels->h)
        return false;
    stride_ = piece.w + 2;
    int left = piece.w + 1, top = piece.h + 1, right = 0, bottom = 0;
    texels_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(piece.h + 2), 0);
    for (int y = 0; y < piece.h; ++y) {
        auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                   static_cast<std::ptrdiff_t>(piece.y + y) * pixels->pitch) +
                   piece.x;
        std::uint64_t* out = &texels_[static_cast<std::size_t>(y + 1) * stride_ + 1];
        for (int x = 0; x < piece.w; ++x) {
            out[x] = premultipliedLanes(row[x]);
            if (out[x] == 0) continue;
            left = std::min(left, x + 1), right = std::max(right, x + 1);
            top = std::min(top, y + 1), bottom = std::max(bottom, y + 1);
        }
    }
    shown_ = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    findInkedRuns(piece.h + 2);
    pieceFrom_ = from;
    piece_ = piece;
    return true;
}

void TurnedCopies::findInkedRuns(int rows) {
    std::vector<Run> own(static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const std::uint64_t* row = &texels_[static_cast<std::size_t>(y) * stride_];
        Run& run = own[static_cast<std::size_t>(y)];
        run.first = 0, run.last = stride_ - 1;
        while (run.first < stride_ && row[run.first] == 0) ++run.first;
        while (run.last >= run.first && row[run.last] == 0) --run.last;
    }
    inkedRuns_.assign(static_cast<std::size_t>(rows), Run());
    for (int y = 0; y + 1 < rows; ++y) {
        const Run& upper = own[static_cast<std::size_t>(y)];
        const Run& lower = own[static_cast<std::size_t>(y + 1)];
        const bool upperInked = upper.first <= upper.last, lowerInked = lower.first <= lower.last;
        Run& both = inkedRuns_[static_cast<std::size_t>(y)];
        if (upperInked && lowerInked) both = Run{std::min(upper.first, lower.first), std::max(upper.last, lower.last)};
        else if (upperInked || lowerInked) both = upperInked ? upper : lower;
    }
}

// Each pixel of the box whose centre falls inside the turned piece (the
// pixels a nearest-texel turn would cover, so what a frame repaints still
// holds all of it) blends the four texels around where it comes from.
// Only the part of the box that rows reaching the shown texels span is
// worked out and kept (`inked`): the rest is transparent, and drawing it
// would change nothing. A piece's transparent margins (a cannon turning
// about the middle of a picture it fills the top of) cost nothing then.
bool TurnedCopies::draw(Copy& copy, double degrees) {
    const double radians = degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    const double centreX = copy.width / 2.0 + copy.offsetX / 8.0, centreY = copy.height / 2.0 + copy.offsetY / 8.0;
    const int w = piece_.w, h = piece_.h;
    // Samples wholly among transparent texels are transparent: only the
    // span of each row that reaches the shown texels is worked out.
    const double lowU = std::max(0.5, shown_.x - 1.0), highU = std::min(w + 0.5, shown_.x + shown_.w + 0.0);
    const double lowV = std::max(0.5, shown_.y - 1.0), highV = std::min(h + 0.5, shown_.y + shown_.h + 0.0);
    spans_.resize(static_cast<std::size_t>(copy.height));
    int left = copy.width, right = -1, top = copy.height, bottom = -1;
    for (int y = 0; y < copy.height; ++y) {
        const double dx = 0.5 - centreX, dy = y + 0.5 - centreY;
        Span& span = spans_[static_cast<std::size_t>(y)];
        span.atU = dx * c + dy * s + w / 2.0 + 0.5, span.atV = -dx * s + dy * c + h / 2.0 + 0.5;
        span.first = 0, span.last = copy.width - 1;
        narrow(span.atU, c, lowU, highU, span.first, span.last);
        narrow(span.atV, -s, lowV, highV, span.first, span.last);
        if (span.first > span.last) continue;
        left = std::min(left, span.first), right = std::max(right, span.last);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (right < left) left = right = top = bottom = 0;  // nothing shows: one transparent pixel
    copy.inked = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy.texture, &copy.inked, &locked, &pitch) != 0) return false;
    constexpr double kOne = 65536.0;
    // Inside: half a texel either side of the first and last texel centres,
    // counted in the framed texels (one to the left and above).
    const std::int32_t lowest = 32768, rightmost = static_cast<std::int32_t>((w + 0.5) * kOne),
                       bottommost = static_cast<std::int32_t>((h + 0.5) * kOne);
    const std::int32_t stepU = static_cast<std::int32_t>(std::lround(c * kOne)),
                       stepV = static_cast<std::int32_t>(std::lround(-s * kOne));
    const std::uint64_t* texels = texels_.data();
    const std::ptrdiff_t stride = stride_;
    static const Unpremultiply unpremultiply;
    for (int y = top; y <= bottom; ++y) {
        // Counted from the inked part's left edge.
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(locked) + static_cast<std::ptrdiff_t>(y - top) * pitch) - left;
        const Span& span = spans_[static_cast<std::size_t>(y)];
        const int first = std::max(span.first, left), last = std::min(span.last, right);
        if (first > last) {
            std::fill(row + left, row + right + 1, 0u);
            continue;
        }
        std::fill(row + left, row + first, 0u);
        std::fill(row + last + 1, row + right + 1, 0u);
        std::int32_t u = static_cast<std::int32_t>(std::lround((span.atU + first * c) * kOne));
        std::int32_t v = static_cast<std::int32_t>(std::lround((span.atV - first * s) * kOne));
        // u and v move one way along a row, so the samples inside the piece
        // are one run: the row's ends outside it are found once, not per pixel.
        // So are the ends whose four texels are all transparent (the samples
        // come out transparent either way; u and v step on as they would).
        auto outside = [&](std::int32_t atU, std::int32_t atV) {
            if (atU < lowest || atV < lowest || atU >= rightmost || atV >= bottommost) return true;
            const Run& run = inkedRuns_[static_cast<std::size_t>(atV >> 16)];
            const int column = atU >> 16;
            return column + 1 < run.first || column > run.last;
        };
        int from = first, to = last;
        for (; from <= to && outside(u, v); ++from, u += stepU, v += stepV) row[from] = 0;
        const std::int64_t lastU = u + std::int64_t(to - from) * stepU, lastV = v + std::int64_t(to - from) * stepV;
        for (std::int64_t atU = lastU, atV = lastV; to >= from && outside(std::int32_t(atU), std::int32_t(atV));
             --to, atU -= stepU, atV -= stepV)
            row[to] = 0;
        int x = from;
        if (x < to) {
            const Sampler sampler{texels, stride_, stepU, stepV, unpremultiply};
            x = sampler.pairs(row, x, to, u, v);
        }
        if (x == to) row[x] = straightArgb(blendOne(texels, stride, u, v), unpremultiply);
    }
    SDL_UnlockTexture(copy.texture);
    return true;
}

SDL_Texture* TurnedCopies::turned(SDL_Renderer* renderer, const SDL_Texture* from, const SDL_Surface* pixels,
                                  const SDL_Rect& piece, double degrees, float centreX, float centreY,
                                  SDL_Rect& source, SDL_Rect& target) {
    if (renderer != renderer_) forget(nullptr);
    renderer_ = renderer;
    const int quarterDegrees = static_cast<int>(std::lround(degrees * 4.0));
    const double angle = quarterDegrees / 4.0;
    int width = 0, height = 0;
    turnedBox(piece.w, piece.h, angle, width, height);
    // The box on whole pixels; the centre's place within its pixel to an eighth.
    auto place = [](float centre, int size, int& at, int& eighths) {
        const double corner = centre - size / 2.0;
        at = static_cast<int>(std::floor(corner));
        eighths = static_cast<int>(std::lround((corner - at) * 8.0));
        if (eighths == 8) ++at, eighths = 0;
    };
    int offsetX = 0, offsetY = 0;
    place(centreX, width, target.x, offsetX);
    place(centreY, height, target.y, offsetY);
    target.w = width, target.h = height;
    source = SDL_Rect{0, 0, width, height};

    auto same = [&](const Copy& copy) {
        return copy.from == from && SDL_RectEquals(&copy.piece, &piece) && copy.quarterDegrees == quarterDegrees &&
               copy.offsetX == offsetX && copy.offsetY == offsetY;
    };
    // Only the inked part of the box is drawn.
    auto inkedPart = [&](const Copy& copy) {
        source = copy.inked;
        target = SDL_Rect{target.x + copy.inked.x, target.y + copy.inked.y, copy.inked.w, copy.inked.h};
        return copy.texture;
    };
    auto kept = std::find_if(copies_.begin(), copies_.end(), same);
    if (kept != copies_.end()) {
        std::rotate(kept, kept + 1, copies_.end());
        return inkedPart(copies_.back());
    }
    if (!takePiece(from, pixels, piece)) return nullptr;
    Copy copy;
    if (copies_.size() >= kCopiesKept) {
        // The oldest copy whose picture is large enough is taken over, else
        // the oldest: a sweep widens the box a pixel or two at a time, and
        // each copy would otherwise be made anew for every step of it.
        auto fits = [&](const Copy& kept) { return kept.capacityWidth >= width && kept.capacityHeight >= height; };
        auto taken = std::find_if(copies_.begin(), copies_.end(), fits);
        if (taken == copies_.end()) taken = copies_.begin();
        copy = *taken;
        copies_.erase(taken);
    }
    if (copy.capacityWidth < width || copy.capacityHeight < height) {
        if (copy.texture) SDL_DestroyTexture(copy.texture);
        auto roomFor = [](int size, int capacity) { return (std::max(size, capacity) + 15) / 16 * 16; };
        copy.capacityWidth = roomFor(width, copy.capacityWidth), copy.capacityHeight = roomFor(height, copy.capacityHeight);
        copy.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         copy.capacityWidth, copy.capacityHeight);
        if (!copy.texture) return nullptr;
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
    }
    copy.from = from, copy.piece = piece, copy.quarterDegrees = quarterDegrees;
    copy.offsetX = offsetX, copy.offsetY = offsetY, copy.width = width, copy.height = height;
    if (!draw(copy, angle)) {
        SDL_DestroyTexture(copy.texture);
        return nullptr;
    }
    copies_.push_back(copy);
    return inkedPart(copy);
}

void TurnedCopies::forget(const SDL_Texture* from) {
    auto madeFrom = [from](const Copy& copy) { return !from || copy.from == from; };
    for (const Copy& copy : copies_)
        if (madeFrom(copy) && renderer_) SDL_DestroyTexture(copy.texture);
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(), madeFrom), copies_.end());
    if (!from || pieceFrom_ == from) {
        pieceFrom_ = nullptr;
        texels_.clear();
    }
}

}  // namespace fz::sdl
