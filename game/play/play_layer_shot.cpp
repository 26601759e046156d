// Firing, the shot's flight along the aimed path, and what the shot does to
// the board when it comes to rest.
#include "play/play_layer.h"

#include <algorithm>

#include "fz/action.h"
#include "fz/label.h"
#include "fz/log.h"

#include "board/board_rules.h"
#include "board/bubble_manager.h"
#include "globals.h"
#include "play/effect_manager.h"

namespace {

constexpr float kTransparentReach = board::kGlassReach;
constexpr float kBurstDelay = 0.02f;
// A settled board whose lowest row is beyond this has grown too far down.
constexpr int kLowestAllowedRow = 89;
constexpr float kLostResultDelay = 1.0f;
constexpr int kComboThreshold = 5;
constexpr int kComboPointsPerShot = 10;
// Below this many shots the counter turns red as a warning.
constexpr int kLowShotWarning = 10;
constexpr float kFullStarMeter = 160.0f;

// Screen points of the combo banner and of its bonus amount.
const fz::Vec2 kComboTextAt(360.0f, 426.5f);
const fz::Vec2 kComboScoreAt(360.0f, 380.75f);

using board::isColour;
using board::isSpecialTarget;
using board::isStone;

// A RowCol from getRowColByPostion comes with the caller's reference; this
// gives it back when the scope ends.
class OwnedCell {
public:
    explicit OwnedCell(RowCol* cell) : cell_(cell) {}
    ~OwnedCell() { cell_->release(); }
    OwnedCell(const OwnedCell&) = delete;
    OwnedCell& operator=(const OwnedCell&) = delete;
    RowCol* get() const { return cell_; }

private:
    RowCol* cell_;
};

// Cells off the grid hold nothing.
Bubble* bubbleAt(PlayLayer* layer, const RowCol* cell) {
    if (!cell || !BubbleManager::isValidPos(cell->row, cell->col)) return nullptr;
    return layer->board[cell->row][cell->col];
}

void clearCell(PlayLayer* layer, const RowCol* cell) { layer->board[cell->row][cell->col] = nullptr; }

bool holdsTransparent(PlayLayer* layer, const RowCol* cell) {
    Bubble* bubble = bubbleAt(layer, cell);
    return bubble && bubble->getBType() == BUBBLE_TRANSPARENT;
}

// A transparent bubble the shot flies through: it bursts with its sound and
// from then on every quiet shot also checks for bubbles left hanging.
void burstTransparent(PlayLayer* layer, const RowCol* cell) {
    bubbleAt(layer, cell)->explodeBubble(kBurstDelay, true);
    clearCell(layer, cell);
    layer->transparentHit = true;
}

void burstTransparentsNear(PlayLayer* layer, RowCol* cell, const fz::Vec2& point) {
    RowColList around = BubbleManager::getAround(cell);
    for (RowCol* neighbour : around) {
        if (!holdsTransparent(layer, neighbour)) continue;
        if (bubbleAt(layer, neighbour)->getPosition().distance(point) <= kTransparentReach)
            burstTransparent(layer, neighbour);
    }
}

// A landing cell the shot may settle in: on the board and empty, or holding
// a bubble the shot takes over (a transparent one) or sets off (a special one).
bool givesWay(PlayLayer* layer, const RowCol* cell) {
    if (!BubbleManager::isValidPos(cell->row, cell->col)) return false;
    Bubble* bubble = bubbleAt(layer, cell);
    return !bubble || bubble->getBType() == BUBBLE_TRANSPARENT || isSpecialTarget(bubble->getBType());
}

// The cell under the shot, taken in the board's last row when the shot came
// to rest below it (a column filled down to that row). The caller gets a
// reference.
RowCol* cellUnder(const fz::Vec2& at) {
    RowCol* under = BubbleManager::getRowColByPostion(at);
    if (under->row < BOARD_ROWS) return under;
    under->release();
    RowCol* lastRow = RowCol::create(BOARD_ROWS - 1, 0);
    fz::Vec2 raised(at.x, BubbleManager::getPostionByRowCol(lastRow).y);
    lastRow->release();
    return BubbleManager::getRowColByPostion(raised);
}

// The cell under the shot, or, when a bubble that gives no way holds it (one
// that appeared while the shot flew), the free neighbour nearest the shot.
// The caller gets a reference.
RowCol* landingCell(PlayLayer* layer, const fz::Vec2& at) {
    RowCol* under = cellUnder(at);
    if (givesWay(layer, under)) return under;
    RowCol* nearest = nullptr;
    float nearestDistance = 0.0f;
    RowColList around = BubbleManager::getAround(under);
    for (RowCol* neighbour : around) {
        if (bubbleAt(layer, neighbour)) continue;
        float distance = BubbleManager::getPostionByRowCol(neighbour).distance(at);
        if (nearest && distance >= nearestDistance) continue;
        nearest = neighbour;
        nearestDistance = distance;
    }
    if (!nearest) return under;
    nearest->retain();
    under->release();
    return nearest;
}

// The aimed path keeps its end in a special bubble's cell even when the stop
// test met a neighbour first: the shot then sets off the special it lands in.
void hitSpecialInLandingCell(PlayLayer* layer, const RowCol* cell) {
    Bubble* there = bubbleAt(layer, cell);
    if (there && there != layer->shootBubble && isSpecialTarget(there->getBType()))
        layer->setCollidedRowCol(there->getRowCol());
}

// No free cell was found for the shot: it bursts rather than cover a bubble.
bool landingCellTaken(PlayLayer* layer, const RowCol* cell) {
    if (givesWay(layer, cell)) return false;
    layer->shootBubble->explodeBubble(0, false);
    return true;
}

// The shot takes cell `cell` on the board, bursting a transparent bubble
// that was there.
void stickShot(PlayLayer* layer, RowCol* cell, const fz::Vec2& centre) {
    Bubble* shot = layer->shootBubble;
    // The shot adopts a reference of its own; ours is given back by the caller.
    cell->retain();
    shot->setRowCol(cell);
    shot->setPosition(centre);
    if (holdsTransparent(layer, cell)) bubbleAt(layer, cell)->explodeBubble(kBurstDelay, false);
    layer->board[cell->row][cell->col] = shot;
}

// Bursts the group of `type` found from `start` when it has three or more
// cells; otherwise the shot's cell just joins the board.
bool burstGroupOrSettle(PlayLayer* layer, RowCol* start, BUBBLE_TYPE type, RowCol* shotCell) {
    RowColList group = BubbleManager::getLinkedSameTypeBubble(start, type);
    if (group.size() >= 3) {
        BubbleManager::explodeBubbleList(group, type);
        return true;
    }
    layer->adjustAddBubble(shotCell);
    return false;
}

// After a shot that hit a special bubble both the shot and that bubble go.
void finishSpecialHit(PlayLayer* layer) {
    layer->shootBubble->explodeBubble(kBurstDelay, false);
    Bubble* hit = bubbleAt(layer, layer->collidedRowCol);
    if (hit) {
        hit->explodeBubble(kBurstDelay, false);
        clearCell(layer, layer->collidedRowCol);
    }
}

bool settleOnHitSpecial(PlayLayer* layer, board::ShotRule rule, BUBBLE_TYPE shotType, RowCol* cell) {
    RowCol* hit = layer->collidedRowCol;
    bool burst = false;
    switch (rule) {
        case board::ShotRule::HIT_LIGHTNING:
            burst = BubbleManager::explodeSameRowBubble(hit);
            break;
        case board::ShotRule::HIT_SUPER:
            layer->poisonEnabled = false;
            burst = BubbleManager::explodeBubbleList(BubbleManager::getSameTypeBubble(cell, shotType), shotType);
            break;
        case board::ShotRule::HIT_BOMB:
            burst = BubbleManager::bombBubble(hit);
            break;
        default:
            burst = BubbleManager::explodeSameColBubble(hit);
            break;
    }
    finishSpecialHit(layer);
    return burst;
}

// A blast shot acts where it stops and vanishes.
bool settleBlastShot(PlayLayer* layer, BUBBLE_TYPE shotType, RowCol* cell) {
    bool burst = false;
    if (shotType == BUBBLE_LIGHTING)
        burst = BubbleManager::explodeSameRowBubble(cell);
    else if (shotType == BUBBLE_BOMB)
        burst = BubbleManager::bombBubble(cell);
    else
        burst = BubbleManager::explodeSameColBubble(cell);
    layer->shootBubble->explodeBubble(0, false);
    return burst;
}

// Bursts every visible bubble of the colour it hits.
bool settleSuperShot(PlayLayer* layer, BUBBLE_TYPE hitType) {
    bool burst = false;
    if (hitType >= BUBBLE_COLOR_1 && hitType <= BUBBLE_TRANSPARENT) {
        layer->poisonEnabled = false;
        burst = BubbleManager::explodeBubbleList(
            BubbleManager::getSameTypeBubble(layer->collidedRowCol, hitType), hitType);
    }
    layer->shootBubble->explodeBubble(0, false);
    return burst;
}

// Takes the colour of the bubble it hits and is matched as that colour.
bool settleColourfulShot(PlayLayer* layer, BUBBLE_TYPE hitType, RowCol* cell, const fz::Vec2& centre) {
    if (!isColour(hitType)) {
        layer->shootBubble->explodeBubble(0, false);
        return false;
    }
    if (landingCellTaken(layer, cell)) return false;
    stickShot(layer, cell, centre);
    layer->shootBubble->changeTo(hitType);
    return burstGroupOrSettle(layer, layer->collidedRowCol, hitType, cell);
}

bool settlePlainShot(PlayLayer* layer, BUBBLE_TYPE shotType, RowCol* cell, const fz::Vec2& centre) {
    if (landingCellTaken(layer, cell)) return false;
    stickShot(layer, cell, centre);
    return burstGroupOrSettle(layer, cell, shotType, cell);
}

// The special bubbles the shot hits act first, then the special shots, and
// every other shot sticks.
bool settleShot(PlayLayer* layer, BUBBLE_TYPE hitType, BUBBLE_TYPE shotType, RowCol* cell, const fz::Vec2& centre) {
    switch (const board::ShotRule rule = board::ruleForShot(hitType, shotType)) {
        case board::ShotRule::BLAST_SHOT:
            return settleBlastShot(layer, shotType, cell);
        case board::ShotRule::SUPER_SHOT:
            return settleSuperShot(layer, hitType);
        case board::ShotRule::COLOURFUL_SHOT:
            return settleColourfulShot(layer, hitType, cell, centre);
        case board::ShotRule::PLAIN_SHOT:
            return settlePlainShot(layer, shotType, cell, centre);
        default:
            return settleOnHitSpecial(layer, rule, shotType, cell);
    }
}

// A shield protects the shot's own burst from spreading poison.
void applyShield(PlayLayer* layer) {
    Bubble* shot = layer->shootBubble;
    if (shot->shield) {
        shot->shield->removeFromParent();
        shot->shield = nullptr;
        layer->poisonEnabled = false;
    } else {
        layer->poisonEnabled = true;
    }
}

void dropUnlinkedBubbles() {
    BubbleManager::signLinkedBubble();
    BubbleManager::fallUnlinkedBubbleList();
}

void showComboBonus(PlayLayer* layer) {
    if (layer->comboCount < kComboThreshold) return;
    playEffectIfSound("audio/combo.mp3");
    int points = kComboPointsPerShot * layer->comboCount;
    EffectManager::showComboEffect(layer->bar->convertToNodeSpace(kComboTextAt));
    EffectManager::showScoreEffect(layer->bar->convertToNodeSpace(kComboScoreAt), points);
    layer->addScore(points);
}

// The last candy is gone: everything falls and the leftover shots become
// bonus bullets once the falls have ended.
void winLevel(PlayLayer* layer) {
    layer->state = GAME_PASSED;
    layer->levelDecided = true;
    layer->comboCount += 1;
    BubbleManager::fallAllBubbleList();
    layer->unscheduleUpdate();
    showComboBonus(layer);
}

// A board grown too far down loses a moment later; otherwise the board
// scrolls to keep its lowest row in view.
void checkRowsAndAim(PlayLayer* layer) {
    if (layer->lowestRow > kLowestAllowedRow) {
        layer->levelDecided = true;
        layer->runAction(fz::Sequence::create(fz::DelayTime::create(kLostResultDelay), fz::CallFunc::create([] {
            // The level may have ended otherwise meanwhile (the last shot
            // was spent and the buy-shots pop-up closed, or a shot fired in
            // this second won): one result is enough.
            if (playLayer->state == GAME_FAILED || playLayer->state == GAME_PASSED) return;
            playLayer->showGameOver(GAME_FAILED);
        })));
    } else {
        layer->moveBarToRightPostion();
    }
    layer->state = GAME_AIMING;
    showComboBonus(layer);
}

void hideDots(PlayLayer* layer) {
    for (fz::Sprite* dot : layer->dotList) dot->setVisible(false);
}

void recoilCannon(PlayLayer* layer) {
    layer->cannon->runAction(fz::Sequence::create(fz::ScaleTo::create(0.1f, 0.8f), fz::ScaleTo::create(0.1f, 1.0f)));
}

void countShot(PlayLayer* layer) {
    layer->shotCount -= 1;
    layer->shotLabel->setString(fz::stringFormat("%d", layer->shotCount));
    if (layer->shotCount < kLowShotWarning) layer->shotLabel->setColor(fz::Color3B(255, 0, 0));
}

}  // namespace

// ---- firing ----

void PlayLayer::onTouchEnded(fz::Touch*, fz::Event*) {
    if (isIntroTouch) {
        isIntroTouch = false;
        return;
    }
    if (!acceptsAim() || shotCount <= 0) return;
    if (isSwapTouch) {
        swapeBubble();
        return;
    }
    // Aimed too low: nothing flies and no shot is spent.
    if (pathList.empty()) return;

    hideDots(this);
    recoilCannon(this);
    playEffectIfSound("audio/shoot.ogg");
    shootReadyBubbleToBar();
    // The aimed-at bubble was enlarged as a highlight.
    if (Bubble* target = bubbleAt(this, collidedRowCol)) target->setScale(1.0f);
    countShot(this);
    state = GAME_SHOOTING;
    scheduleUpdate();
    pathIndex = 0;
    starBar->setScaleX(kFullStarMeter * getStarValue());
}

// ---- flight: one path point per frame ----

void PlayLayer::update(float) {
    if (state != GAME_SHOOTING || pathIndex < 0 || static_cast<std::size_t>(pathIndex) >= pathList.size()) return;
    fz::Vec2 point = pathList[static_cast<std::size_t>(pathIndex)]->point;
    shootBubble->setPosition(point);
    OwnedCell cell(BubbleManager::getRowColByPostion(point));

    if (static_cast<std::size_t>(pathIndex) + 1 == pathList.size()) {
        if (holdsTransparent(this, cell.get())) burstTransparent(this, cell.get());
        unscheduleUpdate();
        handleCollison();
        moveWaitToReady();
        return;
    }
    burstTransparentsNear(this, cell.get(), point);
    // The shot is inside this one: no distance to test.
    if (holdsTransparent(this, cell.get())) burstTransparent(this, cell.get());
    pathIndex += 1;
}

// ---- settling ----

void PlayLayer::handleCollison() {
    OwnedCell cell(landingCell(this, shootBubble->getPosition()));
    hitSpecialInLandingCell(this, cell.get());
    Bubble* hit = bubbleAt(this, collidedRowCol);
    BUBBLE_TYPE hitType = hit ? hit->getBType() : BUBBLE_NONE;
    BUBBLE_TYPE shotType = shootBubble->getBType();
    applyShield(this);

    fz::Vec2 centre = BubbleManager::getPostionByRowCol(cell.get());
    bool burst = settleShot(this, hitType, shotType, cell.get(), centre);

    if (burst || transparentHit) dropUnlinkedBubbles();
    if (candyCount == 0) {
        winLevel(this);
        return;
    }
    if (burst) {
        adjustRemoveBubble();
        comboCount += 1;
    } else {
        // Glass burst on the way, or loose bubbles dropped after glass, may
        // have emptied the bottom rows.
        if (transparentHit) adjustRemoveBubble();
        if (bubbleAt(this, cell.get()) == shootBubble) {
            // Only a shot that stuck pushes its neighbours and breaks the
            // combo; a special shot that burst nothing leaves it as it was.
            adjustCollison();
            comboCount = 0;
        }
    }
    checkRowsAndAim(this);
}

void PlayLayer::adjustCollison() {
    playEffectIfSound("audio/bubblehit_music.ogg");
    RowCol* shotCell = shootBubble->getRowCol();
    RowColList cells = BubbleManager::getAround(shotCell);
    cells.pushBack(shotCell);
    for (RowCol* cell : cells) {
        Bubble* bubble = bubbleAt(this, cell);
        if (bubble && !isStone(bubble->getBType())) bubble->showCollisonEffect();
    }
    adjustAddBubble(shotCell);
}

// ---- lowest row ----

void PlayLayer::adjustAddBubble(RowCol* cell) { lowestRow = std::max(lowestRow, cell->row); }

void PlayLayer::adjustRemoveBubble() {
    for (int row = lowestRow; row >= 0; --row) {
        bool occupied = std::any_of(board[row], board[row] + BOARD_COLS, [](Bubble* b) { return b != nullptr; });
        if (!occupied) continue;
        if (row < lowestRow) lowestRow = row;
        return;
    }
}
