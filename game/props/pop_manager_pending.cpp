// Stand-ins for the pop-ups the play scene already calls. The pause menu and
// the tips come later; until then the pause button and the tip levels open
// nothing.
#include "props/pop_manager.h"

void PopManager::pauseGame() {}

void PopManager::showTip(int) {}
