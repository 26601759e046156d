/*
 * Builds the title scene and sends the player on to the season selection. Setting up the layer
 * starts the atlas and picture prefetches, copies the stored level and switches into the globals
 * that other screens read, and lays out the buttons. A queued action then loads the
 * level-selection atlas and reveals the start button. Touches come back through member handlers,
 * and the switch handlers only forward to the shared switch code. Destroying the layer saves the
 * store.
 */
#include "shell/start_scene.h"

#include "fz/action.h"
#include "fz/audio.h"
#include "fz/director.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "props/pop_manager.h"
#include "save/data_manager.h"
#include "shell/switches.h"
#include "shell/back_key.h"
#include "shell/router.h"

fz::Scene* StartScene::createScene() {
    fz::Scene* scene = fz::Scene::create();
    // When the layer cannot be set up, the caller still gets a scene, just an empty one.
    if (StartScene* layer = StartScene::create()) scene->addChild(layer);
    return scene;
}

// The constructor cannot report failure, so init does, and a half-built layer is deleted here. A
// good layer is autoreleased: it stays alive only if the caller adds it to a parent or retains it.
StartScene* StartScene::create() {
    StartScene* layer = new StartScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

StartScene::~StartScene() { DataManager::getInstance()->saveData(); }

bool StartScene::init() {
    if (!fz::Layer::init()) return false;
    // Decoded while the title shows: first the level-selection atlas, whose
    // frames the first frame loads (its picture is not waited for: the
    // title draws none of it), then the season screen's background and the
    // atlas it loads a moment after it appears.
    fz::SpriteFrameCache::getInstance().prefetchSpriteFramesWithFile("LevelList/LevelList_pic.plist");
    fz::TextureCache::getInstance().prefetchImage("LevelList/levelsback.png");
    fz::SpriteFrameCache::getInstance().prefetchSpriteFramesWithFile("bg/playbg.plist");
    DataManager* store = DataManager::getInstance();
    // The level goes through levelInRange before the division, so the season below comes from the
    // corrected level and not from the raw stored one.
    current_game_level = levelInRange(store->getCurrentLevel());
    // Integer division gives a season index counted from zero: with 10 levels per season, level 23
    // would give 2.
    game_first_level = current_game_level / LEVELS_PER_SEASON;
    isSound = store->getSound();
    isMusic = store->getMusic();
    if (isMusic) fz::AudioEngine::getInstance().playBackgroundMusic(BACKGROUND_MUSIC, true);
    visibleSize = fz::Director::getInstance()->getVisibleSize();
    const float cx = visibleSize.width / 2;
    const float cy = visibleSize.height / 2;

    fz::Sprite* background = fz::Sprite::create("bg/start_bg.png");
    background->setPosition(cx, cy);
    addChild(background);
    // The pictures follow the globals, so the buttons must be made after the stored switches are
    // read.
    addSwitchButton(isSound ? "pause/sound.png" : "pause/sound_s.png", fz::Vec2(cx - 120, cy - 150),
                    &StartScene::toggleSound);
    addSwitchButton(isMusic ? "pause/music.png" : "pause/music_s.png", fz::Vec2(cx, cy - 150),
                    &StartScene::toggleMusic);
    addSwitchButton("pause/help.png", fz::Vec2(cx + 120, cy - 150), &StartScene::showHelp);

    startButton = fz::Button::create("bg/start.png", "", "");
    startButton->setVisible(false);
    startButton->addTouchEventListener([this](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED) startGame(startButton);
    });
    startButton->setPosition(cx, cy + 50);
    addChild(startButton);
    onBackKey(this, quitGame);

    // The start button leads to screens drawn from this atlas, so it only
    // appears once the atlas is in the cache.
    runAction(fz::Sequence::create(
        fz::CallFunc::create(
            [] { fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist"); }),
        fz::CallFunc::create([this] { startButton->setVisible(true); })));
    return true;
}

// The handler is a member pointer, so one listener body serves all three buttons. It receives the
// button itself because the toggles swap that button's pictures.
fz::Button* StartScene::addSwitchButton(const std::string& picture, const fz::Vec2& position,
                                        void (StartScene::*handler)(fz::Button* button)) {
    fz::Button* button = fz::Button::create(picture, picture, picture);
    button->setPosition(position);
    button->addTouchEventListener([this, button, handler](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED) (this->*handler)(button);
    });
    addChild(button);
    return button;
}

void StartScene::toggleSound(fz::Button* button) { toggleSoundSwitch(button); }

void StartScene::toggleMusic(fz::Button* button) { toggleMusicSwitch(button); }

// The unused button parameter is there to fit the handler type that addSwitchButton takes.
void StartScene::showHelp(fz::Button*) {
    playClick();
    PopManager::showHelp(this);
}

void StartScene::startGame(fz::Button*) {
    playClick();
    fz::Director::getInstance()->replaceScene(router::seasonsScene());
}
