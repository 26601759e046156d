/*
 * Builds heap-allocated path points whose first reference belongs to the autorelease pool.
 */
#include "play/my_point.h"

MyPoint* MyPoint::create(const fz::Vec2& point, PointType type) {
    MyPoint* created = new MyPoint();
    created->point = point;
    created->type = type;
    created->autorelease();
    return created;
}
