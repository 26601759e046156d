// The animations of a bubble: push, burst, fall, candy flight and shield.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "board/board_scene.h"
#include "board/bubble_pictures.h"
#include "fz/label.h"
#include "fz/particle.h"

namespace {

using boardtest::BoardScene;
using boardtest::randFor;

// Length in seconds of one simulated frame, short enough for a test to look 0.01 s before and
// after an expected moment.
constexpr float kFine = 0.005f;

// Looks at direct children only and keeps their order, which is why the tests take the last entry
// for the newest system. The result holds plain pointers and owns nothing.
std::vector<fz::ParticleSystem*> particlesIn(fz::Node* node) {
    std::vector<fz::ParticleSystem*> found;
    for (fz::Node* child : node->getChildren())
        if (auto* particles = dynamic_cast<fz::ParticleSystem*>(child)) found.push_back(particles);
    return found;
}

TEST_F(BoardScene, APushMovesAlongTheShotAndBackWhileHoldingTouches) {
    Bubble* bubble = put(2, 3, BUBBLE_COLOR_1);
    const fz::Vec2 start = bubble->getPosition();
    // The shot direction has length 1, so the push reaches 15.25 units, a quarter of the diameter
    // of 61. After 0.1 s that is 9.15 to the side and 12.2 up.
    layer->shootVector = fz::Vec2(0.6f, 0.8f);
    bubble->showCollisonEffect();
    EXPECT_EQ(layer->collisionEffectCount, 1);

    runtime.advance(0.1f, kFine);
    EXPECT_NEAR(bubble->getPositionX(), start.x + 0.6f * 15.25f, 1e-3);
    EXPECT_NEAR(bubble->getPositionY(), start.y + 0.8f * 15.25f, 1e-3);
    EXPECT_NEAR(bubble->getScale(), 0.8f, 1e-4);
    EXPECT_EQ(layer->collisionEffectCount, 1);

    // The whole push takes about 0.2 s, so at 0.21 s the bubble is back at its start and full
    // size. Only then does the counter drop to 0; one that stayed up would go on holding touches.
    runtime.advance(0.11f, kFine);
    EXPECT_NEAR(bubble->getPositionX(), start.x, 1e-3);
    EXPECT_NEAR(bubble->getPositionY(), start.y, 1e-3);
    EXPECT_FLOAT_EQ(bubble->getScale(), 1.0f);
    EXPECT_EQ(layer->collisionEffectCount, 0);
}

TEST_F(BoardScene, ABurstScoresAtOnceAndPopsIntoItsOwnParticlesAfterTheDelay) {
    for (bool withSound : {false, true}) {
        SCOPED_TRACE(withSound);
        // The bubble is still asked for its cell after it has left the board, so Watched has to
        // keep it alive until the end of the round.
        Watched bubble(put(2, 3, BUBBLE_COLOR_6));
        const int score = layer->getScore();
        const std::size_t sounds = burstSounds();
        const std::size_t particles = particlesIn(layer->bar).size();
        bubble.bubble->explodeBubble(0.1f, withSound);
        EXPECT_EQ(layer->getScore(), score + 10);

        // The delay is 0.1 s: the bubble must still be there at 0.09 s and gone at 0.11 s.
        runtime.advance(0.09f, kFine);
        EXPECT_TRUE(bubble.onBoard());
        runtime.advance(0.02f, kFine);
        EXPECT_FALSE(bubble.onBoard());
        EXPECT_EQ(burstSounds(), sounds + (withSound ? 1 : 0));
        // The score effect only shows; it adds nothing.
        EXPECT_EQ(layer->getScore(), score + 10);
        std::vector<fz::ParticleSystem*> now = particlesIn(layer->bar);
        ASSERT_EQ(now.size(), particles + 1);
        ASSERT_NE(now.back()->getTexture(), nullptr);
        EXPECT_EQ(now.back()->getTexture()->getKey(), bubbleParticleImageNames[BUBBLE_COLOR_6]);
        EXPECT_EQ(now.back()->getPosition(), BubbleManager::getPostionByRowCol(bubble.bubble->getRowCol()));
        EXPECT_TRUE(now.back()->isAutoRemoveOnFinish());
        // The burst was called directly on the bubble, so the test empties the cell itself before
        // the next round puts a new bubble there.
        layer->board[2][3] = nullptr;
    }
}

class BurstBeforePreload : public BoardScene {
protected:
    BurstBeforePreload() : BoardScene(false) {}
};

TEST_F(BurstBeforePreload, ABurstWithoutItsParticlePictureStillPops) {
    Watched bubble(put(2, 3, BUBBLE_COLOR_3));
    bubble.bubble->explodeBubble(0, true);
    runtime.advance(0.05f);
    EXPECT_FALSE(bubble.onBoard());
    for (fz::ParticleSystem* particles : particlesIn(layer->bar)) {
        // A system without a texture is accepted, and reading its key would follow a null pointer.
        if (!particles->getTexture()) continue;
        EXPECT_NE(particles->getTexture()->getKey(), bubbleParticleImageNames[BUBBLE_COLOR_3]);
    }
}

// With bar at y = 1000 a bubble of row 0 is 969.5 above the bottom of the
// layer and falls 847.5 units to 122 above it: 0.504 s of flight plus 0.7,
// less the random head start that is added to the wait instead.
TEST_F(BoardScene, AFallEndsOnTheFloorAtTheSameMomentWhateverItsHeadStart) {
    layer->bar->setPositionY(1000);
    for (double headStart : {0.0, 0.5}) {
        SCOPED_TRACE(headStart);
        Watched bubble(put(0, 0, BUBBLE_COLOR_2));
        // showFallEffect is called directly here, so the test does the bookkeeping of a drop by
        // hand: it empties the cell and counts one falling bubble, which the landing counts down
        // again.
        layer->board[0][0] = nullptr;
        layer->fallingCount = 1;
        const int score = layer->getScore();
        // The third number is the head start, the only one that differs between the two rounds.
        fz::Random::script({randFor(0.5), randFor(0.75), randFor(headStart)});
        bubble.bubble->showFallEffect(0.2f);
        // A head start of 0.5 adds 0.1 s, so the bubble waits 0.3 s instead of 0.2 s. The landing
        // stays at about 1.404 s, which is 0.2 + 0.7 + 0.504.
        const float wait = 0.2f + static_cast<float>(headStart) * 0.2f;

        runtime.advance(wait - 0.01f, kFine);
        EXPECT_EQ(bubble.bubble->getPosition(), fz::Vec2(30.5f, -30.5f));
        // Together with the first advance this reaches 1.3845 s, shortly before the landing; the
        // 0.02 s that follow reach 1.4045 s, just past it.
        runtime.advance(1.4045f - wait - 0.01f, kFine);
        EXPECT_TRUE(bubble.onBoard());
        EXPECT_EQ(layer->fallingCount, 1);
        EXPECT_EQ(layer->getScore(), score);
        runtime.advance(0.02f, kFine);
        EXPECT_FALSE(bubble.onBoard());
        // The board node stands at y = 1000, so -878 in it is 122 above the bottom of the layer.
        EXPECT_EQ(bubble.bubble->getPosition(), fz::Vec2(61, -878));
        EXPECT_EQ(layer->fallingCount, 0);
        EXPECT_EQ(layer->getScore(), score + 10);
    }
}

TEST_F(BoardScene, ABigDropSoundsOncePerFourBubblesThatLand) {
    // The chain starts in row 2 with nothing above it and no stone, so all five bubbles come loose
    // together.
    for (int row = 2; row <= 6; ++row) put(row, 5, BUBBLE_COLOR_4);
    BubbleManager::signLinkedBubble();
    BubbleManager::fallUnlinkedBubbleList();
    ASSERT_EQ(layer->fallingCount, 5);
    std::vector<std::pair<int, std::size_t>> soundsByCount;
    int last = 5;
    // The limit of 400 frames, or 2 s, ends the loop even if a bubble fails to land. Going frame
    // by frame lets each landing be recorded with the sounds played so far.
    for (int frame = 0; frame < 400 && layer->fallingCount > 0; ++frame) {
        runtime.step(1, kFine);
        if (layer->fallingCount == last) continue;
        last = layer->fallingCount;
        soundsByCount.emplace_back(last, burstSounds());
    }
    // A sound comes when the number still falling is a multiple of four. Of five bubbles the first
    // landing leaves 4 and the last leaves 0, which makes two sounds.
    EXPECT_EQ(soundsByCount, (std::vector<std::pair<int, std::size_t>>{{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 2}}));
}

TEST_F(BoardScene, ACandyCountsAtTheBurstAndReachesTheCounterLater) {
    Bubble* bubble = put(2, 3, BUBBLE_COLOR_1, true);
    Watched candy(bubble->candy);
    layer->candyLabel->setString("0/1");
    // The candy moves from the bubble to the layer when the burst is called. Its start is
    // therefore taken in world coordinates, so that the change of parent must not make it jump.
    const fz::Vec2 start = layer->bar->convertToWorldSpace(bubble->getPosition());
    const int score = layer->getScore();
    fz::Random::script({randFor(0.5)});  // starts 0.15 s after the burst's delay
    bubble->explodeBubble(0.1f, false);
    layer->board[2][3] = nullptr;

    // candyCount is settled in the call itself, while the label still reads 0/1 until the flight
    // ends, so rules must not rely on the label.
    EXPECT_EQ(layer->candyCount, 0);
    EXPECT_EQ(bubble->candy, nullptr);
    EXPECT_EQ(candy.bubble->getParent(), layer);
    EXPECT_EQ(candy.bubble->getPosition(), start);
    // The candy sets off at 0.1 + 0.15 = 0.25 s, so it rests at 0.24 s and has moved by 0.26 s. It
    // arrives at about 1.45 s: the label is unchanged at 1.44 s and updated at 1.46 s.
    runtime.advance(0.24f, kFine);
    EXPECT_EQ(candy.bubble->getPosition(), start);
    runtime.advance(0.02f, kFine);
    EXPECT_NE(candy.bubble->getPosition(), start);

    runtime.advance(1.18f, kFine);
    EXPECT_EQ(layer->candyLabel->getString(), "0/1");
    EXPECT_TRUE(candy.onBoard());
    const std::size_t stars = particlesIn(layer).size();
    runtime.advance(0.02f, kFine);
    EXPECT_EQ(layer->candyLabel->getString(), "1/1");
    EXPECT_FALSE(candy.onBoard());
    EXPECT_EQ(candy.bubble->getPosition(), fz::Vec2(495, 1240));
    EXPECT_FLOAT_EQ(candy.bubble->getScale(), 2.0f);
    EXPECT_EQ(runtime.audio().countEffects("audio/candy.mp3"), 1u);
    std::vector<fz::ParticleSystem*> now = particlesIn(layer);
    ASSERT_EQ(now.size(), stars + 1);
    EXPECT_EQ(now.back()->getPosition(), fz::Vec2(495, 1240));
    EXPECT_EQ(now.back()->getLocalZOrder(), 10);
    EXPECT_EQ(layer->getScore(), score + 10);  // the 60 only shows
}

TEST_F(BoardScene, ASecondShieldIsAddedOverTheFirst) {
    Bubble* bubble = put(2, 3, BUBBLE_COLOR_1);
    bubble->addShield();
    fz::Sprite* first = bubble->shield;
    bubble->addShield();
    // The pointer follows the newest shield only. The first one remains a child of the bubble, so
    // it is still drawn but can no longer be reached through `shield`.
    EXPECT_NE(bubble->shield, first);
    EXPECT_EQ(bubble->getChildrenCount(), 2u);
    EXPECT_EQ(first->getParent(), bubble);
    EXPECT_EQ(bubble->shield->getParent(), bubble);
    EXPECT_EQ(bubble->shield->getPosition(), fz::Vec2(30.5f, 30.5f));
}

}  // namespace
