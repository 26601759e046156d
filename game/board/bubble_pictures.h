// Picture names, indexed by BUBBLE_TYPE (the two bubble tables) and by
// PROP_TYPE (the prop icons). Constant data, ready before main runs.
#pragma once

constexpr int kBubbleTypeCount = 20;
constexpr int kPropTypeCount = 11;

// What a bubble of each kind looks like on the board (61 x 61 at the origin).
extern const char* const bubbleImageNames[kBubbleTypeCount];
// The particle texture of a bubble's burst; also preloaded by the play scene.
extern const char* const bubbleParticleImageNames[kBubbleTypeCount];
// The candy a bubble of each kind carries: the seven colours have a candy of
// their colour with their motif on it, every other kind the plain candy.
extern const char* const candyImageNames[kBubbleTypeCount];
// The icon drawn on a prop button.
extern const char* const propImageNames[kPropTypeCount];
