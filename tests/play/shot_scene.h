// A play scene over a board laid out cell by cell, for the tests of the shot
// and the score. The level goes into the writable directory as level index
// 0, loaded with colour shift 0 so that every colour keeps the kind the test
// asked for.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/log.h"
#include "fz/random.h"
#include "fz/sprite.h"
#include "globals.h"
#include "play/game_over.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/run_state.h"

namespace shot_test {

// The level code that gives `type` under colour shift 0 (which turns code
// k into colour k + 1, and 7 into colour 1).
inline int cellCode(BUBBLE_TYPE type, bool candy) {
    if (type >= BUBBLE_COLOR_1 && type <= BUBBLE_COLOR_7) {
        int code = type == BUBBLE_COLOR_1 ? 7 : type - 1;
        return candy ? code + 7 : code;
    }
    return type + 14;
}

class BoardText {
public:
    BoardText& put(int row, int col, BUBBLE_TYPE type, bool candy = false) {
        codes_[{row, col}] = cellCode(type, candy);
        return *this;
    }
    std::string text() const {
        int lowest = 0;
        for (const auto& cell : codes_) lowest = std::max(lowest, cell.first.first);
        std::string board;
        for (int row = 0; row <= lowest; ++row) {
            if (row > 0) board += "\\n";
            for (int col = 0; col < 11; ++col) {
                if (col > 0) board += ",";
                auto it = codes_.find({row, col});
                board += std::to_string(it == codes_.end() ? 0 : it->second);
            }
        }
        return board;
    }

private:
    std::map<std::pair<int, int>, int> codes_;
};

inline fz::Vec2 centreOf(int row, int col) {
    RowCol cell(row, col);
    return BubbleManager::getPostionByRowCol(&cell);
}

class ShotScene : public ::testing::Test {
protected:
    ShotScene() : runtime(options()) {
        RunState::reset();
        fz::Random::clearScript();
        fz::Random::seed(7);
        // Level 3: no tip opens over the board.
        current_game_level = 2;
        hasPreLoadPlayScence = false;
        isSound = true;
        previousSink_ = fz::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    ~ShotScene() override {
        fz::Director::getInstance()->end();
        fz::Random::clearScript();
        RunState::reset();
        fz::setLogSink(previousSink_);
    }

    static fz::headless::Runtime::Options options() {
        fz::headless::Runtime::Options o;
        o.frameSize = fz::Size(720, 1280);
        return o;
    }

    // Opens the level and lets the opening end, so the layer aims and the
    // score digits are registered.
    PlayLayer* open(int shots, const BoardText& board, float settle = 1.0f) {
        std::string dir = runtime.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string text = "{\"s\":" + std::to_string(shots) + ",\"e\":\"" + board.text() + "\"}";
        EXPECT_TRUE(fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()),
                                                                   dir + "3.b"));
        // The season selection loads the play scene's frames in the game.
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        fz::Random::script({0});
        fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
        layer = playLayer;
        runtime.advance(settle);
        runtime.audio().clear();
        return layer;
    }

    // Leaves a shot of `type` where a flight would have left it, at the
    // centre of (row, col), having aimed at the bubble in `hit` (none: the
    // path reached the top), and lets it settle.
    void settle(BUBBLE_TYPE type, int row, int col, std::pair<int, int> hit = {-1, -1}) {
        Bubble* shot = Bubble::create(type);
        shot->setPosition(centreOf(row, col));
        layer->bar->addChild(shot);
        layer->shootBubble = shot;
        Bubble* target = hit.first < 0 ? nullptr : layer->board[hit.first][hit.second];
        layer->setCollidedRowCol(target ? target->getRowCol() : nullptr);
        layer->state = GAME_SHOOTING;
        layer->handleCollison();
    }

    Bubble* at(int row, int col) const { return layer->board[row][col]; }

    // The result screens shown over the play scene so far.
    std::vector<GameOver*> resultLayers() const {
        std::vector<GameOver*> shown;
        for (fz::Node* child : fz::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* result = dynamic_cast<GameOver*>(child)) shown.push_back(result);
        return shown;
    }
    // Stars of the one result screen shown, or -1 when not exactly one is.
    int shownResultStars() const {
        std::vector<GameOver*> shown = resultLayers();
        return shown.size() == 1 ? shown.front()->starNum : -1;
    }

    std::size_t linesContaining(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& line : logLines) n += line.find(text) != std::string::npos;
        return n;
    }

    fz::headless::Runtime runtime;
    PlayLayer* layer = nullptr;
    std::vector<std::string> logLines;

private:
    fz::LogSink previousSink_;
};

}  // namespace shot_test
