/*
 * Defines the shared colour constants, inverts an affine transform and finds the box around a
 * transformed rectangle.
 */
#include "fz/types.h"
#include <algorithm>

namespace fz {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GRAY{166, 166, 166};

const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::GRAY{166, 166, 166, 255};

Transform Transform::inverse() const {
    float det = a * d - b * c;
    // A node scaled to zero has no inverse; mapping everything to its origin
    // keeps hit tests harmless instead of producing NaNs.
    if (det == 0.0f) return Transform{0, 0, 0, 0, 0, 0};
    Transform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Uses the linear part just inverted, so r.a to r.d must be set first. With a = d = 2, b = c =
    // 0 and tx = 10, r.a is 0.5 and r.tx is -5, which takes x = 10 back to 0.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

}  // namespace fz

namespace fz {

Rect Transform::applyToRect(const Size& size) const {
    // Rotation or a negative scale can make any corner the outermost one, so all four are mapped
    // and compared.
    Vec2 corners[4] = {apply(Vec2(0, 0)), apply(Vec2(size.width, 0)), apply(Vec2(size.width, size.height)),
                       apply(Vec2(0, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace fz
