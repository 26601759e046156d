// How the selection screens read a finished drag on their paged strips.
#pragma once

#include <cmath>
#include <functional>

#include "fz/action.h"
#include "fz/sprite.h"
#include "fz/types.h"

enum class DragKind { SWIPE, TAP, NONE };

// A drag of more than a fifth of the page turns it; one of under five units
// is a tap; anything in between was a hesitation and does nothing.
inline DragKind classifyDrag(float dx, float pageWidth) {
    if (std::fabs(dx) > 0.2f * pageWidth) return DragKind::SWIPE;
    if (std::fabs(dx) < 5) return DragKind::TAP;
    return DragKind::NONE;
}

// +1 for the next page, -1 for the previous one, 0 when the swipe runs past
// the first or last page. `stripX` is where the strip stood when the drag
// began: 0 on the first page, -pageWidth on the second, and so on.
inline int swipePageStep(float dx, float stripX, float pageWidth, int pageCount) {
    if (dx < 0) return stripX - pageWidth > -(pageCount - 0.5f) * pageWidth ? 1 : 0;
    return stripX + pageWidth < 0.5f * pageWidth ? -1 : 0;
}

// Reads a finished drag: a swipe moves `page` by one where there is a page
// to go to, a tap goes to `onTap`. Returns where the strip comes to rest.
inline float settlePageDrag(float dx, float stripX, float pageWidth, int pageCount, int& page,
                            const std::function<void()>& onTap) {
    switch (classifyDrag(dx, pageWidth)) {
        case DragKind::SWIPE: {
            const int step = swipePageStep(dx, stripX, pageWidth, pageCount);
            page += step;
            return stripX - step * pageWidth;
        }
        case DragKind::TAP:
            onTap();
            break;
        case DragKind::NONE:
            break;
    }
    return stripX;
}

// The drag handling both selection screens share. A screen has the members
// touchStart ((0, 0) while no touch is in progress), pageStartPos, isMoving
// and pageStrip.
template <typename Screen>
bool beginPageDrag(Screen& screen, const fz::Vec2& location) {
    if (screen.isMoving || screen.touchStart != fz::Vec2(0, 0)) return false;
    screen.touchStart = location;
    screen.pageStartPos = screen.pageStrip->getPosition();
    return true;
}

// The strip follows the finger sideways only.
template <typename Screen>
void followPageDrag(Screen& screen, const fz::Vec2& location) {
    screen.pageStrip->setPositionX(location.x - screen.touchStart.x + screen.pageStartPos.x);
}

// A chosen button bounces, then `then` runs.
inline void bounceThen(fz::Sprite* button, const std::function<void()>& then) {
    button->runAction(fz::Sequence::create(fz::ScaleTo::create(0.1f, 1.2f), fz::ScaleTo::create(0.1f, 1.0f),
                                           fz::CallFunc::create(then)));
}
