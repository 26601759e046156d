// The sound and music switches, shared by the title and the pause menu: each
// shows its state on all three pictures of its button and is stored at once.
#pragma once

#include "fz/button.h"

extern const char* const BACKGROUND_MUSIC;

// The click sounds before switching sound off; switching it on stays silent.
void toggleSoundSwitch(fz::Button* button);
// Clicks, then stops the music (keeping it loaded) or starts it looping.
void toggleMusicSwitch(fz::Button* button);
