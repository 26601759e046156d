// A live play scene over an empty level, whose board the tests fill cell by
// cell. The play scene's shared effects (particle pictures, blast animations,
// score digits) are preloaded as the scene does after its first moments.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/random.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/run_state.h"

namespace boardtest {

using Cells = std::vector<std::pair<int, int>>;

inline Cells cellsOf(const RowColList& list) {
    Cells cells;
    for (RowCol* cell : list) cells.emplace_back(cell->row, cell->col);
    return cells;
}

// The rand() value whose scaled float is `u` (0 <= u < 1).
inline int randFor(double u) { return static_cast<int>(u * 2147483648.0); }

class BoardScene : public ::testing::Test {
protected:
    explicit BoardScene(bool preload = true) {
        RunState::reset();
        fz::Random::clearScript();
        // The scene's own delayed preload stays out of the way of scripted
        // random numbers; the tests preload (or not) themselves.
        hasPreLoadPlayScence = true;
        writeEmptyLevel();
        fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
        layer = playLayer;
        if (preload) PlayLayer::preLoad();
        // Past the opening scroll and its pause: the scene is aiming and no
        // action of its own is left to change the state under a test.
        runtime.advance(1.0f);
        EXPECT_EQ(layer->state, GAME_AIMING);
        EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
        runtime.audio().clear();
    }
    ~BoardScene() override {
        fz::Director::getInstance()->end();
        fz::Random::clearScript();
        RunState::reset();
    }

    // A bubble in a cell, as level loading places it.
    Bubble* put(int row, int col, BUBBLE_TYPE type, bool candy = false, bool poison = false) {
        Bubble* bubble = Bubble::create(type, candy, poison);
        bubble->setRowCol(RowCol::create(row, col));
        bubble->setPosition(BubbleManager::getPostionByRowCol(bubble->getRowCol()));
        layer->bar->addChild(bubble);
        layer->board[row][col] = bubble;
        if (row > layer->lowestRow) layer->lowestRow = row;
        if (board::isStone(type)) layer->stoneList.pushBack(bubble);
        if (candy) {
            ++layer->candyCount;
            ++layer->candyTotal;
        }
        return bubble;
    }

    void fillRows(int fromRow, int toRow, BUBBLE_TYPE type) {
        for (int row = fromRow; row <= toRow; ++row)
            for (int col = 0; col < BOARD_COLS; ++col) put(row, col, type);
    }

    Cells occupiedCells() const {
        Cells cells;
        for (int row = 0; row < BOARD_ROWS; ++row)
            for (int col = 0; col < BOARD_COLS; ++col)
                if (layer->board[row][col]) cells.emplace_back(row, col);
        return cells;
    }

    BUBBLE_TYPE typeAt(int row, int col) const {
        Bubble* bubble = layer->board[row][col];
        return bubble ? bubble->getBType() : BUBBLE_NONE;
    }

    std::size_t burstSounds() { return runtime.audio().countEffects("audio/disapperr.ogg"); }

    // Keeps a bubble inspectable after the scene graph lets it go.
    struct Watched {
        explicit Watched(Bubble* b) : bubble(b) { bubble->retain(); }
        ~Watched() { bubble->release(); }
        Watched(const Watched&) = delete;
        Watched& operator=(const Watched&) = delete;
        bool onBoard() const { return bubble->getParent() != nullptr; }
        Bubble* bubble;
    };

    fz::headless::Runtime runtime;
    PlayLayer* layer = nullptr;

private:
    void writeEmptyLevel() {
        std::string dir = runtime.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string text = "{\"s\":30,\"e\":\"\"}";
        fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()), dir + "1.b");
    }
};

}  // namespace boardtest
