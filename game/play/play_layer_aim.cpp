// Aiming: what a touch does when it starts (aim, swap gesture or prop), the
// path the ready bubble would fly, and the dots that show it. The shot later
// follows the same path point by point, so the path is also where it lands.
#include <cmath>
#include <memory>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "play/aim_path.h"
#include "fz/event.h"
#include "globals.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"

namespace {

constexpr float kSwapTouchRadius = 61.0f;
constexpr float kPropTouchRadius = 45.75f;
constexpr std::size_t kShortDisplayDots = 8;
constexpr int kDotSpacing = 3;
constexpr float kHighlightScale = 1.1f;
constexpr float kDegreesPerRadian = 57.29578f;

// The live board as the path tracer sees it.
class LayerBoard {
public:
    explicit LayerBoard(const PlayLayer* layer) : layer_(layer) {}
    int lowestRow() const { return layer_->lowestRow; }
    bool blocks(int row, int col, fz::Vec2& at) const {
        const Bubble* bubble = layer_->board[row][col];
        if (!bubble || bubble->getBType() == BUBBLE_TRANSPARENT) return false;
        at = bubble->getPosition();
        return true;
    }
    BUBBLE_TYPE typeAt(int row, int col) const {
        const Bubble* bubble = layer_->board[row][col];
        return bubble ? bubble->getBType() : BUBBLE_NONE;
    }

private:
    const PlayLayer* layer_;
};

BUBBLE_TYPE bubbleMadeByProp(PROP_TYPE type) {
    switch (type) {
        case PROP_COLORFUL: return BUBBLE_COLORFUL;
        case PROP_BOMB: return BUBBLE_BOMB;
        case PROP_LIGHTING: return BUBBLE_LIGHTING;
        case PROP_FIRE: return BUBBLE_FIRE;
        case PROP_SUPER: return BUBBLE_SUPER;
        default: return BUBBLE_NONE;
    }
}

Bubble* bubbleAt(const PlayLayer* layer, const RowCol* cell) {
    if (!cell || !BubbleManager::isValidPos(cell->row, cell->col)) return nullptr;
    return layer->board[cell->row][cell->col];
}

// A prop that cannot act on the cannon bubble keeps its stock.
void useProp(PlayLayer* layer, Prop* prop) {
    if (prop->getNumber() <= 0) {
        PopManager::showPopShopping(prop);
        return;
    }
    Bubble* ready = layer->readyBubble;
    if (prop->getPType() == PROP_SHIELD) {
        if (ready->shield) return;
        playEffectIfSound("audio/props.mp3");
        ready->addShield();
    } else {
        if (!ready->isColor) return;
        playEffectIfSound("audio/props.mp3");
        ready->changeTo(bubbleMadeByProp(prop->getPType()));
    }
    prop->addNumber(-1);
}

}  // namespace

void PlayLayer::setCollidedRowCol(RowCol* cell) {
    if (cell == collidedRowCol) return;
    if (cell) cell->retain();
    if (collidedRowCol) collidedRowCol->release();
    collidedRowCol = cell;
}

bool PlayLayer::acceptsAim() const {
    return state == GAME_AIMING && !isBarMoving && readyBubble && collisionEffectCount == 0;
}

bool PlayLayer::onTouchBegan(fz::Touch* touch, fz::Event*) {
    if (state == GAME_OPENING) {
        isIntroTouch = true;
        return true;
    }
    if (!acceptsAim()) return false;
    fz::Vec2 location = convertToNodeSpace(touch->getLocation());
    if (waitBubble && (location.distance(cannon->getPosition()) < kSwapTouchRadius ||
                       location.distance(waiter->getPosition()) < kSwapTouchRadius)) {
        isSwapTouch = true;
        return true;
    }
    isSwapTouch = false;
    for (Prop* prop : propList)
        if (location.distance(prop->getPosition()) < kPropTouchRadius) {
            useProp(this, prop);
            return false;
        }
    calculatePath(touch);
    drawPath(touch);
    return true;
}

void PlayLayer::onTouchMoved(fz::Touch* touch, fz::Event*) {
    if (isIntroTouch || !acceptsAim() || isSwapTouch)
        return;
    calculatePath(touch);
    drawPath(touch);
}

bool PlayLayer::isValidTouch(fz::Vec2 touchPoint, fz::Vec2 startPoint) {
    return aim::isAimingTouch(touchPoint, startPoint);
}

void PlayLayer::calculatePath(fz::Touch* touch) {
    if (Bubble* target = bubbleAt(this, collidedRowCol)) target->setScale(1.0f);
    setCollidedRowCol(nullptr);

    fz::Vec2 touchPoint = bar->convertToNodeSpace(touch->getLocation());
    fz::Vec2 start = bar->convertToNodeSpace(convertToWorldSpace(readyBubble->getPosition()));
    if (!tracedPath) tracedPath = std::make_unique<aim::Path>();
    aim::Path& path = *tracedPath;
    aim::tracePath(LayerBoard(this), start, touchPoint, path);
    if (!aim::isAimingTouch(touchPoint, start)) {
        pathList.clear();
        return;
    }
    keepPathPoints(path);
    shootVector = path.direction;
    if (path.hitRow >= 0) setCollidedRowCol(board[path.hitRow][path.hitCol]->getRowCol());
}

// The points of the path before are written over: nothing but the path list
// holds them, and a touch moves every frame while aiming.
void PlayLayer::keepPathPoints(const aim::Path& path) {
    while (pathList.size() > path.points.size()) pathList.popBack();
    for (std::size_t i = 0; i < pathList.size(); ++i) {
        pathList[i]->point = path.points[i].point;
        pathList[i]->type = path.points[i].type;
    }
    for (std::size_t i = pathList.size(); i < path.points.size(); ++i)
        pathList.pushBack(MyPoint::create(path.points[i].point, path.points[i].type));
}

bool PlayLayer::isCollsion(fz::Vec2 point) {
    int row = -1;
    int col = -1;
    if (!aim::collides(LayerBoard(this), point, row, col)) return false;
    if (row >= 0) setCollidedRowCol(board[row][col]->getRowCol());
    return true;
}

bool PlayLayer::adjustCollisionWithBorder(fz::Vec2& direction, fz::Vec2& previous, fz::Vec2& current) {
    return aim::cutAtWall(direction, previous, current);
}

void PlayLayer::drawPath(fz::Touch* touch) {
    const std::size_t shown = pathList.empty() ? 0 : showPath(touch);
    // Only the dots past those shown are hidden: a dot hidden and shown
    // again in one move would mark the frame changed twice for nothing.
    for (std::size_t i = shown; i < dotList.size(); ++i) dotList[i]->setVisible(false);
}

// Turns the cannon and puts the first dots along the path; returns how many.
std::size_t PlayLayer::showPath(fz::Touch* touch) {
    fz::Vec2 aim = convertToNodeSpace(touch->getLocation()) - cannon->getPosition();
    cannon->setRotation(std::atan2(aim.x, aim.y) * kDegreesPerRadian);

    std::size_t shown = 0;
    auto showDotAt = [this, &shown](std::size_t index) {
        fz::Sprite* dot = dotList[shown++];
        dot->setPosition(pathList[index]->point);
        dot->setVisible(true);
    };
    const std::size_t count = pathList.size();
    if (!showArrow) {
        // A teaser: the first stretch only, never past the first bounce.
        for (std::size_t i = 0; i < count; ++i) {
            if (i % kDotSpacing == 0) showDotAt(i);
            if (pathList[i]->type == POINT_BORDER || i + 1 == count || shown == kShortDisplayDots) break;
        }
        return shown;
    }
    // Counted from the end so the dots always reach the landing place; a path
    // longer than the dots leaves its start near the cannon undotted.
    for (std::size_t i = count; i-- > 0 && shown < dotList.size();)
        if (i % kDotSpacing == 0) showDotAt(i);
    if (Bubble* target = bubbleAt(this, collidedRowCol)) target->setScale(kHighlightScale);
    return shown;
}
