// One point of the aiming path; the shot later flies through the same points.
#pragma once

#include "fz/ref.h"
#include "fz/types.h"

enum PointType {
    POINT_NORMAL = 0,
    // The step hit a side wall and was cut onto the wall line; the direction
    // is mirrored from here on.
    POINT_BORDER = 1,
    // Closes a path that would otherwise not end on the current point.
    POINT_END = 2,
};

class MyPoint : public fz::Ref {
public:
    // Autoreleased; the path list keeps the reference that matters.
    static MyPoint* create(const fz::Vec2& point, PointType type);

    fz::Vec2 point;
    PointType type = POINT_NORMAL;

private:
    MyPoint() = default;
};
