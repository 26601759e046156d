// A frame's damage: every area where a quad came, went or moved is covered,
// and the areas do not overlap, so no pixel is repainted or sent twice; a
// quad's area is where its picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fz/renderer.h"

namespace {

using fz::Rect;

struct Move {
    Rect before, after;
};

struct DamageCase {
    std::string name;
    std::vector<Move> moves;
};

void drawFrame(fz::Renderer& renderer, const std::vector<Rect>& quads) {
    renderer.beginFrame(Rect(0, 0, 720, 1280));
    for (const Rect& quad : quads) {
        const fz::Vec2 corners[4] = {fz::Vec2(quad.getMinX(), quad.getMinY()), fz::Vec2(quad.getMaxX(), quad.getMinY()),
                                     fz::Vec2(quad.getMaxX(), quad.getMaxY()), fz::Vec2(quad.getMinX(), quad.getMaxY())};
        renderer.drawQuad(nullptr, corners, Rect(), fz::Color4B(200, 100, 50, 255));
    }
    renderer.endFrame();
}

bool inside(const Rect& area, float x, float y) {
    return x >= area.getMinX() && x < area.getMaxX() && y >= area.getMinY() && y < area.getMaxY();
}

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, CoversEveryChangeOnceWithoutOverlaps) {
    fz::Renderer renderer;
    std::vector<Rect> before, after;
    for (const Move& move : GetParam().moves) before.push_back(move.before), after.push_back(move.after);
    drawFrame(renderer, before);
    drawFrame(renderer, after);
    ASSERT_FALSE(renderer.isFullRedraw());
    const std::vector<Rect>& areas = renderer.damage();
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const float overlapX = std::min(areas[i].getMaxX(), areas[j].getMaxX()) - std::max(areas[i].getMinX(), areas[j].getMinX());
            const float overlapY = std::min(areas[i].getMaxY(), areas[j].getMaxY()) - std::max(areas[i].getMinY(), areas[j].getMinY());
            EXPECT_FALSE(overlapX > 0 && overlapY > 0) << "areas " << i << " and " << j << " overlap";
        }
    // Every point of a changed quad, before or after, lies in an area.
    for (const Move& move : GetParam().moves)
        for (const Rect& quad : {move.before, move.after})
            for (float x = quad.getMinX() + 0.5f; x < quad.getMaxX(); x += 3.0f)
                for (float y = quad.getMinY() + 0.5f; y < quad.getMaxY(); y += 3.0f)
                    EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const Rect& a) { return inside(a, x, y); }))
                        << "(" << x << ", " << y << ") was left out";
}

// Each case moves quads far enough apart that their areas are not joined
// into one box, yet close enough that the areas would overlap.
INSTANTIATE_TEST_SUITE_P(
    Frames, Damage,
    ::testing::Values(
        DamageCase{"CornersOverlap", {{Rect(0, 0, 200, 200), Rect(10, 0, 200, 200)}, {Rect(170, 150, 200, 200), Rect(180, 150, 200, 200)}}},
        DamageCase{"ACrossingBand", {{Rect(100, 100, 40, 300), Rect(104, 100, 40, 300)}, {Rect(0, 200, 300, 40), Rect(0, 204, 300, 40)}}},
        // As when aiming: the turning cannon's box and the dots beside it.
        DamageCase{"TheCannonAndTheDots",
                   {{Rect(266, 935, 188, 264), Rect(267, 935, 188, 264)}, {Rect(348, 833, 114, 233), Rect(349, 833, 114, 233)}}}),
    [](const auto& info) { return info.param.name; });

// A quad whose picture shows only in part counts only where that part lies,
// however its corners turn or mirror the texture rectangle. The rectangle is
// 100 x 200 texels; its top half shows, from 20 to 60 texels across.
TEST(Damage, AQuadCountsWhereItsPictureShows) {
    using fz::Vec2;
    const Rect texRect(10, 20, 100, 200), inked(30, 20, 40, 100);
    struct Case {
        const char* name;
        Vec2 corners[4];  // bottom left, bottom right, top right, top left of the texture rectangle
        Rect hull;
    };
    const Case cases[] = {
        {"upright", {Vec2(300, 300), Vec2(400, 300), Vec2(400, 500), Vec2(300, 500)}, Rect(320, 400, 40, 100)},
        {"mirrored", {Vec2(400, 300), Vec2(300, 300), Vec2(300, 500), Vec2(400, 500)}, Rect(340, 400, 40, 100)},
        {"turned a quarter", {Vec2(300, 300), Vec2(300, 200), Vec2(500, 200), Vec2(500, 300)}, Rect(400, 240, 100, 40)},
    };
    for (const Case& c : cases) {
        fz::Renderer renderer;
        renderer.beginFrame(Rect(0, 0, 720, 1280));
        renderer.drawQuad(nullptr, c.corners, texRect, fz::Color4B(255, 255, 255, 255), inked);
        renderer.endFrame();
        ASSERT_EQ(renderer.quads().size(), 1u) << c.name;
        const Rect& hull = renderer.quads()[0].hull;
        EXPECT_NEAR(hull.getMinX(), c.hull.getMinX(), 1e-3) << c.name;
        EXPECT_NEAR(hull.getMinY(), c.hull.getMinY(), 1e-3) << c.name;
        EXPECT_NEAR(hull.getMaxX(), c.hull.getMaxX(), 1e-3) << c.name;
        EXPECT_NEAR(hull.getMaxY(), c.hull.getMaxY(), 1e-3) << c.name;
    }
}

}  // namespace
