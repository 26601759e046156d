#include "shell/start_route.h"

#include "fz/director.h"
#include "fz/texture.h"
#include "editor/edit_layer.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"
#include "shell/start_scene.h"

namespace {

// What the title and the season selection would have loaded on the way.
void loadPlayAtlases() {
    fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
    fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
}

fz::Scene* playSceneOfLevel(int level) {
    current_game_level = level;
    visibleSize = fz::Director::getInstance()->getVisibleSize();
    loadPlayAtlases();
    return PlayLayer::createScene();
}

fz::Scene* editorScene() {
    // The editor takes the current level, its season and the visible size
    // from the store and the director itself, and loads its own atlases.
    return EditLayer::createScene();
}

}  // namespace

void runRequestedStartScene() {
    const LaunchOptions& options = launchOptions();
    // Every way in plays with the switches the player left, not only the title.
    isSound = DataManager::getInstance()->getSound();
    isMusic = DataManager::getInstance()->getMusic();
    fz::Scene* scene = nullptr;
    if (options.editor) {
        scene = editorScene();
    } else if (options.playLevel >= 0) {
        scene = playSceneOfLevel(options.playLevel);
    } else {
        scene = StartScene::createScene();
    }
    fz::Director::getInstance()->runWithScene(scene);
}
