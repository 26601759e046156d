// The level editor: builds the board of the current level by touch and
// writes it back as a level text. Each level shown is a fresh scene.
#pragma once

#include <string>

#include "fz/layer.h"
#include "fz/types.h"

#include "board/bubble.h"
#include "board/row_col.h"

namespace fz {
class Button;
class Event;
class Label;
class Scene;
class Sprite;
class Touch;
}  // namespace fz

constexpr int EDITOR_ROWS = board::kRows;
constexpr int EDITOR_COLS = board::kCols;
constexpr int EDITOR_PALETTE_SIZE = 20;
// The store and the packaged level files end with this index.
constexpr int EDITOR_LAST_LEVEL = 191;

class EditLayer : public fz::Layer {
public:
    static fz::Scene* createScene();
    static EditLayer* create();

    bool init() override;
    bool initWaitBubble();
    void initBoard1();

    bool onTouchBegan(fz::Touch* touch, fz::Event* event) override;
    void onTouchMoved(fz::Touch* touch, fz::Event* event) override;
    void onTouchEnded(fz::Touch* touch, fz::Event* event) override;

    EditLayer* adjustAddBubble(RowCol* cell);
    EditLayer* adjustRemoveBubble();
    void saveData1();

    // The level text saveData1 writes, as it stands now.
    std::string levelText() const;

    Bubble* board[EDITOR_ROWS][EDITOR_COLS] = {};
    Bubble* waitBubbles[EDITOR_PALETTE_SIZE] = {};
    Bubble* selectedBubble = nullptr;
    fz::Sprite* bar = nullptr;
    float barTopY = 0;
    bool isMoved = false;
    int lowestRow = 0;
    fz::Vec2 touchStart;
    fz::Vec2 barStart;
    int shotCount = 0;
    fz::Label* shotLabel = nullptr;
    // Set by the first press that leaves the editor ("play", "prev", "next",
    // "back"): from then on touches are ignored, since a second leaving press
    // would save this board under the level the first one already moved to.
    bool isLeaving = false;
    // Bubbles that hang neither from the top row nor from a stone: shown
    // tinted, counted in the header, and reported by `level check`.
    int floatingCount = 0;

protected:
    EditLayer() = default;

private:
    void addScenery();
    void addCellMarkers();
    void addTouchListener();
    void addButtons();
    float clampedBarY(float y) const;
    void flagFloatingBubbles();
    void backToTitle();
    fz::Button* addButton(const char* title, const fz::Vec2& position, void (EditLayer::*action)());

    void placeBubble(Bubble* bubble, int row, int col);
    void removeBubble(int row, int col);
    void tapBoard(const fz::Vec2& location);
    void editOccupiedCell(Bubble* bubble, int row, int col);
    void toggleCandy(Bubble* bubble);
    void togglePoison(Bubble* bubble);
    void tapPalette(const fz::Vec2& location);
    std::string rowCodes(int row) const;

    void play();
    void previousLevel();
    void nextLevel();
    void switchToLevel(int level);
    void clear();
    void lessShots();
    void moreShots();
    void showShotCount();

    fz::Label* headerLine = nullptr;
    // The level text as loaded, to tell whether leaving must save.
    std::string loadedText;
};
