// Stand-ins for the pop-ups the play scene already calls. The pause menu and
// the tips come later; until then the pause button and the tip levels open
// nothing.
#include "props/pop_manager.h"

#include "globals.h"
#include "play/play_layer.h"

void PopManager::pauseGame() {}

void PopManager::showTip(int) {}

void PopManager::showPopShopping(Prop*) {}

// Until shots can be bought, running out of them ends the level as if the
// pop-up had been closed without buying.
void PopManager::showAddBubble(Prop*) {
    if (playLayer) playLayer->showGameOver(GAME_FAILED);
}
