#include "editor/edit_layer.h"

#include <cstdlib>

#include "board/bubble_manager.h"
#include "board/hanging.h"
#include "board/bubble_pictures.h"
#include "fz/action.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/level_text.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
const char* const kButtonPicture = "button.png";
constexpr float kButtonTitleSize = 30;
constexpr float kBubbleRadius = 30.5f;
constexpr int kCandyTool = 18;
constexpr int kPoisonTool = 19;
// Board taps lie above the palette panel, palette taps inside its rows; the
// strip between the two belongs to neither.
constexpr float kBoardBandBottom = 274.5f;
constexpr float kPaletteBandTop = 244;
// A finger that wanders this far is scrolling the board, not tapping a cell.
constexpr float kDragThreshold = 30.5f;
constexpr float kSelectTime = 0.1f;
constexpr float kSelectedScale = 1.3f;
constexpr float kTransitionTime = 0.2f;
// A bubble that would float in play is drawn faded and reddened, like a
// ghost, until it hangs again.
const fz::Color3B kFloatingTint(255, 150, 150);
constexpr uint8_t kFloatingOpacity = 130;
const fz::Color3B kWarningColour(255, 200, 80);
const fz::Color3B kHintColour(184, 196, 216);

bool isColourType(BUBBLE_TYPE type) { return type >= BUBBLE_COLOR_1 && type <= BUBBLE_COLOR_7; }

// What a cell code shows in the editor: the code's own colour, never rotated,
// so the author sees what the file says.
CellContent editorContentOfCode(int code) {
    CellContent content;
    if (code >= 1 && code <= 7) {
        content.type = static_cast<BUBBLE_TYPE>(code);
    } else if (code >= 8 && code <= 14) {
        content.type = static_cast<BUBBLE_TYPE>(code - 7);
        content.candy = true;
    } else if (code >= 15 && code <= 21) {
        content.type = static_cast<BUBBLE_TYPE>(code - 14);
        content.poison = true;
    } else if (code >= 22 && code <= LEVEL_MAX_CODE) {
        content.type = static_cast<BUBBLE_TYPE>(code - 14);
    }
    return content;
}

// The format knows neither a poison coat nor a candy on a special bubble, so
// a special writes the code of the bare special whatever it carries.
int cellCode(const Bubble* bubble) {
    if (!bubble) return 0;
    int type = bubble->getBType();
    if (!isColourType(bubble->getBType())) return type + 14;
    if (bubble->candy) return type + 7;
    if (bubble->poison) return type + 14;
    return type;
}

// The palette slot of entry `index`: two rows of bubbles along the bottom.
fz::Vec2 palettePosition(int index) {
    if (index <= 10) return fz::Vec2(kBubbleRadius + 61 * index, 213.5f);
    return fz::Vec2(kBubbleRadius + 61 * (index - 11), 152.5f);
}

Bubble* createPaletteEntry(int index) {
    if (index == kCandyTool) return Bubble::create(BUBBLE_NONE, true, false);
    if (index == kPoisonTool) return Bubble::create(BUBBLE_NONE, false, true);
    return Bubble::create(static_cast<BUBBLE_TYPE>(index + 1));
}

std::string seasonName(const char* format) { return fz::stringFormat(format, game_first_level); }

void logRepairs(const LevelDescription& level) {
    if (level.repairs.empty()) return;
    std::string where = fz::stringFormat("editor, level %d", current_game_level + 1);
    std::string line = describeRepair(where, level.repairs.front());
    if (level.repairs.size() > 1) line += fz::stringFormat(" (and %zu more repairs)", level.repairs.size() - 1);
    fz::log("%s", line.c_str());
}

}  // namespace

fz::Scene* EditLayer::createScene() {
    fz::Scene* scene = fz::Scene::create();
    if (EditLayer* layer = EditLayer::create()) scene->addChild(layer);
    return scene;
}

EditLayer* EditLayer::create() {
    auto* layer = new EditLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool EditLayer::init() {
    if (!fz::Layer::init()) return false;
    current_game_level = levelInRange(DataManager::getInstance()->getCurrentLevel());
    game_first_level = current_game_level / LEVELS_PER_SEASON;
    game_second_level = current_game_level % LEVELS_PER_SEASON;
    fz::Director* director = fz::Director::getInstance();
    visibleSize = director->getVisibleSize();
    director->setDisplayStats(false);
    // The back key does what the back button does.
    onBackKey(this, [this] {
        if (!isLeaving) backToTitle();
    });

    fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
    router::preloadSeasonPictures();
    PlayLayer::preLoad();

    addScenery();
    addCellMarkers();
    initBoard1();
    initWaitBubble();
    addTouchListener();
    addButtons();
    loadedText = levelText();
    flagFloatingBubbles();
    return true;
}

void EditLayer::addScenery() {
    fz::Sprite* background = fz::Sprite::create(seasonName("bg/bg_%d.jpg"));
    background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(background);

    fz::Sprite* cannonBase = fz::Sprite::createWithSpriteFrameName(seasonName("cannon_bottom_%d.png"));
    cannonBase->setPosition(360, visibleSize.height / 2 - 427);
    addChild(cannonBase);

    barTopY = visibleSize.height - 120;
    bar = fz::Sprite::createWithSpriteFrameName(seasonName("bar_%d.png"));
    bar->setAnchorPoint(fz::Vec2(0.5f, 0.0f));
    bar->setPosition(369.25f, barTopY);
    addChild(bar);

    // The editor's own header, a tool bar rather than the play header with its
    // empty score boxes. It reaches up to the top edge, so the board never
    // shows above it when scrolled; its lower 100 points stand where the play
    // header would, keeping the level label at (50, 55) in it.
    fz::Sprite* header = fz::Sprite::create("bg/editor_header.png");
    header->setAnchorPoint(fz::Vec2(0.5f, 50.0f / header->getContentSize().height));
    header->setPosition(360, visibleSize.height - 60);
    addChild(header);
    fz::Label* levelLabel = fz::Label::createWithTTF(fz::stringFormat("%d", current_game_level + 1), kFont, 30);
    levelLabel->setPosition(50, 55);
    header->addChild(levelLabel);
    // How to edit, or, while some bubble hangs from nothing, a warning.
    headerLine = fz::Label::createWithTTF("", kFont, 22);
    headerLine->setAnchorPoint(fz::Vec2(0, 0.5f));
    headerLine->setPosition(112, 32);
    header->addChild(headerLine);
}

// The board's floor: row 99's lower edge stops at the palette; its ceiling:
// row 0 stays under the header.
float EditLayer::clampedBarY(float y) const {
    RowCol lastRow(EDITOR_ROWS - 1, 0);
    const float floorY = kBoardBandBottom - BubbleManager::getPostionByRowCol(&lastRow).y + kBubbleRadius;
    return y < barTopY ? barTopY : y > floorY ? floorY : y;
}

void EditLayer::flagFloatingBubbles() {
    for (auto& row : board)
        for (Bubble* bubble : row)
            if (bubble) {
                bubble->setColor(fz::Color3B::WHITE);
                bubble->setOpacity(255);
            }
    std::vector<BoardCell> floating = floatingCells([this](int row, int col) {
        return board[row][col] ? board[row][col]->getBType() : BUBBLE_NONE;
    });
    for (const BoardCell& cell : floating) {
        board[cell.row][cell.col]->setColor(kFloatingTint);
        board[cell.row][cell.col]->setOpacity(kFloatingOpacity);
    }
    floatingCount = static_cast<int>(floating.size());
    if (floating.empty()) {
        headerLine->setString("Tap a cell to place, drag to scroll");
        headerLine->setColor(kHintColour);
        return;
    }
    // Short enough to stay clear of the back button.
    headerLine->setString(floating.size() == 1 ? "1 faded bubble would float"
                                               : fz::stringFormat("%zu faded bubbles would float", floating.size()));
    headerLine->setColor(kWarningColour);
}

void EditLayer::addCellMarkers() {
    for (int row = 0; row < EDITOR_ROWS; ++row)
        for (int col = 0; col < EDITOR_COLS; ++col) {
            fz::Sprite* marker = fz::Sprite::create(bubbleImageNames[BUBBLE_NONE]);
            RowCol cell(row, col);
            marker->setPosition(BubbleManager::getPostionByRowCol(&cell));
            bar->addChild(marker);
        }
}

bool EditLayer::initWaitBubble() {
    // The tool panel, in the look of the editor's header; it covers the board's
    // bar where the two meet.
    fz::Sprite* panel = fz::Sprite::create("bg/editor_palette.png");
    panel->setAnchorPoint(fz::Vec2(0, 0));
    panel->setPosition(0, 0);
    addChild(panel);
    for (int index = 0; index < EDITOR_PALETTE_SIZE; ++index) {
        waitBubbles[index] = createPaletteEntry(index);
        waitBubbles[index]->setPosition(palettePosition(index));
        addChild(waitBubbles[index]);
    }
    return true;
}

// The shared reader repairs what a damaged text gets wrong (an "s" that is no
// integer, an "e" that is no string, rows or codes beyond the board, codes
// without a bubble); the editor takes its codes without the colour rotation.
void EditLayer::initBoard1() {
    LevelDescription level = readLevelText(DataManager::getInstance()->getLevelData(current_game_level));
    logRepairs(level);
    if (level.hasShots) shotCount = level.shots;
    for (int row = 0; row < EDITOR_ROWS; ++row)
        for (int col = 0; col < EDITOR_COLS; ++col) {
            if (level.codes[row][col] == 0) continue;
            CellContent content = editorContentOfCode(level.codes[row][col]);
            placeBubble(Bubble::create(content.type, content.candy, content.poison), row, col);
            if (row > lowestRow) lowestRow = row;
        }
}

void EditLayer::placeBubble(Bubble* bubble, int row, int col) {
    bubble->setRowCol(RowCol::create(row, col));
    bubble->setPosition(BubbleManager::getPostionByRowCol(bubble->getRowCol()));
    bar->addChild(bubble);
    board[row][col] = bubble;
}

void EditLayer::removeBubble(int row, int col) {
    board[row][col]->removeFromParent();
    board[row][col] = nullptr;
    adjustRemoveBubble();
}

void EditLayer::addTouchListener() {
    auto* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](fz::Touch* touch, fz::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](fz::Touch* touch, fz::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    fz::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// ---- touches ----

bool EditLayer::onTouchBegan(fz::Touch* touch, fz::Event*) {
    if (isLeaving) return false;
    touchStart = touch->getLocation();
    barStart = bar->getPosition();
    isMoved = false;
    return true;
}

void EditLayer::onTouchMoved(fz::Touch* touch, fz::Event*) {
    bar->setPositionY(clampedBarY(barStart.y + (touch->getLocation().y - touchStart.y)));
    isMoved = true;
}

void EditLayer::onTouchEnded(fz::Touch* touch, fz::Event*) {
    fz::Vec2 location = touch->getLocation();
    if (isMoved) {
        bar->setPositionY(clampedBarY(barStart.y + (location.y - touchStart.y)));
        int distance = static_cast<int>(location.y - touchStart.y);
        if (std::abs(distance) > kDragThreshold) return;
    }
    if (location.y > kBoardBandBottom && location.y < visibleSize.height - 120) {
        tapBoard(location);
        flagFloatingBubbles();
    } else if (location.y < kPaletteBandTop) {
        tapPalette(location);
    }
}

void EditLayer::tapBoard(const fz::Vec2& location) {
    RowCol* cell = BubbleManager::getRowColByPostion(bar->convertToNodeSpace(location));
    int row = cell->row;
    int col = cell->col;
    cell->release();
    if (!BubbleManager::isValidPos(row, col)) return;

    if (board[row][col]) {
        editOccupiedCell(board[row][col], row, col);
        return;
    }
    if (!selectedBubble || selectedBubble->getBType() == BUBBLE_NONE) return;
    placeBubble(Bubble::create(selectedBubble->getBType()), row, col);
    adjustAddBubble(board[row][col]->getRowCol());
}

void EditLayer::editOccupiedCell(Bubble* bubble, int row, int col) {
    if (selectedBubble == waitBubbles[kCandyTool]) {
        toggleCandy(bubble);
    } else if (selectedBubble == waitBubbles[kPoisonTool]) {
        togglePoison(bubble);
    } else if (!selectedBubble || bubble->getBType() == selectedBubble->getBType()) {
        removeBubble(row, col);
    } else {
        bubble->changeTo(selectedBubble->getBType());
    }
}

void EditLayer::toggleCandy(Bubble* bubble) {
    if (bubble->candy) {
        bubble->candy->removeFromParent();
        bubble->candy = nullptr;
        return;
    }
    bubble->addCandy();
}

void EditLayer::togglePoison(Bubble* bubble) {
    if (bubble->poison) {
        bubble->poison->removeFromParent();
        bubble->poison = nullptr;
        return;
    }
    bubble->poison = fz::Sprite::create("bubble/poison.png");
    bubble->poison->setPosition(kBubbleRadius, kBubbleRadius);
    bubble->addChild(bubble->poison);
}

void EditLayer::tapPalette(const fz::Vec2& location) {
    selectedBubble = nullptr;
    for (Bubble* entry : waitBubbles) {
        if (entry->getScale() > 1) {
            entry->runAction(fz::ScaleTo::create(kSelectTime, 1));
            break;
        }
    }
    for (Bubble* entry : waitBubbles) {
        if (entry->getPosition().distance(location) < kBubbleRadius) {
            entry->runAction(fz::ScaleTo::create(kSelectTime, kSelectedScale));
            selectedBubble = entry;
            break;
        }
    }
}

EditLayer* EditLayer::adjustAddBubble(RowCol* cell) {
    if (lowestRow < cell->row) lowestRow = cell->row;
    return this;
}

EditLayer* EditLayer::adjustRemoveBubble() {
    for (int row = lowestRow; row >= 0; --row)
        for (int col = 0; col < EDITOR_COLS; ++col)
            if (board[row][col]) {
                lowestRow = row;
                return this;
            }
    return this;
}

// ---- the level text ----

std::string EditLayer::rowCodes(int row) const {
    std::string codes;
    for (int col = 0; col < EDITOR_COLS; ++col) {
        if (col > 0) codes += ",";
        codes += std::to_string(cellCode(board[row][col]));
    }
    return codes;
}

std::string EditLayer::levelText() const {
    std::string text = fz::stringFormat("{\"s\":%d,\"e\":\"", shotCount);
    for (int row = 0; row <= lowestRow; ++row) {
        text += rowCodes(row);
        // The JSON escape of a line feed, so "e" holds one line per row.
        if (row < lowestRow) text += "\\n";
    }
    return text + "\"}";
}

void EditLayer::saveData1() { DataManager::getInstance()->saveLevelData(current_game_level, levelText().c_str()); }

// ---- buttons ----

fz::Button* EditLayer::addButton(const char* title, const fz::Vec2& position, void (EditLayer::*action)()) {
    fz::Button* button = fz::Button::create(kButtonPicture, "", "");
    button->setTitleText(title);
    button->setTitleFontSize(kButtonTitleSize);
    button->setPosition(position);
    button->addTouchEventListener([this, action](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED && !isLeaving) (this->*action)();
    });
    addChild(button);
    return button;
}

void EditLayer::addButtons() {
    fz::Button* playButton = addButton("play", fz::Vec2(360, 30.5f), &EditLayer::play);
    float w = playButton->getBoundingBox().size.width;
    float vw = visibleSize.width;
    addButton("prev", fz::Vec2(360 - w, 30.5f), &EditLayer::previousLevel);
    addButton("next", fz::Vec2(360 + w, 30.5f), &EditLayer::nextLevel);
    addButton("clear", fz::Vec2(w * 0.5f, 30.5f), &EditLayer::clear);
    addButton("back", fz::Vec2(vw - 0.5f * w - 10, visibleSize.height - 60), &EditLayer::backToTitle);
    fz::Label* shotsName = fz::Label::createWithTTF("shots", kFont, 30);
    shotsName->setAnchorPoint(fz::Vec2(1, 0.5f));
    shotsName->setPosition(vw - 3 * w - 10, 91.5f);
    addChild(shotsName);
    addButton("-", fz::Vec2(vw - 2.5f * w, 91.5f), &EditLayer::lessShots);
    shotLabel = fz::Label::createWithTTF("", kFont, 30);
    shotLabel->setPosition(vw - 1.5f * w, 91.5f);
    showShotCount();
    addChild(shotLabel);
    addButton("+", fz::Vec2(vw - 0.5f * w, 91.5f), &EditLayer::moreShots);
}

void EditLayer::play() {
    isLeaving = true;
    saveData1();
    // The level files are packaged and the editor saves beside them, so the
    // board just saved is handed to play directly.
    fz::Director::getInstance()->replaceScene(
        fz::TransitionSlideInL::create(kTransitionTime, router::playSceneWithLevelText(levelText())));
}

void EditLayer::previousLevel() {
    if (current_game_level > 0) switchToLevel(current_game_level - 1);
}

void EditLayer::nextLevel() {
    if (current_game_level < EDITOR_LAST_LEVEL) switchToLevel(current_game_level + 1);
}

void EditLayer::switchToLevel(int level) {
    isLeaving = true;
    saveData1();
    current_game_level = level;
    DataManager::getInstance()->setCurrentLevel(current_game_level);
    fz::Director::getInstance()->replaceScene(fz::TransitionSlideInL::create(kTransitionTime, EditLayer::createScene()));
}

// An edited board is kept, as "prev" and "next" keep it; one left as it was
// loaded writes nothing: the editor's save is what the game plays from then
// on, so a mere look at a level must leave no copy of it behind.
void EditLayer::backToTitle() {
    isLeaving = true;
    if (levelText() != loadedText) saveData1();
    fz::Director::getInstance()->replaceScene(router::titleScene());
}

void EditLayer::clear() {
    for (auto& row : board)
        for (Bubble*& bubble : row)
            if (bubble) {
                bubble->removeFromParent();
                bubble = nullptr;
            }
    lowestRow = -1;
    flagFloatingBubbles();
}

void EditLayer::lessShots() {
    --shotCount;
    showShotCount();
}

void EditLayer::moreShots() {
    ++shotCount;
    showShotCount();
}

void EditLayer::showShotCount() { shotLabel->setString(fz::stringFormat("%d", shotCount)); }
