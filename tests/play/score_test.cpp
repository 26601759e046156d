/*
 * Tests scoring in the play layer, from the stored score and its climbing label to the star value,
 * the result screen and the texts that float over the board. The tests open a real level in a
 * headless runtime, change the layer or call EffectManager, then advance time and read back fields
 * and the children of layer->bar. Score checks these parts one at a time on a nearly empty board.
 * BusyBoard instead lets large groups burst and fall, and compares the floating texts pairwise on
 * successive frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fz/label.h"
#include "play/effect_manager.h"
#include "shot_scene.h"

namespace {

using shot_test::BoardText;
using shot_test::ShotScene;

class Score : public ShotScene {
protected:
    // The lone candy sits in the corner at (0, 10), so the level opens unfinished with 40 of 40
    // shots left and the board node otherwise has few bubbles.
    void SetUp() override { open(40, BoardText().put(0, 10, BUBBLE_COLOR_4, true)); }

    // The child of bar added by `show`.
    template <typename Show>
    fz::Node* added(Show show) {
        // The child list is copied before show runs, because show changes the live list. Children
        // are then matched by address, so a node freed during show could hide a new one allocated
        // in its place.
        std::vector<fz::Node*> before = layer->bar->getChildren();
        show();
        for (fz::Node* child : layer->bar->getChildren())
            if (std::find(before.begin(), before.end(), child) == before.end()) return child;
        return nullptr;
    }
};

TEST_F(Score, IsKeptScrambledAndStartsAtZero) {
    EXPECT_EQ(layer->getScore(), 0);
    EXPECT_EQ(layer->score, "MA==");
    layer->addScore(10);
    EXPECT_EQ(layer->score, DataManager::encodeData("10"));
    EXPECT_NE(layer->score, "10");
    EXPECT_EQ(layer->getScore(), 10);
    layer->addScore(1220);
    EXPECT_EQ(layer->getScore(), 1230);
}

TEST_F(Score, TheShownScoreClimbsFiveAFrame) {
    layer->setScore(1000);
    // The label is brought level with the score first, so the 230 points added next are the whole
    // distance to climb. At five a frame, 45 frames give 1000 + 225 = 1225, and the 46th reaches
    // 1230.
    layer->scoreLabel->setString("1000");
    layer->addScore(230);
    runtime.step(45);
    EXPECT_EQ(layer->scoreLabel->getString(), "1225");
    runtime.step();
    EXPECT_EQ(layer->scoreLabel->getString(), "1230");
    // Ten more frames show that the climb stops at the score and does not run past it.
    runtime.step(10);
    EXPECT_EQ(layer->scoreLabel->getString(), "1230");
}

// 40 shots: from half of them left the value is at least 2/3 (three stars
// on a win), from a quarter at least 1/3 (two), below that one star.
TEST_F(Score, StarValueFollowsTheShotsLeft) {
    // The three bands meet without a jump. With 30 left the upper band gives 2/3 + 10/20/3 =
    // 0.833, with 19 the middle one gives 1/3 + 9/10/3 = 0.633, and with 9 the lowest gives 0.3.
    const struct {
        int left;
        double value;
    } cases[] = {
        {40, 1.0},
        {30, 0.6666666666666666 + 10.0 / 20 / 3},
        {20, 0.6666666666666666},
        {19, 0.3333333333333333 + 9.0 / 10 / 3},
        {10, 0.3333333333333333},
        {9, 9.0 / 10 / 3},
        {0, 0.0},
    };
    layer->shotTotal = 40;
    for (const auto& c : cases) {
        layer->shotCount = c.left;
        EXPECT_FLOAT_EQ(layer->getStarValue(), static_cast<float>(c.value)) << c.left << " left";
    }
}

TEST_F(Score, ALevelWithoutShotsHasNoStarValue) {
    // With a total of zero the share of shots left would be 0/0. The exact comparison with 0 also
    // fails on a NaN.
    layer->shotTotal = 0;
    layer->shotCount = 0;
    EXPECT_EQ(layer->getStarValue(), 0.0f);
}

TEST_F(Score, TheAllShotsMeterIsFull) {
    EXPECT_FLOAT_EQ(layer->starBar->getScaleX(), 160);
    EXPECT_FLOAT_EQ(160 * layer->getStarValue(), 160);
}

TEST_F(Score, EndingALevelSetsTheResultAtOnceAndShowsItHalfASecondLater) {
    const struct {
        GameState result;
        int left;
        int stars;
    } cases[] = {
        {GAME_PASSED, 25, 3},
        {GAME_PASSED, 9, 1},
        {GAME_FAILED, 25, 0},
    };
    for (const auto& c : cases) {
        layer->shotCount = c.left;
        layer->showGameOver(c.result);
        EXPECT_EQ(layer->state, c.result);
        // The checks at 0.45 s and 0.55 s lie on either side of the half second delay.
        runtime.advance(0.45f);
        EXPECT_TRUE(resultLayers().empty());
        runtime.advance(0.1f);
        EXPECT_EQ(shownResultStars(), c.stars) << c.left << " shots left";
        // The screens must go before the next case, since shownResultStars answers -1 when it
        // finds more than one. The loop runs over a copied list, so removing children does not
        // disturb it, and the panel is reached through the result before the result itself is
        // removed.
        for (GameOver* result : resultLayers()) {
            result->panel->getParent()->removeFromParent();
            result->removeFromParent();
        }
    }
}

TEST_F(Score, AScoreTextRisesOnTheBoardAndGoes) {
    fz::Node* text = added([] { EffectManager::showScoreEffect(fz::Vec2(100, -200), 30); });
    ASSERT_NE(text, nullptr);
    // The extra reference keeps the text readable after it has left the board at the end of its
    // rise.
    text->retain();
    EXPECT_EQ(text->getChildrenCount(), 2u);  // one sprite per digit
    EXPECT_EQ(text->getPosition(), fz::Vec2(100, -200));
    runtime.advance(0.4f);
    EXPECT_NEAR(text->getPositionY(), -190, 0.5f);  // eased: half way at half time
    // This brings the time to 0.85 s, past the end of the rise, so the text has covered its full
    // 20 units and been removed.
    runtime.advance(0.45f);
    EXPECT_FLOAT_EQ(text->getPositionY(), -180);
    EXPECT_EQ(text->getParent(), nullptr);
    text->release();
}

TEST_F(Score, ANewComboBannerReplacesOneStillRising) {
    layer->comboCount = 5;
    fz::Node* older = added([] { EffectManager::showComboEffect(fz::Vec2(50, -400)); });
    ASSERT_NE(older, nullptr);
    older->retain();  // so the newer banner cannot take its address
    // A banner is about half way up after 0.4 s, so at 0.5 s the older one is still rising and its
    // removal below comes from the newer banner, not from its own end.
    runtime.advance(0.5f);
    layer->comboCount = 6;
    auto* newer = dynamic_cast<fz::Label*>(added([] { EffectManager::showComboEffect(fz::Vec2(50, -400)); }));
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->getString(), "COMBO x 6\n");
    EXPECT_EQ(older->getParent(), nullptr);
    older->release();
}

// Score texts that would touch merge into one showing their sum, where the
// first one floats; texts well apart stay apart.
TEST_F(Score, ScoreTextsThatWouldTouchShowAsOneSum) {
    struct Case {
        fz::Vec2 second;
        std::vector<int> shown;
    };
    const fz::Vec2 first(100, -200);
    // The second text is placed on the first, then slightly to the side, then 60 below, and those
    // merge into 20. At 300 to the side or 200 below, both tens remain.
    for (const Case& c : {Case{first, {20}}, Case{fz::Vec2(130, -210), {20}}, Case{fz::Vec2(100, -260), {20}},
                          Case{fz::Vec2(400, -200), {10, 10}}, Case{fz::Vec2(100, -400), {10, 10}}}) {
        SCOPED_TRACE(testing::Message() << c.second.x << "," << c.second.y);
        fz::Node* older = added([&] { EffectManager::showScoreEffect(first, 10); });
        added([&] { EffectManager::showScoreEffect(c.second, 10); });
        std::vector<int> shown;
        // The board node also holds bubbles and other nodes. A positive shownPoints picks out the
        // score texts, in child order.
        for (fz::Node* child : layer->bar->getChildren())
            if (EffectManager::shownPoints(child) > 0) shown.push_back(EffectManager::shownPoints(child));
        EXPECT_EQ(shown, c.shown);
        if (c.shown.size() == 1) EXPECT_EQ(older->getParent(), nullptr);
        runtime.advance(1.0f);  // all gone before the next case
    }
}

TEST_F(Score, TheComboBannerShowsTheCountAndRises) {
    layer->comboCount = 7;
    auto* banner = dynamic_cast<fz::Label*>(added([] { EffectManager::showComboEffect(fz::Vec2(50, -400)); }));
    ASSERT_NE(banner, nullptr);
    banner->retain();
    EXPECT_EQ(banner->getString(), "COMBO x 7\n");
    EXPECT_FLOAT_EQ(banner->getFontSize(), 40);
    // The banner climbs 60 units, from -400 to -340, so half time finds it near -370. It takes as
    // long as a score text but rises three times as far.
    runtime.advance(0.4f);
    EXPECT_NEAR(banner->getPositionY(), -370, 1.0f);
    runtime.advance(0.45f);
    EXPECT_FLOAT_EQ(banner->getPositionY(), -340);
    EXPECT_EQ(banner->getParent(), nullptr);
    banner->release();
}

}  // namespace

namespace {

// Busy drops: whatever bursts and falls, no two floating score texts ever
// touch on any frame, at the board or at the floor where falls end.
struct BusyShot {
    const char* name;
    BoardText board;
    BUBBLE_TYPE shot;
    // The shot comes to rest at (row, col), having aimed at the bubble in (hitRow, hitCol), which
    // must exist on the board.
    int row, col, hitRow, hitCol;
};

// The board is taken by value, so the caller's copy stays as it was. Cells already set in the row
// are overwritten, and a candy there is lost.
BoardText fullRowOver(BoardText board, int row, BUBBLE_TYPE colour) {
    for (int col = 0; col < 11; ++col) board.put(row, col, colour);
    return board;
}

BoardText longTail() {
    // The candy is put back after the row is filled, because the fill has just replaced (0, 10)
    // with a plain bubble.
    BoardText board = fullRowOver(BoardText(), 0, BUBBLE_COLOR_4).put(0, 10, BUBBLE_COLOR_4, true);
    board.put(1, 5, BUBBLE_COLOR_2).put(2, 5, BUBBLE_COLOR_2);
    // These 14 bubbles hang from the pair above, so they come loose together when a third bubble
    // of that colour bursts the pair.
    for (int row = 3; row <= 16; ++row) board.put(row, 5, BUBBLE_COLOR_3);
    return board;
}

// Everything under row 0 hangs from the pair at (1, 5) and (2, 5).
BoardText wideHang() {
    BoardText board = longTail();
    // Rows 3 to 6 are filled across, 44 bubbles replacing four of the tail, and the tail's last
    // ten rows stay below. Even and odd columns get different colours.
    for (int row = 3; row <= 6; ++row)
        for (int col = 0; col < 11; ++col) board.put(row, col, static_cast<BUBBLE_TYPE>(BUBBLE_COLOR_5 + col % 2));
    return board;
}

class BusyBoard : public ShotScene, public ::testing::WithParamInterface<BusyShot> {};

// Googletest finds this function through the namespace of BusyShot, and prints the case's name in
// place of its raw bytes.
void PrintTo(const BusyShot& c, std::ostream* os) { *os << c.name; }

// The pointers are good for the current frame only, as a step may remove texts, so the list is
// built anew before each step.
std::vector<fz::Node*> floatingScores(fz::Node* board) {
    std::vector<fz::Node*> texts;
    for (fz::Node* child : board->getChildren())
        if (EffectManager::shownPoints(child) > 0) texts.push_back(child);
    return texts;
}

TEST_P(BusyBoard, NoTwoScoreTextsEverTouch) {
    const BusyShot& c = GetParam();
    open(40, c.board);
    settle(c.shot, c.row, c.col, {c.hitRow, c.hitCol});
    std::set<int> amountsSeen;
    for (int frame = 0; frame < 240; ++frame) {
        // The texts are read before the step, so frame 0 covers them as they first appear.
        std::vector<fz::Node*> texts = floatingScores(layer->bar);
        for (fz::Node* text : texts) amountsSeen.insert(EffectManager::shownPoints(text));
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->getBoundingBox().intersectsRect(texts[j]->getBoundingBox()))
                    << "frame " << frame << ": " << EffectManager::shownPoints(texts[i]) << " and "
                    << EffectManager::shownPoints(texts[j]);
        runtime.step();
    }
    // Without enough texts the overlap check would pass with nothing to compare. At least three
    // different amounts must have been seen.
    EXPECT_GT(amountsSeen.size(), 2u) << "the case should show many scores";
}

// Both cases drop a bubble of the pair's colour at (1, 4), beside the pair's upper half. The names
// become part of the test names, so they must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Bursts, BusyBoard,
                         ::testing::Values(BusyShot{"LongTailFalls", longTail(), BUBBLE_COLOR_2, 1, 4, 1, 5},
                                           BusyShot{"WideDrop", wideHang(), BUBBLE_COLOR_2, 1, 4, 1, 5}),
                         [](const ::testing::TestParamInfo<BusyShot>& info) { return std::string(info.param.name); });

}  // namespace
