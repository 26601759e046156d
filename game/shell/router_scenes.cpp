// What the router's names stand for. Only this file includes the screens it
// routes to; the screens include router.h.
#include "shell/router.h"

#include "editor/edit_layer.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"
#include "props/shopping_scene.h"
#include "shell/level_first_scene.h"
#include "shell/level_second_scene.h"
#include "shell/start_scene.h"

namespace router {

fz::Scene* titleScene() { return StartScene::createScene(); }
// Opens on the page of game_first_level, which keeps its value between visits.
fz::Scene* seasonsScene() { return LevelFirstScene::createScene(); }
// The season is not an argument: LevelSecondScene::init reads game_first_level, so it has to be
// set before the call.
fz::Scene* levelsScene() { return LevelSecondScene::createScene(); }
// The level list sets current_game_level before it calls this.
fz::Scene* shopScene() { return ShoppingScene::createScene(); }
fz::Scene* playScene() { return PlayLayer::createScene(); }
fz::Scene* playSceneWithLevelText(const std::string& levelText) { return PlayLayer::createSceneWithLevelText(levelText); }
fz::Scene* editorScene() { return EditLayer::createScene(); }

// Loads the play scene's atlas and effect sounds, all pieces in one call, where LevelFirstScene
// spreads them over ticks.
void preloadSeasonPictures() { LevelFirstScene::preLoadSource(); }
void prefetchShopPictures() { ShoppingScene::prefetchPictures(); }
void openPauseMenu() { PopManager::pauseGame(); }
void openLevelTip(int level) { PopManager::showTip(level); }
void prefetchLevelTip(int level) { PopManager::prefetchTipPictures(level); }

}  // namespace router
