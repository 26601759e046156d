// The sign at the top edge of the play area for candies scrolled out of
// sight above it: a badge with how many there are, over the stretch of the
// board that holds them, and a small arrow over each column that has one.
#pragma once

#include <vector>

#include "fz/node.h"

namespace fz {
class Label;
class Sprite;
}  // namespace fz

class HiddenCandyMarker : public fz::Node {
public:
    // `topEdgeY` is the screen y of the play area's top edge (the header's
    // lower side); the marker hangs just below it.
    static HiddenCandyMarker* create(float topEdgeY);

    // The screen x of every hidden candy; none hides the marker. Changes
    // nothing on screen when the same candies are shown again.
    void show(const std::vector<float>& candyXs);
    // The number the badge shows; 0 while the marker is hidden.
    int shownCount() const { return shownCount_; }

protected:
    HiddenCandyMarker() = default;
    bool initWithEdge(float topEdgeY);

private:
    void placeArrows(const std::vector<float>& candyXs);

    fz::Sprite* badge_ = nullptr;
    fz::Label* countLabel_ = nullptr;
    std::vector<fz::Sprite*> arrows_;
    std::vector<float> shownXs_;
    int shownCount_ = 0;
};
