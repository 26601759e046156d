// The play scene's layer: the board, the shooter, the header and all play
// state of one level. Exactly one lives at a time; the global playLayer
// points to it from the start of its init, and the board rules, pop-ups,
// effects and the result screen reach the play state through that pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fz/layer.h"
#include "fz/ref_list.h"
#include "fz/sprite.h"
#include "fz/types.h"

#include "board/bubble.h"
#include "board/row_col.h"
#include "play/my_point.h"
#include "props/prop.h"

namespace fz {
class Event;
class Label;
class Scene;
class Touch;
}  // namespace fz
class HiddenCandyMarker;
namespace aim {
struct Path;
}

constexpr int BOARD_ROWS = board::kRows;
constexpr int BOARD_COLS = board::kCols;

// Stored and compared as numbers; 2 and 4 are deliberately unused.
enum GameState {
    GAME_OPENING = 0,
    GAME_SHOOTING = 1,
    GAME_AIMING = 3,
    GAME_FAILED = 5,
    GAME_PASSED = 6,
};

class PlayLayer : public fz::Layer {
public:
    static PlayLayer* create();
    // A new scene whose only child is a new play layer for current_game_level.
    static fz::Scene* createScene();
    // The same, playing `levelText` instead of the level's file: the editor
    // plays the board it has just saved.
    static fz::Scene* createSceneWithLevelText(const std::string& levelText);
    // Registers the shared effect pictures, animations and the score digits;
    // once per run (hasPreLoadPlayScence).
    static void preLoad();
    // Starts decoding the pictures the play scene opens with and preloads, so
    // that the frame opening it decodes none; the shop calls it.
    static void prefetchPictures();
    // Loads the next part of the preload (it is spread over frames).
    void preloadNextPart();
    void finishPreload();

    // Saves the store and drops the references of every list.
    ~PlayLayer() override;
    bool init() override;

    // ---- level loading ----
    // Fills the board, the shot and candy counters from the level file of
    // current_game_level.
    // False when no playable level file exists.
    bool initBoard();
    void leaveUnplayableLevel();

    // ---- aiming ----
    // The board is at rest with a bubble in the cannon: a touch may aim,
    // swap or fire. Every touch handler asks this, and so does the bot.
    bool acceptsAim() const;
    bool onTouchBegan(fz::Touch* touch, fz::Event* event) override;
    void onTouchMoved(fz::Touch* touch, fz::Event* event) override;
    bool isValidTouch(fz::Vec2 touchPoint, fz::Vec2 startPoint);
    void calculatePath(fz::Touch* touch);
    bool isCollsion(fz::Vec2 point);
    bool adjustCollisionWithBorder(fz::Vec2& direction, fz::Vec2& previous, fz::Vec2& current);
    void drawPath(fz::Touch* touch);
    // The cell belongs to a board bubble that may burst while the layer still
    // looks at it, so the layer holds a reference of its own; null clears it.
    void setCollidedRowCol(RowCol* cell);

    // ---- shot flight and settling ----
    void onTouchEnded(fz::Touch* touch, fz::Event* event) override;
    void update(float dt) override;
    void handleCollison();
    void adjustCollison();
    void adjustAddBubble(RowCol* cell);
    void adjustRemoveBubble();

    // ---- shooter queue and scrolling ----
    void generateWaitBubble();
    void moveWaitToReady();
    void swapeBubble();
    void shootReadyBubbleToBar();
    void moveBarToRightPostion();
    void moveBarToSuitablePostion(float dt);
    // The top visible row, searched upwards from `row`.
    int getHighestRowByLowest(int row);
    // The screen x of every candy on the board scrolled out of sight above
    // the play area.
    std::vector<float> candiesAboveView();
    // Once a frame: the marker follows when the board moved or lost a candy.
    void refreshHiddenCandyMarker();

    // ---- score, stars and the end of a level ----
    void addScore(int points);
    int getScore();
    void setScore(int value);
    void increamentScore(float dt);
    float getStarValue();
    void showGameOver(GameState result);

    // ---- state, in declaration order; every rule reads these directly ----
    fz::Vec2 shootVector;
    // Plain pointers: the bubbles are children of bar, which keeps them alive.
    Bubble* board[BOARD_ROWS][BOARD_COLS] = {};
    // Search scratch marks; true means not yet reached / not yet expanded.
    bool tempBoard[BOARD_ROWS][BOARD_COLS] = {};
    bool tempBoard1[BOARD_ROWS][BOARD_COLS] = {};
    Bubble* waitBubble = nullptr;
    Bubble* readyBubble = nullptr;
    Bubble* shootBubble = nullptr;
    fz::RefList<Bubble> stoneList;
    // The scrolling board node: bubbles, aiming dots and floating texts.
    fz::Sprite* bar = nullptr;
    // Resting y of bar and also its lowest: scrolling only lifts it.
    float barTopY = 0.0f;
    GameState state = GAME_OPENING;
    fz::RefList<fz::Sprite> dotList;
    fz::RefList<MyPoint> pathList;
    int lowestRow = 0;
    int highestRow = 0;
    int pathIndex = -1;
    RowCol* collidedRowCol = nullptr;
    bool isBarMoving = false;
    int collisionEffectCount = 0;
    fz::RefList<RowCol> stone1List;
    fz::RefList<RowCol> stone2List;
    fz::RefList<RowCol> stone3List;
    fz::RefList<RowCol> leafList;
    int candyCount = 0;
    int candyTotal = 0;
    // Kept scrambled, as the store would write it; "MA==" is 0.
    std::string score = "MA==";
    int savedScore = 0;
    bool isSwapTouch = false;
    fz::Label* scoreLabel = nullptr;
    int bulletCount = 0;
    fz::Sprite* cannon = nullptr;
    fz::Sprite* waiter = nullptr;
    fz::Sprite* starBar = nullptr;
    int fallingCount = 0;
    fz::Label* shotLabel = nullptr;
    int shotCount = 0;
    int shotTotal = 0;
    bool transparentHit = false;
    fz::RefList<Prop> propList;
    bool poisonEnabled = true;
    int comboCount = 0;
    float barTargetY = 0.0f;
    bool isIntroTouch = false;
    // Kept off screen; the buy-shots pop-up sells through it.
    Prop* addBubbleProp = nullptr;
    int swapCount = 0;
    std::size_t preloadedParts = 0;
    fz::Label* candyLabel = nullptr;
    // Set once the level is won or lost (or cannot be played at all): from
    // then on the pause menu stays shut, so nothing can leave the level
    // before its result is recorded.
    bool levelDecided = false;
    // Shows the candies above the top edge; a child of the layer.
    HiddenCandyMarker* hiddenCandyMarker = nullptr;
    // Score texts on the board, each held with one reference, so that new
    // ones can be kept apart from them without a walk over every bubble.
    fz::RefList<fz::Node> floatingScores;

protected:
    PlayLayer() = default;

private:
    void addBackground();
    void addBar();
    void addCannon();
    void addShotCounter();
    void addWaiter();
    void addProps();
    void addBorders();
    void addHeader();
    void clearBoard();
    void addTouchListener();
    void addAimingDots();
    void addHiddenCandyMarker();
    void startOpeningScroll();
    void scheduleTipAfterPreload();
    void placeLoadedBubble(Bubble* bubble, int row, int col);
    static PlayLayer* createPlaying(std::optional<std::string> levelText);

    // Played instead of the level's file when set.
    std::optional<std::string> givenLevelText;
    // What the hidden-candy marker was last worked out from.
    float markerBarY = 0.0f;
    int markerCandyCount = -1;
    // The path last traced: a touch traces one on every move while aiming,
    // and reusing its room spares the allocations.
    std::unique_ptr<aim::Path> tracedPath;
    void keepPathPoints(const aim::Path& path);
    std::size_t showPath(fz::Touch* touch);
};
