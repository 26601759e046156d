/*
 * Drives the level editor with simulated touches in a headless runtime and checks its board, its
 * scene changes and the level text it writes. A test usually puts a level text into the writable
 * directory, opens the editor on it, taps palette entries, cells or buttons, and then reads the
 * layer's fields or decodes the saved file. Levels go in under levelsout/ while saves come out one
 * directory above it, so a saved copy can be told from its input. Frames have to run between a
 * button that leaves the editor and the check of the new scene, and a pointer to the old layer
 * must not be followed after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bubble_manager.h"
#include "editor/edit_layer.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

const char* const kEmptyRow = "0,0,0,0,0,0,0,0,0,0,0";

// Where the palette entries stand (index order of the palette).
const fz::Vec2 kColour2(91.5f, 213.5f);
// Palette entries stand 61 points apart, starting at 30.5, eleven to a row. x = 152.5 is therefore
// column 2 (30.5 + 2 × 61), which is index 2 in this upper row. The bomb has the same x one row
// lower, so its index is 11 + 2 = 13.
const fz::Vec2 kColour3(152.5f, 213.5f);
const fz::Vec2 kStone1(579.5f, 213.5f);
const fz::Vec2 kBomb(152.5f, 152.5f);
const fz::Vec2 kCandyTool(457.5f, 152.5f);
const fz::Vec2 kPoisonTool(518.5f, 152.5f);

// The board goes into the JSON string as it stands, so callers separate rows with the two
// characters backslash and n ("\\n" in C++), not with a real line break. level(5, "1,2") gives
// {"s":5,"e":"1,2"}.
std::string level(int shots, const std::string& board) {
    return "{\"s\":" + std::to_string(shots) + ",\"e\":\"" + board + "\"}";
}

// A row of eleven codes with `code` in column `col` and zeros elsewhere.
std::string rowWith(int col, int code) {
    std::string row;
    // rowWith(1, 7) gives "0,7,0,0,0,0,0,0,0,0,0". A column outside 0 to 10 matches no cell and
    // would give a row of zeros.
    for (int c = 0; c < 11; ++c) row += (c ? "," : "") + std::to_string(c == col ? code : 0);
    return row;
}

// A level whose file in the writable directory is empty: it hides the
// packaged level, so the board starts empty.
constexpr int kBlankLevel = 150;

// The editor over level files written into the writable directory, which
// the store searches before the packaged levels.
class Editor : public ::testing::Test {
protected:
    // The data manager is reset first because it outlives a single test. The log sink captures
    // `this`, so it may stay installed no longer than the fixture lives.
    Editor() {
        DataManager::resetForTests();
        applyTextureKey(defaultTextureKey());
        previousSink_ = fz::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The scene is ended while the data manager and the sink are still in place. The old sink has
    // to return here in the body: members die in reverse order, so logLines goes before runtime,
    // and a line logged while runtime shuts down would land in a dead vector.
    ~Editor() override {
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
        fz::setLogSink(previousSink_);
    }

    // Indices count from 0 and file names from 1, so index 5 becomes levelsout/6.b. The text is
    // scrambled on the way in, as the loader expects. A failing ASSERT leaves this helper but not
    // the calling test.
    void writeLevel(int index, const std::string& text) {
        std::string dir = runtime.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string path = dir + std::to_string(index + 1) + ".b";
        ASSERT_TRUE(fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()), path));
    }

    // The editor on level `index` (with `text` as its file unless empty),
    // running and ready for touches.
    EditLayer* open(int index, const std::string& text = "") {
        // An empty text normally writes nothing, so the editor loads whatever the store already
        // has for that level. For kBlankLevel the empty file itself is the point, so it is written
        // all the same.
        if (!text.empty() || index == kBlankLevel) writeLevel(index, text);
        DataManager::getInstance()->setCurrentLevel(index);
        fz::Director::getInstance()->runWithScene(EditLayer::createScene());
        runtime.step();
        return running();
    }

    // Gives null when no scene runs, when the scene is empty or when its first child is another
    // kind of layer. Tests can thus use it to see whether the editor is still showing.
    EditLayer* running() {
        fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<EditLayer*>(scene->getChildren().front());
    }

    // What the editor saved for level `index`, unscrambled ("" when nothing).
    std::string saved(int index) {
        // Looks beside levelsout/, not inside it, so a level put there by writeLevel is not
        // mistaken for a save.
        std::string path = runtime.writablePath() + std::to_string(index + 1) + ".b";
        if (!fz::FileUtils::getInstance().isFileExist(path)) return "";
        return DataManager::decodeData(fz::FileUtils::getInstance().getStringFromFile(path));
    }

    // Cell positions are relative to the bar, which moves when the board scrolls. Work the point
    // out right before the touch; one kept from before a scroll would hit another cell.
    static fz::Vec2 cellOnScreen(EditLayer* editor, int row, int col) {
        RowCol cell(row, col);
        return editor->bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&cell));
    }
    void tapCell(EditLayer* editor, int row, int col) { tapAndSettle(cellOnScreen(editor, row, col)); }
    // The pause of 0.2 s lets the tap take effect and keeps it apart from the next one. Tests that
    // need two taps without a frame between them call runtime.tap directly.
    void tapAndSettle(const fz::Vec2& p) {
        runtime.tap(p);
        runtime.advance(0.2f);
    }

    // Finds a button by its title among the layer's direct children and returns the first match,
    // or null if there is none.
    static fz::Button* button(EditLayer* editor, const std::string& title) {
        for (fz::Node* child : editor->getChildren())
            if (auto* b = dynamic_cast<fz::Button*>(child); b && b->getTitleText() == title) return b;
        return nullptr;
    }
    void press(EditLayer* editor, const std::string& title) {
        // The button's position is relative to the layer and is used as a screen point, which
        // works while the layer stands at the origin. A missing title fails the test here but ends
        // just this helper.
        fz::Button* b = button(editor, title);
        ASSERT_NE(b, nullptr) << title;
        tapAndSettle(b->getPosition());
    }

    // An empty cell gives -1, so tests can compare types without checking for null first. Row and
    // column are not checked against the board's size.
    static int type(EditLayer* editor, int row, int col) {
        Bubble* bubble = editor->board[row][col];
        return bubble ? bubble->getBType() : -1;
    }

    // Declared before the other members and so built first: the constructor body already needs a
    // working runtime.
    fz::headless::Runtime runtime;
    std::vector<std::string> logLines;

private:
    fz::LogSink previousSink_;
};

TEST_F(Editor, FreshEditorWritesOneRowOfZerosAndClearWritesAnEmptyBoard) {
    EditLayer* editor = open(kBlankLevel);
    ASSERT_NE(editor, nullptr);
    // The text holds rows 0 to lowestRow. A board without bubbles starts at 0 and writes one row
    // of zeros, while clear sets -1 and leaves no row to write.
    EXPECT_EQ(editor->lowestRow, 0);
    editor->saveData1();
    EXPECT_EQ(saved(kBlankLevel), "{\"s\":0,\"e\":\"0,0,0,0,0,0,0,0,0,0,0\"}");

    press(editor, "clear");
    EXPECT_EQ(editor->lowestRow, -1);
    editor->saveData1();
    EXPECT_EQ(saved(kBlankLevel), "{\"s\":0,\"e\":\"\"}");
}

TEST_F(Editor, ClearKeepsTheSelectionAndEmptiesEveryCell) {
    // Rows may be shorter than eleven codes; the cells left out stay empty. The shot count of 5
    // has to survive the clear, which the last check shows.
    EditLayer* editor = open(0, level(5, "1,2\\n0,3"));
    tapAndSettle(kBomb);
    press(editor, "clear");
    EXPECT_EQ(editor->board[0][0], nullptr);
    EXPECT_EQ(editor->board[1][1], nullptr);
    EXPECT_EQ(editor->selectedBubble, editor->waitBubbles[13]);
    EXPECT_EQ(editor->levelText(), "{\"s\":5,\"e\":\"\"}");
}

// Every code the format has comes back as it went in: the editor shows codes
// as they stand, without the play scene's colour rotation.
TEST_F(Editor, LoadsAndWritesEveryCellCodeUnchanged) {
    // A colour from 1 to 7 plus 7 is that colour with a candy, and plus 14 the same colour
    // poisoned. So 8 is colour 1 with a candy and 21 is colour 7 with poison. Row 0 holds the
    // plain colours and both ends of the two other runs.
    std::string row0 = "1,2,3,4,5,6,7,8,14,15,21";
    std::string row1 = "22,23,24,25,26,27,28,29,30,31,32";
    std::string row2 = "33,0,0,0,0,0,0,0,0,0,0";
    // The comparison below is on the whole text, so the input must already look as the editor
    // writes it: eleven codes in a row, zeros included, and no row after the last bubble.
    std::string text = level(42, row0 + "\\n" + row1 + "\\n" + row2);
    EditLayer* editor = open(3, text);
    EXPECT_EQ(editor->shotCount, 42);
    EXPECT_EQ(editor->shotLabel->getString(), "42");
    EXPECT_EQ(editor->lowestRow, 2);
    EXPECT_EQ(type(editor, 0, 0), BUBBLE_COLOR_1);
    EXPECT_EQ(type(editor, 0, 7), BUBBLE_COLOR_1);
    EXPECT_NE(editor->board[0][7]->candy, nullptr);
    EXPECT_NE(editor->board[0][10]->poison, nullptr);
    EXPECT_EQ(type(editor, 1, 2), BUBBLE_STONE_1);
    EXPECT_EQ(editor->levelText(), text);
    // Codes up to 33 load without complaint; CodesWithoutABubbleLeaveTheirCellsEmpty shows that 34
    // and above do not.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(Editor, ABoardTextAloneGivesNoShotsAndTrailingZeroRowsDoNotCount) {
    // Here the text is a bare board without the JSON around it, so its rows are split by a real
    // line break instead of the escaped one.
    EditLayer* editor = open(0, "0,4\n" + std::string(kEmptyRow));
    EXPECT_EQ(editor->shotCount, 0);
    EXPECT_EQ(type(editor, 0, 1), BUBBLE_COLOR_4);
    EXPECT_EQ(editor->lowestRow, 0);
}

TEST_F(Editor, RepairsADamagedLevelTextWithOneLogLine) {
    std::string rows;
    // Three kinds of damage at once: a shot count that is a word, a twelfth code in each row, and
    // 102 rows where the board has 100. The extra codes and rows are dropped, so the lowest row is
    // 99.
    for (int r = 0; r < 102; ++r) rows += (r ? "\\n" : "") + std::string("1,0,0,0,0,0,0,0,0,0,0,5");
    EditLayer* editor = open(0, "{\"s\":\"many\",\"e\":\"" + rows + "\"}");
    EXPECT_EQ(editor->shotCount, 0);
    EXPECT_EQ(editor->lowestRow, 99);
    EXPECT_EQ(type(editor, 99, 0), BUBBLE_COLOR_1);
    // One line covers all the damage in a level, however many places it is in. It names the level
    // counted from 1, so index 0 is "level 1".
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("level 1"), std::string::npos) << logLines[0];

    logLines.clear();
    // A board that is a number is unusable, but the shot count beside it is still read. The log
    // was cleared above because it collects over all levels opened in a test.
    editor = open(1, "{\"s\":7,\"e\":12}");
    EXPECT_EQ(editor->shotCount, 7);
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(Editor, CodesWithoutABubbleLeaveTheirCellsEmpty) {
    // The bad codes still take up their columns: the 2 lands in column 3, not in column 0. Three
    // bad codes make a single log line.
    EditLayer* editor = open(0, level(1, "34,-3,99,2"));
    EXPECT_EQ(editor->board[0][0], nullptr);
    EXPECT_EQ(editor->board[0][1], nullptr);
    EXPECT_EQ(editor->board[0][2], nullptr);
    EXPECT_EQ(type(editor, 0, 3), BUBBLE_COLOR_2);
    EXPECT_EQ(logLines.size(), 1u);
}

// A finger that ends at most 30 points (truncated) from where it began still
// taps the cell under it; from 31 on it only scrolls the board.
TEST_F(Editor, DragsUpTo30PointsAreTaps) {
    struct Case {
        float dy;
        bool placed;
    };
    // The distance is cut to a whole number before it is compared: 30.9 counts as 30 and is a tap,
    // 31 is a drag. Both signs are tried because the finger may go either way.
    for (Case c : {Case{10, true}, Case{30.9f, true}, Case{-30.9f, true}, Case{31, false}, Case{-31, false},
                   Case{80, false}}) {
        // A fresh editor for each case. With an old board, the bubble placed by one case would
        // still be there, and the next tap with the same colour would remove it.
        EditLayer* editor = open(0);  // level 1: row 11 lies below its board
        tapAndSettle(kColour2);
        // Scrolled down a little first, so that no drag meets the ceiling.
        const float scrolled = editor->barTopY + 200;
        editor->bar->setPositionY(scrolled);
        fz::Vec2 start = cellOnScreen(editor, 11, 4);
        runtime.touchDown(start);
        // The way is split in two so that the total counts, not the single step. For 31 points
        // each step is 15.5, well under the limit, and still the touch has to end as a drag.
        runtime.touchMove(start + fz::Vec2(0, c.dy / 2));
        runtime.touchMove(start + fz::Vec2(0, c.dy));
        runtime.touchUp(start + fz::Vec2(0, c.dy));
        runtime.step();
        EXPECT_FLOAT_EQ(editor->bar->getPositionY(), scrolled + c.dy) << c.dy;
        // The board travelled with the finger, so the end point lies over
        // the same cell.
        EXPECT_EQ(type(editor, 11, 4), c.placed ? BUBBLE_COLOR_2 : -1) << c.dy;
    }
}

TEST_F(Editor, ATapBetweenThePaletteAndTheBoardDoesNothing) {
    EditLayer* editor = open(kBlankLevel);
    tapAndSettle(kBomb);
    // The upper palette row ends at 213.5 + 30.5 = 244 and the board never shows below 274.5, so y
    // = 250 belongs to neither. The bomb stays selected, unlike after a tap inside the palette
    // that misses its entries.
    tapAndSettle(fz::Vec2(152.5f, 250));
    EXPECT_EQ(editor->selectedBubble, editor->waitBubbles[13]);
    for (auto& row : editor->board)
        for (Bubble* bubble : row) EXPECT_EQ(bubble, nullptr);
}

TEST_F(Editor, PaletteTapsSelectOneEntryAtATime) {
    EditLayer* editor = open(0);
    tapAndSettle(kBomb);
    EXPECT_EQ(editor->selectedBubble, editor->waitBubbles[13]);
    // The selected entry is drawn at 1.3 times its size. Selecting another one has to bring the
    // old one back to 1.0, or two would look selected.
    EXPECT_FLOAT_EQ(editor->waitBubbles[13]->getScale(), 1.3f);

    tapAndSettle(kColour3);
    EXPECT_EQ(editor->selectedBubble, editor->waitBubbles[2]);
    EXPECT_FLOAT_EQ(editor->waitBubbles[13]->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(editor->waitBubbles[2]->getScale(), 1.3f);

    tapAndSettle(fz::Vec2(700, 152.5f));  // beside every entry
    EXPECT_EQ(editor->selectedBubble, nullptr);
    EXPECT_FLOAT_EQ(editor->waitBubbles[2]->getScale(), 1.0f);
}

TEST_F(Editor, PlacesRemovesAndRecoloursABomb) {
    EditLayer* editor = open(0);
    tapAndSettle(kBomb);
    tapCell(editor, 2, 3);
    ASSERT_EQ(type(editor, 2, 3), BUBBLE_BOMB);
    EXPECT_EQ(editor->board[2][3]->getRowCol()->row, 2);
    EXPECT_EQ(editor->board[2][3]->getParent(), editor->bar);

    // A tap with the type the cell already has removes the bubble; a tap with another type changes
    // it, as the last part of this test shows. Placing a bomb twice is therefore a way to erase
    // it.
    tapCell(editor, 2, 3);
    EXPECT_EQ(editor->board[2][3], nullptr);

    tapCell(editor, 2, 3);
    tapAndSettle(kColour2);
    tapCell(editor, 2, 3);
    EXPECT_EQ(type(editor, 2, 3), BUBBLE_COLOR_2);
    EXPECT_TRUE(editor->board[2][3]->isColor);
}

TEST_F(Editor, NothingSelectedRemovesAndLeavesEmptyCellsEmpty) {
    EditLayer* editor = open(0, level(3, "1,1"));
    tapCell(editor, 0, 0);
    EXPECT_EQ(editor->board[0][0], nullptr);
    tapCell(editor, 0, 5);
    EXPECT_EQ(editor->board[0][5], nullptr);
    // The cell that was emptied is written as 0 and the row is filled up to eleven codes, although
    // the level that was loaded had two.
    EXPECT_EQ(editor->levelText(), level(3, rowWith(1, 1)));
}

TEST_F(Editor, CandyToolTogglesTheCandyOfAColourBubble) {
    EditLayer* editor = open(0, level(1, rowWith(0, 3)));
    tapAndSettle(kCandyTool);
    tapCell(editor, 0, 0);
    // Colour 3 with a candy is written as 3 + 7 = 10, and the second tap brings back the plain 3.
    EXPECT_EQ(editor->levelText(), level(1, rowWith(0, 10)));
    tapCell(editor, 0, 0);
    EXPECT_EQ(editor->board[0][0]->candy, nullptr);
    EXPECT_EQ(editor->levelText(), level(1, rowWith(0, 3)));

    tapCell(editor, 0, 4);  // an empty cell stays empty
    EXPECT_EQ(editor->board[0][4], nullptr);
}

// Any bubble takes the candy tool and keeps its candy through a change of
// type; the format has no code for a special with a candy, so it writes the
// bare special.
TEST_F(Editor, SpecialBubblesTakeACandyButWriteTheBareSpecial) {
    EditLayer* editor = open(0, level(1, "28,10"));
    tapAndSettle(kCandyTool);
    tapCell(editor, 0, 0);
    EXPECT_NE(editor->board[0][0]->candy, nullptr);
    tapCell(editor, 0, 0);
    EXPECT_EQ(editor->board[0][0]->candy, nullptr);

    tapAndSettle(kBomb);
    tapCell(editor, 0, 1);  // colour 3 with a candy becomes a bomb
    EXPECT_EQ(type(editor, 0, 1), BUBBLE_BOMB);
    EXPECT_NE(editor->board[0][1]->candy, nullptr);
    // Both bombs may carry a candy on the board, yet each is written as 28. Such a candy is lost
    // when the level is loaded again.
    EXPECT_EQ(editor->levelText(), level(1, "28,28,0,0,0,0,0,0,0,0,0"));
}

TEST_F(Editor, RecolouringKeepsCandyAndPoison) {
    // 10 is colour 3 with a candy and 19 is colour 5 with poison. Turned into colour 2 they become
    // 2 + 7 = 9 and 2 + 14 = 16.
    EditLayer* editor = open(0, level(1, "10,19"));
    tapAndSettle(kColour2);
    tapCell(editor, 0, 0);
    tapCell(editor, 0, 1);
    EXPECT_EQ(editor->levelText(), level(1, "9,16,0,0,0,0,0,0,0,0,0"));
}

TEST_F(Editor, PoisonToolWritesPoisonedColoursAndIgnoresItOnSpecials) {
    EditLayer* editor = open(0, level(1, "5,24"));
    tapAndSettle(kPoisonTool);
    tapCell(editor, 0, 0);
    tapCell(editor, 0, 1);
    EXPECT_NE(editor->board[0][1]->poison, nullptr);
    // Colour 5 with poison is 5 + 14 = 19. The special in column 1 carries poison on the board but
    // has no code for it, so 24 stays 24.
    EXPECT_EQ(editor->levelText(), level(1, "19,24,0,0,0,0,0,0,0,0,0"));
    tapCell(editor, 0, 0);
    EXPECT_EQ(editor->levelText(), level(1, "5,24,0,0,0,0,0,0,0,0,0"));
}

TEST_F(Editor, LowestRowFollowsPlacementsAndRemovals) {
    EditLayer* editor = open(0, level(1, rowWith(0, 1) + "\\n" + kEmptyRow + "\\n" + kEmptyRow + "\\n" + rowWith(2, 1)));
    ASSERT_EQ(editor->lowestRow, 3);
    tapAndSettle(kStone1);
    tapCell(editor, 7, 5);
    EXPECT_EQ(editor->lowestRow, 7);
    tapCell(editor, 7, 5);
    // After a removal the lowest row is searched for again, past empty rows: it drops from 7
    // straight to 3, where the next bubble is, and not to 6.
    EXPECT_EQ(editor->lowestRow, 3);
}

TEST_F(Editor, RemovingTheLastBubbleKeepsItsRowInTheText) {
    EditLayer* editor = open(0, level(2, std::string(kEmptyRow) + "\\n" + kEmptyRow + "\\n" + rowWith(6, 4)));
    ASSERT_EQ(editor->lowestRow, 2);
    tapCell(editor, 2, 6);
    // With no bubble left there is no row to fall back to, so the value stays at 2 and three rows
    // of zeros are written. Clear is what makes the text empty.
    EXPECT_EQ(editor->lowestRow, 2);
    std::string zeros = std::string(kEmptyRow) + "\\n" + kEmptyRow + "\\n" + kEmptyRow;
    EXPECT_EQ(editor->levelText(), level(2, zeros));
}

TEST_F(Editor, PlacingAfterClearStartsTheTextAtRowZero) {
    EditLayer* editor = open(0, level(2, rowWith(0, 1)));
    press(editor, "clear");
    tapAndSettle(kColour3);
    tapCell(editor, 1, 2);
    EXPECT_EQ(editor->lowestRow, 1);
    // The lowest row climbs from -1 to 1. Row 0 has no bubble but is written as zeros, since a
    // row's place in the text is its row number.
    EXPECT_EQ(editor->levelText(), level(2, std::string(kEmptyRow) + "\\n" + rowWith(2, 3)));
}

TEST_F(Editor, ShotButtonsHaveNoBounds) {
    EditLayer* editor = open(kBlankLevel);
    press(editor, "-");
    EXPECT_EQ(editor->shotCount, -1);
    EXPECT_EQ(editor->shotLabel->getString(), "-1");
    // A negative count is written as it is. The two presses that follow go through 0 up to 1, so
    // nothing stops the count at zero either.
    EXPECT_EQ(editor->levelText(), level(-1, kEmptyRow));
    press(editor, "+");
    press(editor, "+");
    EXPECT_EQ(editor->shotLabel->getString(), "1");
}

TEST_F(Editor, LaysOutTheButtonsByThePlayButtonsWidth) {
    EditLayer* editor = open(kBlankLevel);
    // Positions are worked out from the real width of the "play" button, so the test holds for any
    // font size. 720 is the width of the screen and 360 its middle.
    float w = button(editor, "play")->getBoundingBox().size.width;
    ASSERT_GT(w, 0);
    EXPECT_EQ(button(editor, "prev")->getPosition(), fz::Vec2(360 - w, 30.5f));
    EXPECT_EQ(button(editor, "next")->getPosition(), fz::Vec2(360 + w, 30.5f));
    EXPECT_EQ(button(editor, "clear")->getPosition(), fz::Vec2(w / 2, 30.5f));
    EXPECT_EQ(button(editor, "-")->getPosition(), fz::Vec2(720 - 2.5f * w, 91.5f));
    EXPECT_EQ(editor->shotLabel->getPosition(), fz::Vec2(720 - 1.5f * w, 91.5f));
    EXPECT_EQ(button(editor, "+")->getPosition(), fz::Vec2(720 - 0.5f * w, 91.5f));
    EXPECT_FLOAT_EQ(editor->barTopY, 1160);
    // 100 rows of eleven cells. The level is blank, so these children belong to the cells
    // themselves and not to bubbles.
    EXPECT_EQ(editor->bar->getChildrenCount(), 1100u);
}

TEST_F(Editor, PrevAtTheFirstLevelAndNextAtTheLastDoNothing) {
    EditLayer* editor = open(0);
    press(editor, "prev");
    // Half a second leaves time for a scene change to happen. The same pointer afterwards shows
    // that the editor was not replaced, and the empty save that the press did not write the board
    // either.
    runtime.advance(0.5f);
    EXPECT_EQ(running(), editor);
    EXPECT_EQ(saved(0), "");

    editor = open(EDITOR_LAST_LEVEL);
    press(editor, "next");
    runtime.advance(0.5f);
    EXPECT_EQ(running(), editor);
    EXPECT_EQ(current_game_level, EDITOR_LAST_LEVEL);
    EXPECT_EQ(saved(EDITOR_LAST_LEVEL), "");
}

TEST_F(Editor, NextAndPrevSaveAndOpenTheNeighbouringLevel) {
    // The neighbour is written before the editor opens, so that "next" finds a known level there
    // instead of a packaged one.
    writeLevel(6, level(9, rowWith(1, 7)));
    EditLayer* editor = open(5, level(4, rowWith(0, 2)));
    press(editor, "+");
    press(editor, "next");
    runtime.advance(0.5f);
    EXPECT_EQ(saved(5), level(5, rowWith(0, 2)));
    EditLayer* next = running();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, editor);
    EXPECT_EQ(current_game_level, 6);
    EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), 6);
    EXPECT_EQ(next->shotCount, 9);
    EXPECT_EQ(type(next, 0, 1), BUBBLE_COLOR_7);

    press(next, "prev");
    runtime.advance(0.5f);
    EXPECT_EQ(current_game_level, 5);
    // Level 6 was not touched and is saved all the same: "prev" and "next" write the board without
    // asking whether it changed. The "back" button differs in this.
    EXPECT_EQ(saved(6), level(9, rowWith(1, 7)));
    // The editor reopens what it last saved, not the level file under it.
    EXPECT_EQ(running()->shotCount, 5);
}

// A quick double tap delivers both presses before the next frame.
TEST_F(Editor, ADoubleTapOnPrevOrNextMovesOneLevelAndSavesOnlyTheBoardShown) {
    const struct {
        const char* title;
        int from, reached;
    } cases[] = {{"next", 60, 61}, {"prev", 100, 99}};
    for (const auto& c : cases) {
        // The shots and the bubble mark this board. If the second press acted on the level already
        // moved to, they would turn up in the save of c.reached.
        EditLayer* editor = open(c.from, level(7, rowWith(3, 4)));
        fz::Vec2 at = button(editor, c.title)->getPosition();
        // No frame runs between the two taps, so the old editor gets both presses. The second must
        // neither move on to 62 (or 98) nor save again under the new level number.
        runtime.tap(at);
        runtime.tap(at);
        runtime.advance(0.5f);
        EXPECT_EQ(current_game_level, c.reached) << c.title;
        EXPECT_EQ(saved(c.from), level(7, rowWith(3, 4))) << c.title;
        EXPECT_EQ(saved(c.reached), "") << c.title << ": the board shown was saved under another level";
        ASSERT_NE(running(), nullptr);
        EXPECT_NE(running(), editor);
    }
}

// The back key keeps an edited board, as leaving by "prev" or "next" does.
TEST_F(Editor, BackKeySavesTheBoardAndLeavesForTheTitle) {
    EditLayer* editor = open(4, level(12, rowWith(0, 8)));
    press(editor, "-");
    runtime.pressBack();
    // Both presses come before the step that changes the scene. The save must hold 12 - 1 = 11
    // shots.
    runtime.pressBack();  // a second press before the scene changes saves nothing twice
    runtime.step();
    EXPECT_EQ(saved(4), level(11, rowWith(0, 8)));
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<StartScene*>(scene->getChildren().front()), nullptr);
}

TEST_F(Editor, PlaySavesAndPlaysTheBoardJustSaved) {
    EditLayer* editor = open(2, level(12, rowWith(0, 8)));
    press(editor, "-");
    tapAndSettle(kColour3);
    tapCell(editor, 0, 5);
    press(editor, "play");
    runtime.advance(0.5f);
    // 8 is colour 1 with a candy, which is why the play scene counts one candy below. The 3 in
    // column 5 was placed by the tap.
    EXPECT_EQ(saved(2), level(11, "8,0,0,0,0,3,0,0,0,0,0"));
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    auto* play = dynamic_cast<PlayLayer*>(scene->getChildren().front());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(current_game_level, 2);
    EXPECT_EQ(play->shotCount, 11);
    // The play scene rotates colours, so the test asks whether a bubble is there and does not
    // compare its type.
    EXPECT_NE(play->board[0][0], nullptr);
    EXPECT_NE(play->board[0][5], nullptr);
    EXPECT_EQ(play->candyTotal, 1);

    // Every other way into play (the level selection, the shop, --level N)
    // plays the saved edit too.
    fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
    runtime.step();
    // `play` belongs to the scene that was just replaced, so from here on the checks go through
    // playLayer.
    EXPECT_EQ(playLayer->shotCount, 11);
    EXPECT_NE(playLayer->board[0][5], nullptr);
}

// ---- a designer's comforts ----

TEST_F(Editor, ScrollingStopsAtTheBoardsCeilingAndFloor) {
    EditLayer* editor = open(kBlankLevel);
    runtime.touchDown(fz::Vec2(360, 700));
    runtime.touchMove(fz::Vec2(360, 300));
    // Checked with the finger still down as well as after it lifts: the board must not overshoot
    // during the drag and spring back later.
    EXPECT_FLOAT_EQ(editor->bar->getPositionY(), editor->barTopY) << "row 0 stays under the header";
    runtime.touchUp(fz::Vec2(360, 300));
    runtime.step();
    EXPECT_FLOAT_EQ(editor->bar->getPositionY(), editor->barTopY);

    // Twenty drags of 800 points ask for 16000 in all, far more than the 6100 that a hundred rows
    // of 61 points would fill. The board surely ends up against its limit.
    for (int drag = 0; drag < 20; ++drag) {
        runtime.touchDown(fz::Vec2(360, 300));
        runtime.touchMove(fz::Vec2(360, 1100));
        runtime.touchUp(fz::Vec2(360, 1100));
        runtime.step();
    }
    // The last row's lower edge rests on the palette, no higher.
    fz::Vec2 lastRow = cellOnScreen(editor, 99, 0);
    EXPECT_NEAR(lastRow.y - 30.5f, 274.5f, 0.01f);
    const float floor = editor->bar->getPositionY();
    runtime.touchDown(fz::Vec2(360, 600));
    runtime.touchMove(fz::Vec2(360, 700));
    EXPECT_FLOAT_EQ(editor->bar->getPositionY(), floor);
    runtime.touchMove(fz::Vec2(360, 500));
    // The position follows from where the touch began: 500 - 600 = -100. If each move were added
    // to the position already held at the limit, the last one (700 to 500) would give floor - 200.
    EXPECT_FLOAT_EQ(editor->bar->getPositionY(), floor - 100) << "and it comes back down with the finger";
    runtime.touchUp(fz::Vec2(360, 500));
}

// A bubble linked neither to row 0 nor to a stone would float in play: it
// is tinted and counted until it hangs again.
TEST_F(Editor, BubblesThatWouldFloatAreFlaggedUntilTheyHangAgain) {
    EditLayer* editor = open(3, level(10, rowWith(4, 1) + "\\n" + kEmptyRow + "\\n" + rowWith(4, 2)));
    ASSERT_EQ(type(editor, 2, 4), BUBBLE_COLOR_2);
    // Follows the cell's pointer without a check, so it may be asked about occupied cells alone.
    auto tinted = [&](int row, int col) { return editor->board[row][col]->getColor() != fz::Color3B::WHITE; };
    EXPECT_EQ(editor->floatingCount, 1);
    EXPECT_TRUE(tinted(2, 4));
    EXPECT_FALSE(tinted(0, 4));

    tapAndSettle(kColour3);
    tapCell(editor, 1, 4);  // (1, 4) touches (0, 4) and (2, 4)
    EXPECT_EQ(editor->floatingCount, 0);
    EXPECT_FALSE(tinted(2, 4));

    // Colour 3 is still selected and the cell holds colour 3, so this tap removes the bubble that
    // linked the other two.
    tapCell(editor, 1, 4);  // taken away again
    EXPECT_EQ(editor->floatingCount, 1);
    tapAndSettle(kStone1);
    tapCell(editor, 3, 4);  // a stone holds up what touches it
    // The stone hangs below the top row with nothing above it but the bubble it holds, and it is
    // not counted as floating itself.
    EXPECT_EQ(editor->floatingCount, 0);
    EXPECT_FALSE(tinted(2, 4));

    press(editor, "clear");
    EXPECT_EQ(editor->floatingCount, 0);
}

TEST_F(Editor, BackGoesToTheTitleKeepingOnlyAnEditedBoard) {
    EditLayer* editor = open(4, level(9, rowWith(2, 3)));
    press(editor, "back");
    runtime.advance(0.2f);
    EXPECT_NE(dynamic_cast<StartScene*>(fz::Director::getInstance()->getRunningScene()->getChildren().front()), nullptr);
    EXPECT_EQ(saved(4), "") << "a board only looked at leaves no copy";

    editor = open(4, level(9, rowWith(2, 3)));
    // One press on "+" is enough to count as an edit; the board itself need not change.
    press(editor, "+");
    press(editor, "back");
    runtime.advance(0.2f);
    EXPECT_EQ(saved(4), level(10, rowWith(2, 3)));
}

TEST_F(Editor, TheShotCountIsLabelled) {
    EditLayer* editor = open(kBlankLevel);
    fz::Label* name = nullptr;
    for (fz::Node* child : editor->getChildren())
        if (auto* label = dynamic_cast<fz::Label*>(child); label && label->getString() == "shots") name = label;
    ASSERT_NE(name, nullptr);
    fz::Button* less = button(editor, "-");
    EXPECT_FLOAT_EQ(name->getPositionY(), less->getPositionY());
    // The name must end before the "-" button begins, at the same height, so that the two read as
    // one line without overlapping.
    EXPECT_LT(name->getBoundingBox().getMaxX(), less->getBoundingBox().getMinX());
}

}  // namespace
