#include "props/pop_manager.h"

#include <functional>
#include <vector>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/action.h"
#include "fz/audio.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "fz/texture.h"
#include "fz/sprite.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/switches.h"
#include "shell/back_key.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
const char* const kClose = "shopping/close.png";

// The pause menu dims the board a little; tips and help keep it as it is.
constexpr uint8_t kPauseShade = 64;
constexpr uint8_t kClear = 0;

using ButtonHandler = std::function<void(fz::Button*)>;

// Ends a pop-up. The overlay, and the widget whose handler is running, stay
// alive to the end of the frame.
void removeOverlay(fz::Node* overlay) {
    if (!overlay->getParent()) return;
    overlay->retain();
    overlay->autorelease();
    overlay->removeFromParentAndCleanup(true);
}

// A grey layer over the whole visible area that takes every touch, so that
// nothing beneath it reacts while it is on screen. It goes into the scene of
// `layer`, above everything already there.
fz::LayerColor* addModalOverlay(fz::Node* layer, uint8_t alpha, fz::EventDispatcher* dispatcher,
                                const std::function<void(fz::LayerColor*)>& onTap = nullptr) {
    fz::LayerColor* overlay =
        fz::LayerColor::create(fz::Color4B(100, 100, 100, alpha), visibleSize.width, visibleSize.height);
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    if (onTap) listener->onTouchEnded = [overlay, onTap](fz::Touch*, fz::Event*) { onTap(overlay); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, overlay);
    closeOnBackKey(overlay, onTap ? std::function<void()>([overlay, onTap] { onTap(overlay); }) : nullptr);
    layer->getParent()->addChild(overlay);
    return overlay;
}

fz::Button* addButton(fz::Node* parent, const std::string& normal, const std::string& pressed,
                      const std::string& disabled, const fz::Vec2& position, const ButtonHandler& onRelease) {
    fz::Button* button = fz::Button::create(normal, pressed, disabled);
    button->setPosition(position);
    button->addTouchEventListener([button, onRelease](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED) onRelease(button);
    });
    parent->addChild(button);
    return button;
}

fz::Button* addSwitchButton(fz::Node* parent, const std::string& picture, const fz::Vec2& position,
                            const ButtonHandler& onRelease) {
    return addButton(parent, picture, picture, picture, position, onRelease);
}

// The panel of the candy tip and of the second yellow-stone tip: it slides
// in from the left and leaves to the right when closed.
fz::Sprite* addSlideInPanel(fz::LayerColor* overlay, const std::string& picture,
                            const std::function<void()>& afterClose = nullptr) {
    const float h = visibleSize.height;
    fz::Sprite* panel = fz::Sprite::create(picture);
    panel->setPosition(-360, h / 2);
    overlay->addChild(panel);
    // Named so that a scripted player can find the way out.
    fz::Button* close = addButton(panel, kClose, "", "", fz::Vec2(510, 350), [overlay, panel, h, afterClose](fz::Button*) {
        playClick();
        panel->runAction(fz::Sequence::create(fz::MoveTo::create(0.4f, fz::Vec2(1080, h / 2)),
                                              fz::CallFunc::create([overlay, afterClose] {
                                                  removeOverlay(overlay);
                                                  if (afterClose) afterClose();
                                              })));
    });
    close->setName("close");
    panel->runAction(fz::MoveTo::create(0.5f, fz::Vec2(360, h / 2)));
    return panel;
}

// A level decided while the menu was open leaves through its result
// screen, which records it; leaving from here would lose the result.
void restartLevel() {
    if (playLayer->levelDecided) return;
    playClick();
    playLayer->bar->stopAllActions();
    playLayer->bar->removeAllChildrenWithCleanup(true);
    // The play scene stays on stage under the sliding shop. A shot still in
    // flight, or any timer of the play, would reach the bubbles just removed,
    // so the play scene stands still from here on.
    playLayer->cleanup();
    fz::Director::getInstance()->replaceScene(fz::TransitionSlideInL::create(0.2f, router::shopScene()));
}

void backToLevelSelection() {
    if (playLayer->levelDecided) return;
    playClick();
    fz::Director::getInstance()->replaceScene(router::levelsScene());
}

}  // namespace

// The menu stands on a framed panel whose lower edge stays above the
// cannon's muzzle (the cannon stands at cy - 427 and reaches 120 above it),
// so no button covers the cannon at any screen height.
void PopManager::pauseGame() {
    fz::LayerColor* overlay = addModalOverlay(playLayer, kPauseShade, playLayer->getEventDispatcher());
    const float cx = visibleSize.width / 2;
    const float cy = visibleSize.height / 2;
    fz::Sprite* panel = fz::Sprite::create("pause/panel.png");
    panel->setPosition(cx, cy + 60);
    overlay->addChild(panel);
    // Named "close": the back key resumes.
    addButton(overlay, "pause/resume.png", "", "", fz::Vec2(cx, cy + 215), [overlay](fz::Button*) {
        playClick();
        removeOverlay(overlay);
    })->setName("close");
    addButton(overlay, "pause/restart.png", "", "", fz::Vec2(cx, cy + 85), [](fz::Button*) { restartLevel(); });
    addButton(overlay, "pause/menu.png", "", "", fz::Vec2(cx, cy - 45), [](fz::Button*) { backToLevelSelection(); });
    const float switchY = cy - 170;
    addSwitchButton(overlay, isSound ? "pause/sound.png" : "pause/sound_s.png", fz::Vec2(cx - 120, switchY),
                    toggleSoundSwitch);
    addSwitchButton(overlay, isMusic ? "pause/music.png" : "pause/music_s.png", fz::Vec2(cx, switchY),
                    toggleMusicSwitch);
    addSwitchButton(overlay, "pause/help.png", fz::Vec2(cx + 120, switchY), [](fz::Button*) {
        playClick();
        showHelp(playLayer);
    });
}

void PopManager::showHelp(fz::Layer* layer) {
    fz::LayerColor* overlay = addModalOverlay(layer, kClear, fz::Director::getInstance()->getEventDispatcher());
    fz::Sprite* panel = fz::Sprite::create("tip/tip_help.png");
    panel->setPosition(360, visibleSize.height / 2);
    panel->setScale(0.1f);
    overlay->addChild(panel);
    addButton(panel, kClose, "", "", fz::Vec2(595, 1040), [overlay, panel](fz::Button*) {
        playClick();
        panel->runAction(fz::Sequence::create(fz::ScaleTo::create(0.3f, 0.1f), fz::RemoveSelf::create(),
                                              fz::CallFunc::create([overlay] { removeOverlay(overlay); })));
    });
    panel->runAction(fz::ScaleTo::create(0.4f, 1.0f));
}

namespace {

// The picture of the tip that introduces the element first seen on a
// level, or null.
const char* elementTipPicture(int levelNumber) {
    switch (levelNumber) {
        case 4: return "tip/tip_bomb.png";
        case 5: return "tip/tip_glass.png";
        case 6: return "tip/tip_rubber.png";
        case 7: return "tip/tip_lightning.png";
        case 8: return "tip/tip_fire.png";
        case 9: return "tip/tip_colourful.png";
        case 10: return "tip/tip_super.png";
        case 11: return "tip/tip_leaf.png";
        case 12: return "tip/tip_poison.png";
        case 16: return "tip/tip_cracked_stone.png";
        default: return nullptr;
    }
}

}  // namespace

void PopManager::prefetchTipPictures(int levelNumber) {
    std::vector<const char*> pictures;
    switch (levelNumber) {
        case 1: pictures = {"tip/tip_candy.png", "tip/tip_finger.png", "tip/tip_long_press.png"}; break;
        case 2: pictures = {"tip/tip_swap_bubble.png"}; break;
        case 15: pictures = {"tip/tip_yellow_stone.png", "tip/tip_yellow_stone2.png"}; break;
        case 20: pictures = {"tip/tip_finger.png", "tip/tip_long_press.png"}; break;
        default:
            if (const char* picture = elementTipPicture(levelNumber)) pictures = {picture};
            break;
    }
    for (const char* picture : pictures) fz::TextureCache::getInstance().prefetchImage(picture);
}

void PopManager::showTip(int levelNumber) {
    if (const char* picture = elementTipPicture(levelNumber)) {
        fz::LayerColor* overlay = addModalOverlay(playLayer, kClear, playLayer->getEventDispatcher());
        addSlideInPanel(overlay, picture);
        return;
    }
    switch (levelNumber) {
        case 1:
            collectionTip();
            break;
        case 2:
            swapBubbleTip();
            break;
        case 15:
            yellowStoneTip();
            break;
        case 20:
            longPressTip();
            break;
        default:
            break;
    }
}

// The first level also shows how to aim, once the candy panel has gone.
void PopManager::collectionTip() {
    fz::LayerColor* overlay = addModalOverlay(playLayer, kClear, playLayer->getEventDispatcher());
    addSlideInPanel(overlay, "tip/tip_candy.png", [] { longPressTip(); });
}

void PopManager::swapBubbleTip() {
    constexpr int kBobs = 4;
    constexpr float kBobInterval = 1.8f;
    constexpr float kHalfBobSeconds = 0.8f;
    constexpr float kRise = 30.5f;
    fz::Sprite* tip = fz::Sprite::create("tip/tip_swap_bubble.png");
    tip->setName("swapTip");
    const fz::Vec2 cannon = playLayer->cannon->getPosition();
    tip->setPosition(cannon.x - 55, cannon.y + 100);
    playLayer->addChild(tip);
    for (int i = 0; i < kBobs; ++i) {
        tip->runAction(fz::Sequence::create(fz::DelayTime::create(static_cast<float>(i) * kBobInterval),
                                            fz::MoveBy::create(kHalfBobSeconds, fz::Vec2(0, kRise)),
                                            fz::MoveBy::create(kHalfBobSeconds, fz::Vec2(0, -kRise))));
    }
    tip->runAction(fz::Sequence::create(fz::DelayTime::create(kBobs * kBobInterval), fz::RemoveSelf::create()));
}

void PopManager::longPressTip() {
    const float h = visibleSize.height;
    fz::Sprite* finger = fz::Sprite::create("tip/tip_finger.png");
    finger->setPosition(610, h / 2 - 100);
    playLayer->addChild(finger);
    fz::Sprite* words = fz::Sprite::create("tip/tip_long_press.png");
    words->setName("longPressTip");
    words->setPosition(410, h / 2);
    playLayer->addChild(words);
    for (fz::Sprite* sprite : {finger, words}) {
        sprite->runAction(fz::Sequence::create(fz::DelayTime::create(2.0f), fz::RemoveSelf::create()));
    }
}

void PopManager::yellowStoneTip() {
    fz::LayerColor* overlay =
        addModalOverlay(playLayer, kClear, playLayer->getEventDispatcher(), [](fz::LayerColor* self) {
            yellowStoneTipPost();
            removeOverlay(self);
        });
    // Beside the stones of the lowest row, wherever the board has scrolled to.
    RowCol cell(playLayer->lowestRow, 2);
    fz::Vec2 p = playLayer->bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&cell));
    fz::Sprite* tip = fz::Sprite::create("tip/tip_yellow_stone.png");
    tip->setPosition(p.x + 183, p.y - 91.5f);
    overlay->addChild(tip);
}

void PopManager::yellowStoneTipPost() {
    fz::LayerColor* overlay = addModalOverlay(playLayer, kClear, playLayer->getEventDispatcher());
    fz::Sprite* panel = addSlideInPanel(overlay, "tip/tip_yellow_stone2.png");
    fz::Label* name = fz::Label::createWithTTF("yellow stone", kFont, 32);
    name->setPosition(250, 250);
    panel->addChild(name);
}
