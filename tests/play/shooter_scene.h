// A play scene for the shooter tests: a level file written into the writable
// directory, the play atlas loaded (so the board node has its real width and
// the cannon sits where players see it), and helpers to place bubbles and to
// touch the layer directly.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/random.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/run_state.h"

namespace shootertest {

// The rand() value whose scaled float is `u` (0 <= u < 1).
inline int randFor(double u) { return static_cast<int>(u * 2147483648.0); }

// With colour shift 0 a level code k names colour k % 7 + 1; these codes
// give the colour itself.
inline std::string codeOf(BUBBLE_TYPE colour) { return std::to_string((colour + 5) % 7 + 1); }

class ShooterScene : public ::testing::Test {
protected:
    ShooterScene() {
        RunState::reset();
        fz::Random::clearScript();
        // Keeps the scene's delayed preload out of the way; nothing here
        // needs the effect animations.
        hasPreLoadPlayScence = true;
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
    }
    ~ShooterScene() override {
        if (touch) touch->release();
        fz::Director::getInstance()->end();
        fz::Random::clearScript();
        RunState::reset();
        showArrow = false;
    }

    // Opens level index 0; `randoms` are the colour shift of the load and
    // then the colour draws of the queue.
    PlayLayer* open(int shots, const std::string& board, std::initializer_list<int> randoms = {0}) {
        std::string dir = runtime.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string text = "{\"s\":" + std::to_string(shots) + ",\"e\":\"" + board + "\"}";
        EXPECT_TRUE(fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()), dir + "1.b"));
        fz::Random::script(randoms);
        fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
        layer = playLayer;
        return layer;
    }

    // Opens a level whose board is `board` and waits until it can be aimed at.
    PlayLayer* openForAiming(int shots, const std::string& board, std::initializer_list<int> randoms = {0}) {
        open(shots, board, randoms);
        runtime.advance(1.0f);
        EXPECT_EQ(layer->state, GAME_AIMING);
        EXPECT_NE(layer->readyBubble, nullptr);
        runtime.audio().clear();
        return layer;
    }

    Bubble* put(int row, int col, BUBBLE_TYPE type) {
        Bubble* bubble = Bubble::create(type);
        bubble->setRowCol(RowCol::create(row, col));
        bubble->setPosition(BubbleManager::getPostionByRowCol(bubble->getRowCol()));
        layer->bar->addChild(bubble);
        layer->board[row][col] = bubble;
        if (row > layer->lowestRow) layer->lowestRow = row;
        return bubble;
    }

    // A touch handed straight to the layer, as the listener would.
    bool touchBegan(const fz::Vec2& at) {
        if (touch) touch->release();
        // Held here: tests step frames, which drain the autorelease pool.
        touch = fz::Touch::create(0);
        touch->retain();
        touch->startAt(at);
        fz::Event event(fz::Event::Type::TOUCH_BEGAN);
        return layer->onTouchBegan(touch, &event);
    }
    void touchMoved(const fz::Vec2& to) {
        touch->setTouchInfo(to);
        fz::Event event(fz::Event::Type::TOUCH_MOVED);
        layer->onTouchMoved(touch, &event);
    }

    // Where the shot starts, in the board's space.
    fz::Vec2 shotStart() const {
        return layer->bar->convertToNodeSpace(layer->convertToWorldSpace(layer->readyBubble->getPosition()));
    }
    fz::Vec2 screenY(float y) const { return fz::Vec2(360, y); }

    std::size_t visibleDots() const {
        std::size_t count = 0;
        for (fz::Sprite* dot : layer->dotList) count += dot->isVisible() ? 1 : 0;
        return count;
    }

    fz::headless::Runtime runtime;
    PlayLayer* layer = nullptr;
    fz::Touch* touch = nullptr;
};

}  // namespace shootertest
