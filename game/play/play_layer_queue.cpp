// The shooter queue (the ready bubble in the cannon and the waiting one on
// its holder) and the vertical scrolling of the board.
#include <cmath>
#include <set>
#include <utility>

#include "board/bubble_manager.h"
#include "fz/action.h"
#include "globals.h"
#include "play/hidden_candy_marker.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"

namespace {

constexpr float kReadyScale = 1.0f;
constexpr float kWaitingScale = 0.8f;
constexpr float kMoveUpSeconds = 0.1f;
constexpr float kSwapMoveSeconds = 0.2f;
constexpr float kSwapScaleSeconds = 0.1f;
constexpr float kOpeningStep = 10.0f;
constexpr float kHurriedOpeningStep = 30.0f;
constexpr float kPauseBeforeAiming = 0.5f;
constexpr float kPauseBeforeScroll = 0.2f;
constexpr double kScrollSpeed = 366.0;

fz::Vec2 readyPlace() { return fz::Vec2(360, visibleSize.height / 2 - 427); }
fz::Vec2 waitingPlace() { return fz::Vec2(604, visibleSize.height / 2 - 457.5f); }

// Height on screen at which the lowest row should rest, and how far below it
// the board may grow before it scrolls up.
double lowestRowTarget() { return visibleSize.height / 2.0 - 122.0; }
double comfortBottom() { return visibleSize.height / 2.0 - 183.0; }
// Rounding room when the lowest row is compared with its place.
constexpr double kPlaceTolerance = 0.5;
// A candy whose centre is this far below the top edge shows at least three
// quarters of its bubble; one any higher counts as out of sight.
constexpr float kHiddenBelowEdge = 15.25f;

fz::FiniteTimeAction* moveAndScale(float moveSeconds, const fz::Vec2& place, float scaleSeconds, float scale) {
    return fz::Spawn::create(fz::MoveTo::create(moveSeconds, place), fz::ScaleTo::create(scaleSeconds, scale));
}

}  // namespace

void PlayLayer::generateWaitBubble() {
    std::set<BUBBLE_TYPE> candidates = BubbleManager::getCandidateBubbleType();
    if (candidates.empty()) return;
    // A level without shots starts where a spent one ends: nothing to fire,
    // and the offer of more shots (once the layer is on screen: this also
    // runs from init).
    if (shotCount <= 0) {
        scheduleOnce([this](float) { PopManager::showAddBubble(addBubbleProp); }, 0.0f, "offerShots");
        return;
    }
    waitBubble = Bubble::create(*candidates.begin());
    waitBubble->setPosition(waitingPlace());
    waitBubble->setScale(kWaitingScale);
    addChild(waitBubble);
    moveWaitToReady();
}

void PlayLayer::moveWaitToReady() {
    std::set<BUBBLE_TYPE> candidates = BubbleManager::getCandidateBubbleType();
    if (candidates.empty()) return;
    if (!waitBubble) {
        PopManager::showAddBubble(addBubbleProp);
        return;
    }
    // Drawn before the move so the draw order does not depend on timing.
    BUBBLE_TYPE next = BubbleManager::getRandomBubbleType(candidates);
    Bubble* rising = waitBubble;
    auto arrive = [this, rising, next, candidates] {
        readyBubble = rising;
        waitBubble = nullptr;
        // The last shot has nothing waiting behind it.
        if (shotCount > 1) {
            waitBubble = Bubble::create(next);
            waitBubble->setPosition(waitingPlace());
            waitBubble->setScale(kWaitingScale);
            addChild(waitBubble);
        }
        // A colour that vanished while this bubble waited could not be
        // matched any more; specials bought as props keep their kind.
        if (rising->isColor && candidates.count(rising->getBType()) == 0) rising->changeTo(*candidates.begin());
    };
    rising->runAction(fz::Sequence::create(moveAndScale(kMoveUpSeconds, readyPlace(), kMoveUpSeconds, kReadyScale),
                                           fz::CallFunc::create(arrive)));
}

void PlayLayer::swapeBubble() {
    if (!readyBubble || !waitBubble || swapCount != 0) return;
    swapCount = 2;
    auto settled = [this] { --swapCount; };
    waitBubble->runAction(fz::Sequence::create(
        moveAndScale(kSwapMoveSeconds, readyPlace(), kSwapScaleSeconds, kReadyScale), fz::CallFunc::create(settled)));
    readyBubble->runAction(
        fz::Sequence::create(moveAndScale(kSwapMoveSeconds, waitingPlace(), kSwapScaleSeconds, kWaitingScale),
                             fz::CallFunc::create(settled)));
    playEffectIfSound("audio/changebubble.mp3");
    // Exchanged at once: the bubble on its way to the cannon is already the
    // one that fires.
    std::swap(readyBubble, waitBubble);
}

void PlayLayer::shootReadyBubbleToBar() {
    finishPreload();
    // Firing during a swap removes the bubble before its swap ends; its
    // share of swapCount would otherwise never come back and block swaps
    // for the rest of the level.
    if (swapCount > 0 && readyBubble->getNumberOfRunningActions() > 0) --swapCount;
    shootBubble = Bubble::create(readyBubble->getBType());
    if (readyBubble->shield) shootBubble->addShield();
    shootBubble->setPosition(bar->convertToNodeSpace(convertToWorldSpace(readyBubble->getPosition())));
    bar->addChild(shootBubble);
    readyBubble->removeFromParent();
    readyBubble = nullptr;
}

void PlayLayer::moveBarToRightPostion() {
    RowCol lowest(lowestRow, 0);
    double screenY = bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&lowest)).y;
    double barY = bar->getPositionY();
    double target = barY + (lowestRowTarget() - screenY);
    if (target <= barTopY) target = barTopY;
    // A board grown below the band comes up. A lowest row that has risen
    // above its place brings a lifted board down at once: the rows left to
    // clear hang above it, and waiting for the top of the band would keep
    // them out of sight under the header.
    bool grownTooLow = screenY < comfortBottom();
    bool risenAbovePlace = screenY > lowestRowTarget() + kPlaceTolerance;
    if (!grownTooLow && !risenAbovePlace) return;
    double distance = std::fabs(target - barY);
    if (distance <= 0) return;
    isBarMoving = true;
    bar->runAction(fz::Sequence::create(
        fz::DelayTime::create(kPauseBeforeScroll),
        fz::MoveTo::create(static_cast<float>(distance / kScrollSpeed),
                           fz::Vec2(bar->getPositionX(), static_cast<float>(target))),
        fz::CallFunc::create([this] {
            highestRow = getHighestRowByLowest(lowestRow);
            isBarMoving = false;
        })));
}

void PlayLayer::moveBarToSuitablePostion(float) {
    float step = isIntroTouch ? kHurriedOpeningStep : kOpeningStep;
    float y = bar->getPositionY() + step;
    if (y < barTargetY) {
        bar->setPositionY(y);
        return;
    }
    bar->setPositionY(barTargetY);
    unschedule("moveBarToSuitablePostion");
    isBarMoving = false;
    highestRow = getHighestRowByLowest(lowestRow);
    runAction(fz::Sequence::create(fz::DelayTime::create(kPauseBeforeAiming),
                                   fz::CallFunc::create([this] { state = GAME_AIMING; })));
}

std::vector<float> PlayLayer::candiesAboveView() {
    std::vector<float> xs;
    for (int row = 0; row <= lowestRow && row < BOARD_ROWS; ++row)
        for (Bubble* bubble : board[row]) {
            if (!bubble || !bubble->candy) continue;
            fz::Vec2 onScreen = bar->convertToWorldSpace(bubble->getPosition());
            if (onScreen.y > barTopY - kHiddenBelowEdge) xs.push_back(onScreen.x);
        }
    return xs;
}

void PlayLayer::refreshHiddenCandyMarker() {
    if (!hiddenCandyMarker) return;
    float barY = bar->getPositionY();
    if (barY == markerBarY && candyCount == markerCandyCount) return;
    markerBarY = barY;
    markerCandyCount = candyCount;
    hiddenCandyMarker->show(candiesAboveView());
}
