// Which scene the launch handler runs first.
#pragma once

// The title, or what the host's launch options ask for: the play scene of
// one level, or the level editor.
void runRequestedStartScene();
