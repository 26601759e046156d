// The aiming path: from the cannon in steps of 24 units, mirrored at the side
// walls, until it comes near a bubble or the top line, then shortened until
// it ends in a cell the shot may take. The play layer traces it over its own
// board; anything that wants to know where a shot would land (a bot, a hint)
// traces it over a copy, so both agree point for point.
//
// A board is anything with
//   int lowestRow() const;                            // lowest occupied row
//   bool blocks(int row, int col, fz::Vec2& at) const;  // a bubble the path stops at, and where it sits
//   BUBBLE_TYPE typeAt(int row, int col) const;        // BUBBLE_NONE when empty
// and cells outside 0..99 x 0..10 are never asked for.
#pragma once

#include <vector>

#include "board/bubble.h"
#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/types.h"
#include "play/my_point.h"

namespace aim {

constexpr float kStep = 24.0f;
// Bubble centres stay between these lines; a step that crosses one is cut
// just inside it.
constexpr float kLeftWall = 30.5f;
constexpr float kRightWall = 671.0f;
constexpr float kLeftBounce = 31.5f;
constexpr float kRightBounce = 670.0f;
constexpr float kCollisionDistance = 50.0f;
constexpr float kTopLine = -25.0f;
constexpr double kMinimumAimHeight = 91.5;
constexpr int kBoardRows = board::kRows;
constexpr int kBoardCols = board::kCols;

struct PathPoint {
    fz::Vec2 point;
    PointType type = POINT_NORMAL;
};

struct Path {
    std::vector<PathPoint> points;
    fz::Vec2 direction;  // after the last bounce
    int hitRow = -1;     // the bubble the path ran into; -1: it reached the top
    int hitCol = -1;
};

// A touch this close above the cannon aims nowhere.
inline bool isAimingTouch(const fz::Vec2& touchPoint, const fz::Vec2& start) {
    return static_cast<double>(touchPoint.y) >= static_cast<double>(start.y) + kMinimumAimHeight;
}

// Kinds the shot takes over or triggers instead of stopping in front of.
inline bool letsShotIntoCell(BUBBLE_TYPE type) {
    return type == BUBBLE_TRANSPARENT || type == BUBBLE_LIGHTING || type == BUBBLE_BOMB || type == BUBBLE_FIRE;
}

// Cuts the step at the wall keeping its slope; the next one starts there.
inline bool cutAtWall(fz::Vec2& direction, const fz::Vec2& previous, fz::Vec2& current) {
    float wall;
    if (current.x < kLeftWall)
        wall = kLeftBounce;
    else if (current.x > kRightWall)
        wall = kRightBounce;
    else
        return false;
    current.y = previous.y + direction.y * (wall - previous.x) / direction.x;
    current.x = wall;
    direction.x = -direction.x;
    return true;
}

// True when `point` is past the top line or nearer than 50 to a bubble. The
// first such bubble counts, searched from the lowest row up and left to right
// within each row; a bubble that near can only sit in the point's own cell's
// row or the rows beside it, at most two columns away, so only those are
// looked at.
template <class Board>
bool collides(const Board& board, const fz::Vec2& point, int& hitRow, int& hitCol) {
    if (point.y > kTopLine) return true;
    int row = 0;
    int col = 0;
    BubbleManager::cellIndexOfPosition(point, row, col);
    int bottom = row + 1 < board.lowestRow() ? row + 1 : board.lowestRow();
    if (bottom > kBoardRows - 1) bottom = kBoardRows - 1;
    const int top = row - 1 > 0 ? row - 1 : 0;
    const int left = col - 2 > 0 ? col - 2 : 0;
    const int right = col + 2 < kBoardCols - 1 ? col + 2 : kBoardCols - 1;
    for (int r = bottom; r >= top; --r)
        for (int c = left; c <= right; ++c) {
            fz::Vec2 at;
            if (!board.blocks(r, c, at)) continue;
            if (point.distance(at) < kCollisionDistance) {
                hitRow = r;
                hitCol = c;
                return true;
            }
        }
    return false;
}

// The path of a shot from `start` towards `touchPoint` (both in the space of
// the scrolling board). Empty when the touch is too low to aim.
template <class Board>
void tracePath(const Board& board, const fz::Vec2& start, const fz::Vec2& touchPoint, Path& path) {
    path.points.clear();
    path.hitRow = path.hitCol = -1;
    if (!isAimingTouch(touchPoint, start)) return;

    fz::Vec2 direction = (touchPoint - start).normalized();
    fz::Vec2 current = start;
    // Below this line no bubble is near enough to stop the path, which
    // spares most steps the search.
    RowCol lowest(board.lowestRow(), 0);
    const float clearBelow = BubbleManager::getPostionByRowCol(&lowest).y - kCollisionDistance - 1.0f;
    while (current.y < clearBelow || !collides(board, current, path.hitRow, path.hitCol)) {
        fz::Vec2 previous = current;
        current = previous + direction * kStep;
        bool bounced = cutAtWall(direction, previous, current);
        path.points.push_back({current, bounced ? POINT_BORDER : POINT_NORMAL});
    }
    if (path.points.empty() || path.points.back().point != current) path.points.push_back({current, POINT_END});
    path.direction = direction;

    // The shot must end in a free cell, or in one it takes over or triggers.
    while (!path.points.empty()) {
        int row = 0;
        int col = 0;
        BubbleManager::cellIndexOfPosition(path.points.back().point, row, col);
        if (!BubbleManager::isValidPos(row, col)) break;
        BUBBLE_TYPE occupant = board.typeAt(row, col);
        if (occupant == BUBBLE_NONE || letsShotIntoCell(occupant)) break;
        path.points.pop_back();
    }
}

}  // namespace aim
