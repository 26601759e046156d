// The game's shared globals: plain variables of the one main thread.
#pragma once

#include "fz/types.h"

class PlayLayer;

// The one live play layer, set at the start of its init.
extern PlayLayer* playLayer;

// Sound effects and background music switches (stored by the save store).
extern bool isSound;
extern bool isMusic;

extern fz::Size visibleSize;

// The 0-based level index, its season (also the art set) and its index
// within the season.
extern int current_game_level;
extern int game_first_level;
extern int game_second_level;

// One-level boosters bought in the shop.
extern bool addBubbleNumber;
extern bool showArrow;
extern bool doubleCoins;

// One-time preloads of the season selection and of the play scene.
extern bool hasPreLoad;
extern bool hasPreLoadPlayScence;

// Puts every global above back as the program starts with it: for tools and
// tests that run many games in one process.
void resetGlobalsToStart();

// Every sound effect plays once at pitch 1, pan 0, gain 1, and only while
// sound is on.
void playEffectIfSound(const char* file);
// The button click of every pop-up, menu and scene.
void playClick();
