#pragma once
// Turned copies for the software renderer, filtered between texels. SDL's
// own turning copy there samples the nearest texel, which leaves
// stair-steps on every slanted edge. A copy is turned here once per angle
// into a picture of its own and drawn upright, which is a plain blended
// copy; the latest turns are kept, so a cannon held still or swept back and
// forth is mostly copied.
#include <SDL_render.h>
#include <SDL_surface.h>

#include <cstdint>
#include <vector>

namespace fz::sdl {

class TurnedCopies {
public:
    TurnedCopies() = default;
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // `piece` of `pixels` (ARGB, straight alpha; what `from` holds) turned
    // by `degrees` clockwise on screen about its centre, which falls on
    // (centreX, centreY) in window pixels. Fills where the returned texture
    // goes; null when it cannot be made here.
    SDL_Texture* turned(SDL_Renderer* renderer, const SDL_Texture* from, const SDL_Surface* pixels,
                        const SDL_Rect& piece, double degrees, float centreX, float centreY, SDL_Rect& source,
                        SDL_Rect& target);
    // Copies turned from `from` (every one when null), before it goes away.
    void forget(const SDL_Texture* from);

private:
    struct Copy {
        const SDL_Texture* from = nullptr;
        SDL_Rect piece{};
        int quarterDegrees = 0;
        int offsetX = 0, offsetY = 0;  // the centre's place within its pixel, in eighths
        SDL_Texture* texture = nullptr;
        int capacityWidth = 0, capacityHeight = 0;
        int width = 0, height = 0;
        SDL_Rect inked{};  // the part of the box that is not wholly transparent
    };
    bool takePiece(const SDL_Texture* from, const SDL_Surface* pixels, const SDL_Rect& piece);
    bool draw(Copy& copy, double degrees);
    void findInkedRuns(int rows);

    std::vector<Copy> copies_;  // most recently used last
    SDL_Renderer* renderer_ = nullptr;
    // The piece last turned, premultiplied, each channel in 16 bits of a
    // word, framed by one transparent texel.
    const SDL_Texture* pieceFrom_ = nullptr;
    SDL_Rect piece_{};
    int stride_ = 0;
    SDL_Rect shown_{};  // the framed texels that are not transparent
    std::vector<std::uint64_t> texels_;
    // For each framed row, the columns from the first to the last texel
    // that is not transparent in it or the row below (first > last: none).
    struct Run {
        int first = 0, last = -1;
    };
    std::vector<Run> inkedRuns_;
    // Scratch of draw: where each row of a box starts in the piece, and the
    // part of the row worked out.
    struct Span {
        int first = 0, last = -1;
        double atU = 0.0, atV = 0.0;
    };
    std::vector<Span> spans_;
};

}  // namespace fz::sdl
