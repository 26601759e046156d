// The floating texts of the play scene: score amounts and the combo banner.
// No state: everything goes onto the current play layer's board node.
#pragma once

#include "fz/types.h"

namespace fz {
class Node;
}

class EffectManager {
public:
    EffectManager() = delete;
    // A bitmap number of `points` that rises and disappears, at a point of
    // the board node's space.
    // One that would come close to a score still floating merges with it:
    // the two show as one text of their sum, where the older one was.
    static void showScoreEffect(fz::Vec2 position, int points);
    // The amount a score text shows; -1 for any other node.
    static int shownPoints(const fz::Node* node);
    static void showComboEffect(fz::Vec2 position);
};
