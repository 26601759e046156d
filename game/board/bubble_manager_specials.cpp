// Blasts (bomb, lightning, fire), the spreading of poison and the bonus
// bullets that end a won level. Blasts burst whatever they cover, stones
// included, and switch poison off so that nothing they destroy spreads.
#include "board/bubble_manager.h"

#include <algorithm>
#include <climits>

#include "board/board_rules.h"
#include "board/row_col.h"
#include "fz/action.h"
#include "fz/animation.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/random.h"
#include "globals.h"
#include "play/effect_manager.h"
#include "play/play_layer.h"

namespace {

constexpr float kRadius = 30.5f;
constexpr float kBlastBurstDelay = 0.1f;
constexpr int kPoisonOffspring = 3;
constexpr float kBulletInterval = 0.2f;
constexpr int kBulletPoints = 30;
// Leftover shots beyond this many score at once instead of flying: a level
// may leave any number of shots, and one action per shot would never end.
constexpr int kMostBulletsFlown = 50;

// Float rounding can bring the result up to 1 at the top of the range, so a caller that turns it
// into an index has to clamp.
float uniform() { return static_cast<float>(fz::Random::next()) * board::kRandomScale; }

// One covered cell of a blast; true when a bubble was there.
bool burstInBlast(int row, int col) {
    // Tested before the board is indexed, so an area may name cells outside the grid.
    if (!BubbleManager::isValidPos(row, col)) return false;
    Bubble*& slot = playLayer->board[row][col];
    if (!slot) return false;
    Bubble* bubble = slot;
    // signLinkedBubble starts from the stones in this list, so a burst stone left in it would go
    // on holding its neighbours up.
    if (board::isStone(bubble->getBType())) playLayer->stoneList.eraseObject(bubble);
    bubble->explodeBubble(kBlastBurstDelay, false);
    // slot refers to the board entry itself, so this empties the cell at once while the burst is
    // still to play.
    slot = nullptr;
    return true;
}

// There is no early exit: the whole area has to burst, and the flag merely records whether at
// least one bubble was hit.
bool burstArea(const board::CellList& area) {
    bool burst = false;
    for (const board::Cell& cell : area)
        if (burstInBlast(cell.row, cell.col)) burst = true;
    return burst;
}

board::Window visibleRows() { return {playLayer->highestRow, playLayer->lowestRow}; }

// A one-shot animation in the board; it starts a moment after the blast so
// it covers the bubbles as they go.
fz::Sprite* showBlastAnimation(const fz::Vec2& position, const char* name) {
    fz::Sprite* effect = fz::Sprite::create();
    effect->setPosition(position);
    playLayer->bar->addChild(effect);
    fz::Animation* animation = fz::AnimationCache::getInstance().getAnimation(name);
    if (!animation) fz::log("blast animation \"%s\" is not loaded; the blast shows none", name);
    effect->runAction(fz::Sequence::create(fz::DelayTime::create(0.1f),
                                           animation ? fz::Animate::create(animation) : nullptr,
                                           fz::CallFunc::create([effect] {
                                               effect->stopAllActions();
                                               effect->removeFromParentAndCleanup(true);
                                           })));
    return effect;
}

// Blasts started without a shot in flight fall back to the blast's cell.
fz::Vec2 shotPositionOr(RowCol* cell) {
    return playLayer->shootBubble ? playLayer->shootBubble->getPosition() : BubbleManager::getPostionByRowCol(cell);
}

void showGameOverLater(float delay) {
    playLayer->runAction(fz::Sequence::create(fz::DelayTime::create(delay), fz::CallFunc::create([] {
                                                  playLayer->showGameOver(GAME_PASSED);
                                              })));
}

// bulletCount was set to the full number of flown shots before the first left, so it reaches zero
// at the last landing: three shots count 2, 1, 0.
void onBulletLanded(Bubble* bullet) {
    EffectManager::showScoreEffect(bullet->getPosition(), kBulletPoints);
    bullet->showExplodeEffect();
    playEffectIfSound("audio/disapperr.ogg");
    playLayer->addScore(kBulletPoints);
    if (--playLayer->bulletCount == 0) showGameOverLater(1.0f);
}

void pulseCannonAndShoot() {
    playLayer->cannon->runAction(
        fz::Sequence::create(fz::ScaleTo::create(0.1f, 0.8f), fz::ScaleTo::create(0.1f, 1.0f)));
    playEffectIfSound("audio/shoot.ogg");
}

}  // namespace

RowColList BubbleManager::getAllAround(RowCol* centre, int radius) {
    board::CellList area;
    board::ringArea({centre->row, centre->col}, radius, visibleRows(), area);
    RowColList cells;
    for (const board::Cell& cell : area) {
        RowCol* copy = RowCol::create(cell.row, cell.col);
        cells.pushBack(copy);
        // The list has taken its own reference, so the one from create is dropped here.
        copy->release();
    }
    return cells;
}

bool BubbleManager::bombBubble(RowCol* centre) {
    playLayer->poisonEnabled = false;
    playEffectIfSound("audio/bomb.ogg");
    showBlastAnimation(getPostionByRowCol(centre), "bomb_effect");
    board::CellList area;
    // The same area as getAllAround gives for this radius, but as plain cells, so no RowCol is
    // allocated per cell.
    board::ringArea({centre->row, centre->col}, board::kBombRadius, visibleRows(), area);
    return burstArea(area);
}

bool BubbleManager::explodeSameRowBubble(RowCol* cell) {
    playLayer->poisonEnabled = false;
    playEffectIfSound("audio/lightning.mp3");
    // The bolt is centred at a fixed x and takes just its height from the shot; the cells that
    // burst come from the row of the cell passed in.
    showBlastAnimation(fz::Vec2(360, shotPositionOr(cell).y), "lightning_animation");
    board::CellList area;
    board::rowArea(cell->row, area);
    return burstArea(area);
}

bool BubbleManager::explodeSameColBubble(RowCol* cell) {
    playLayer->poisonEnabled = false;
    playEffectIfSound("audio/fire.mp3");
    fz::Sprite* effect = showBlastAnimation(shotPositionOr(cell), "fire_animation");
    // Bottom centre, so the flames rise from the shot.
    effect->setAnchorPoint(fz::Vec2(0.5f, 0.0f));
    board::CellList area;
    board::fireArea({cell->row, cell->col}, playLayer->highestRow, area);
    return burstArea(area);
}

// Finds an empty cell beside a bubble in the visible rows, or null if there is none. The caller
// owns the result. The starting column is random and the search wraps round, so a start of 9 tries
// 9, 10, 0, 1 and so on up to 8; within a column the lowest bubble is tried first.
RowCol* BubbleManager::getRandomLinkedRowCol() {
    int start = static_cast<int>(uniform() * 11.0f);
    // A draw of 1 would give 11, one past the last column, hence the clamp to 10.
    if (start > 10) start = 10;
    for (int i = 0; i < BOARD_COLS; ++i) {
        const int col = (start + i) % BOARD_COLS;
        for (int row = playLayer->lowestRow; row >= playLayer->highestRow; --row) {
            if (!isValidPos(row, col)) continue;
            Bubble* bubble = playLayer->board[row][col];
            if (!bubble) continue;
            for (RowCol* next : getAround(bubble->getRowCol()))
                if (!playLayer->board[next->row][next->col]) {
                    // Outlives the neighbour list: the caller gets its own.
                    next->retain();
                    return next;
                }
        }
    }
    return nullptr;
}

// Sends up to three random bubbles from the given cell to free places on the board, stopping early
// when no free neighbour is left.
void BubbleManager::generateBubble(RowCol* from, BUBBLE_TYPE) {
    const fz::Vec2 origin = getPostionByRowCol(from);
    // Held here until reported: a cell of a new bubble that is still flying.
    RowCol* lowest = nullptr;
    for (int i = 0; i < kPoisonOffspring; ++i) {
        RowCol* cell = getRandomLinkedRowCol();
        if (!cell) break;
        Bubble* bubble = Bubble::createRandom();
        bubble->setScale(0.2f);
        // The cell is filled before the bubble arrives, so the next pass sees it as taken and
        // cannot pick it again.
        playLayer->board[cell->row][cell->col] = bubble;
        playLayer->bar->addChild(bubble);
        bubble->setPosition(origin);
        // The bubble adopts the reference that getRandomLinkedRowCol handed over, so cell is not
        // released in this loop.
        bubble->setRowCol(cell);
        bubble->flyTo(getPostionByRowCol(cell));
        // Keeps the greatest row, and the first cell on a tie: landings in rows 7, 9 and 8 report
        // row 9. The extra reference keeps the cell valid independently of its bubble.
        if (!lowest || cell->row > lowest->row) {
            cell->retain();
            if (lowest) lowest->release();
            lowest = cell;
        }
    }
    if (!lowest) return;
    // Called once after the loop, so the visible rows stay the same for all the searches above.
    playLayer->adjustAddBubble(lowest);
    lowest->release();
}

void BubbleManager::shootAllBulletList() {
    // A negative shot count is treated as none left. With 120 left, 50 fly and the other 70 score
    // 2100 points at once.
    const int left = std::max(playLayer->shotCount, 0);
    const int shots = std::min(left, kMostBulletsFlown);
    if (left > shots) {
        // Multiplied in 64 bits and then capped, since a huge shot count would overflow an int.
        long long unflown = static_cast<long long>(left - shots) * kBulletPoints;
        playLayer->addScore(static_cast<int>(std::min<long long>(unflown, INT_MAX)));
        playLayer->shotLabel->setString(fz::stringFormat("%d", shots));
    }
    playLayer->bulletCount = shots;
    // Without a bullet no landing would ever bring the count to zero, so the end of the level is
    // scheduled here.
    if (shots == 0) {
        showGameOverLater(1.0f);
        return;
    }
    // The number falls as the delay grows: three shots start as n = 3 at 0 s, n = 2 at 0.2 s and n
    // = 1 at 0.4 s.
    for (int n = shots; n >= 1; --n)
        playLayer->bar->runAction(fz::Sequence::create(fz::DelayTime::create(static_cast<float>(shots - n) * kBulletInterval),
                                                       fz::CallFunc::create([n] { shootOneBullet(n); })));
}

// n counts the shots left including this one, so the label shows n - 1 and ends at 0.
void BubbleManager::shootOneBullet(int n) {
    Bubble* bullet = Bubble::createRandom();
    // The launch point is fixed on the screen while bar scrolls, so it has to be converted into
    // bar's space for each bullet.
    const fz::Vec2 mouth = playLayer->bar->convertToNodeSpace(fz::Vec2(360, visibleSize.height * 0.5f - 427));
    bullet->setPosition(mouth);
    playLayer->bar->addChild(bullet);

    const float u1 = uniform();
    const float u2 = uniform();
    // Between 2 and 10 radii, 61 to 305 points; u2 = 0.5 gives 183. The other draw picks the side.
    const float offset = (2 + 8 * u2) * kRadius;
    const float landingX = u1 > 0.5f ? mouth.x - offset : mouth.x + offset;
    playLayer->shotLabel->setString(fz::stringFormat("%d", n - 1));

    // Both control points lie 732 above the mouth, so the bullet climbs, crosses over to landingX
    // and comes down at the height it started from.
    fz::BezierConfig arc;
    arc.endPosition = fz::Vec2(landingX, mouth.y);
    arc.controlPoint_1 = fz::Vec2(mouth.x, mouth.y + 732);
    arc.controlPoint_2 = fz::Vec2(landingX, mouth.y + 732);
    // The cannon's pulse runs beside this sequence and does not lengthen it: the bullet lands 1.35
    // s after it was created.
    bullet->runAction(fz::Sequence::create(fz::DelayTime::create(0.1f), fz::CallFunc::create(pulseCannonAndShoot),
                                           fz::MoveBy::create(0.05f, fz::Vec2(0, 122)),
                                           fz::BezierTo::create(1.2f, arc),
                                           fz::CallFunc::create([bullet] { onBulletLanded(bullet); })));
}
