// Finds the level the play scene plays: the editor's last save of it
// (<writable>/N.b), else the player's override in the writable directory's
// levelsout/, when it can be played, else the packaged file. A damaged override is kept aside as N.b.damaged so it is read (and
// reported) once, not at every play.
#pragma once

#include "play/level_text.h"

struct LevelToPlay {
    // False when neither file can be played; `level` is then empty.
    bool playable = false;
    LevelDescription level;
};

// Logs one line for a damaged override and one when nothing can be played;
// the repairs of the level read are left to the caller.
LevelToPlay loadLevelToPlay(int levelIndex);
