/*
 * Fixed tables that turn a bubble or prop kind into a picture name. Position is the sole link
 * between the two, so a new kind needs its entry at the matching index in each table it indexes.
 * Too many entries fail to compile, but too few leave null pointers at the end.
 */
#include "board/bubble_pictures.h"

// The stone stages are not adjacent: they sit at 10, 17 and 18.
const char* const bubbleImageNames[kBubbleTypeCount] = {
    "bubble/bb_0.png",           "bubble/bb_1.png",        "bubble/bb_2.png",       "bubble/bb_3.png",
    "bubble/bb_4.png",           "bubble/bb_5.png",        "bubble/bb_6.png",       "bubble/bb_7.png",
    "bubble/bb_transparent.png", "bubble/bb_rubber.png",   "bubble/bb_stone_1.png", "bubble/bb_lighting.png",
    "bubble/bb_leaf.png",        "bubble/bb_super.png",    "bubble/bb_bomb.png",    "bubble/bb_fire.png",
    "bubble/bb_colorful.png",    "bubble/bb_stone_2.png",  "bubble/bb_stone_3.png", "bubble/bb_candy.png",
};

// Runs parallel to bubbleImageNames, with bl_ in place of bb_.
const char* const bubbleParticleImageNames[kBubbleTypeCount] = {
    "bubble/bl_0.png",           "bubble/bl_1.png",        "bubble/bl_2.png",       "bubble/bl_3.png",
    "bubble/bl_4.png",           "bubble/bl_5.png",        "bubble/bl_6.png",       "bubble/bl_7.png",
    "bubble/bl_transparent.png", "bubble/bl_rubber.png",   "bubble/bl_stone_1.png", "bubble/bl_lighting.png",
    "bubble/bl_leaf.png",        "bubble/bl_super.png",    "bubble/bl_bomb.png",    "bubble/bl_fire.png",
    "bubble/bl_colorful.png",    "bubble/bl_stone_2.png",  "bubble/bl_stone_3.png", "bubble/bl_candy.png",
};

// Indices 1 to 7 have their own candy; 0 and 8 to 19 share the plain one.
const char* const candyImageNames[kBubbleTypeCount] = {
    "bubble/bb_candy.png", "bubble/candy_1.png",  "bubble/candy_2.png",  "bubble/candy_3.png",
    "bubble/candy_4.png",  "bubble/candy_5.png",  "bubble/candy_6.png",  "bubble/candy_7.png",
    "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png",
    "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png",
    "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png", "bubble/bb_candy.png",
};

// Indices 0, 8, 9 and 10 share one icon.
const char* const propImageNames[kPropTypeCount] = {
    "bubble/bb_0.png",        "bubble/bb_1.png",    "bubble/bb_colorful.png", "bubble/shield.png",
    "bubble/bb_bomb.png",     "bubble/bb_lighting.png", "bubble/bb_fire.png", "bubble/bb_super.png",
    "bubble/bb_0.png",        "bubble/bb_0.png",    "bubble/bb_0.png",
};
