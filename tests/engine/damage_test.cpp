// A frame's damage: every area where a quad came, went or moved is covered,
// and the areas do not overlap, so no pixel is repainted or sent twice; a
// quad's area is where its picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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

// Which quads count as changed: each quad of a frame is paired with the first
// identical quad of the frame before that comes after the last pair, and
// what stays unpaired on either side is damage. A quad here is one of 15
// places far enough apart that their areas are never joined, in one of eight
// colours; quads of one place and colour are identical, and a frame may draw
// one several times.
struct Drawn {
    int place, colour;
};

Rect placeRect(int place) { return Rect(float(place % 3) * 250, float(place / 3) * 250, 100, 100); }

void drawFrame(fz::Renderer& renderer, const std::vector<Drawn>& quads) {
    renderer.beginFrame(Rect(0, 0, 720, 1280));
    for (const Drawn& quad : quads) {
        const Rect r = placeRect(quad.place);
        const fz::Vec2 corners[4] = {fz::Vec2(r.getMinX(), r.getMinY()), fz::Vec2(r.getMaxX(), r.getMinY()),
                                     fz::Vec2(r.getMaxX(), r.getMaxY()), fz::Vec2(r.getMinX(), r.getMaxY())};
        renderer.drawQuad(nullptr, corners, Rect(), fz::Color4B(uint8_t(30 * quad.colour), 100, 50, 255));
    }
    renderer.endFrame();
}

// The places the pairing rule leaves unpaired, worked out the plain way.
std::set<int> unpairedPlaces(const std::vector<Drawn>& before, const std::vector<Drawn>& after) {
    std::vector<bool> paired(before.size(), false);
    std::set<int> places;
    std::size_t from = 0;
    for (const Drawn& quad : after) {
        std::size_t i = from;
        while (i < before.size() && (before[i].place != quad.place || before[i].colour != quad.colour)) ++i;
        if (i == before.size()) {
            places.insert(quad.place);
            continue;
        }
        paired[i] = true;
        from = i + 1;
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!paired[i]) places.insert(before[i].place);
    return places;
}

TEST(Damage, PairsEachQuadWithTheFirstIdenticalOneAfterTheLastPair) {
    auto frame = [](std::size_t length, int step, int shift, int kinds) {
        std::vector<Drawn> quads;
        for (std::size_t i = 0; i < length; ++i) {
            const int symbol = int((i * step + shift) % kinds);
            quads.push_back({symbol % 15, symbol / 15});
        }
        return quads;
    };
    struct Case {
        const char* name;
        std::vector<Drawn> before, after;
    };
    // 120 quads, 60 kinds in turn; edited so that no more areas come out
    // than are kept apart.
    const std::vector<Drawn> many = frame(120, 7, 0, 60);
    std::vector<Drawn> edited = many;
    edited.erase(edited.begin() + 40, edited.begin() + 43);                     // some go
    edited.insert(edited.begin() + 60, many.begin() + 75, many.begin() + 79);  // some come again earlier
    std::swap(edited[90], edited[95]);                                         // two change places
    edited[100] = {14, 3};
    std::vector<Drawn> moved = many;  // five go to the end
    moved.erase(moved.begin() + 20, moved.begin() + 25);
    moved.insert(moved.end(), many.begin() + 20, many.begin() + 25);
    // 120 kinds, each once; then every second one of the first 80 drawn
    // twice: a lookup of each, half of them for a kind already passed.
    const std::vector<Drawn> distinct = frame(120, 7, 0, 120);
    std::vector<Drawn> doubled;
    for (std::size_t i = 0; i < 80; i += 2) doubled.insert(doubled.end(), 2, distinct[i]);
    doubled.insert(doubled.end(), distinct.begin() + 80, distinct.end());
    const Case cases[] = {
        {"a repeated quad moves ahead", {{0, 0}, {1, 0}, {0, 0}, {2, 0}}, {{0, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"one changes colour", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 1}, {2, 0}}},
        {"the order turns round", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"every quad again", many, many},
        {"many quads, edited", many, edited},
        {"many quads, five drawn last", many, moved},
        {"many kinds, some drawn twice and some not", distinct, doubled},
    };
    for (const Case& c : cases) {
        fz::Renderer renderer;
        drawFrame(renderer, c.before);
        drawFrame(renderer, c.after);
        std::set<int> damaged;
        for (const Rect& area : renderer.damage())
            for (int place = 0; place < 15; ++place)
                if (area == placeRect(place)) damaged.insert(place);
        std::size_t areas = renderer.damage().size();
        EXPECT_EQ(damaged, unpairedPlaces(c.before, c.after)) << c.name;
        EXPECT_EQ(areas, damaged.size()) << c.name << ": an area is not one place";
    }
}

}  // namespace
