/*
 * Defines the shared variables with their start values, a reset that assigns them again, and two
 * helpers that play effects only while the sound switch is on.
 */
#include "globals.h"

#include "fz/audio.h"

PlayLayer* playLayer = nullptr;
bool isSound = true;
bool isMusic = true;
fz::Size visibleSize;
int current_game_level = 0;
int game_first_level = 0;
int game_second_level = 0;
bool addBubbleNumber = false;
bool showArrow = false;
bool doubleCoins = false;
bool hasPreLoad = false;
bool hasPreLoadPlayScence = false;

// Repeats the initializers above, so a new global or a changed start value has to be entered in
// both places.
void resetGlobalsToStart() {
    playLayer = nullptr;
    isSound = true;
    isMusic = true;
    visibleSize = fz::Size();
    current_game_level = 0;
    game_first_level = 0;
    game_second_level = 0;
    addBubbleNumber = false;
    showArrow = false;
    doubleCoins = false;
    hasPreLoad = false;
    hasPreLoadPlayScence = false;
}

void playEffectIfSound(const char* file) {
    if (isSound) fz::AudioEngine::getInstance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playClick() { playEffectIfSound("audio/menu_click.wav"); }
