// The floating texts of the play scene: score amounts and the combo banner.
// No state: everything goes onto the current play layer's board node.
#pragma once

#include "fz/types.h"

class EffectManager {
public:
    EffectManager() = delete;
    // A bitmap number of `points` that rises and disappears, at a point of
    // the board node's space.
    static void showScoreEffect(fz::Vec2 position, int points);
    static void showComboEffect(fz::Vec2 position);
};
