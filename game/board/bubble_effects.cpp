// The animations of a bubble. Each one finishes on its own through engine
// actions; the board cell has already been cleared by the rule that started
// it, so nothing here touches the board.
#include "board/bubble.h"

#include "board/bubble_manager.h"
#include "board/bubble_pictures.h"
#include "board/won_level.h"
#include "fz/action.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/particle.h"
#include "fz/random.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/effect_manager.h"
#include "play/play_layer.h"

namespace {

constexpr float kRadius = 30.5f;
// Where the candy counter sits, measured from the top of the screen.
constexpr float kCandyCounterX = 495.0f;
constexpr float kCandyCounterDrop = 40.0f;
// Falls end this high above the bottom of the play layer.
constexpr double kFloorHeight = 122.0;
constexpr double kFallSpeed = 1680.0;

float uniform() { return static_cast<float>(fz::Random::next()) * board::kRandomScale; }

fz::Vec2 candyCounterPoint() { return fz::Vec2(kCandyCounterX, visibleSize.height - kCandyCounterDrop); }

void onCandyLanded(Bubble* candy) {
    fz::Vec2 world = candy->getParent()->convertToWorldSpace(candy->getPosition());
    EffectManager::showScoreEffect(playLayer->bar->convertToNodeSpace(world), 60);
    playEffectIfSound("audio/candy.mp3");
    if (fz::ParticleSystem* stars = fz::ParticleSystem::create("particle/winStar.plist")) {
        stars->setPosition(candyCounterPoint());
        stars->setAutoRemoveOnFinish(true);
        playLayer->addChild(stars, 10);
    }
    // Shows collected out of total: with 5 in the level and 3 still to come it reads "2/5".
    // candyCount drops when a candy takes off, so those still in flight are already counted.
    playLayer->candyLabel->setString(
        fz::stringFormat("%d/%d", playLayer->candyTotal - playLayer->candyCount, playLayer->candyTotal));
}

}  // namespace

void Bubble::showCollisonEffect() {
    // The counter stays raised for the 0.2 seconds of the nudge, and the last step of the sequence
    // lowers it again.
    ++playLayer->collisionEffectCount;
    const float push = kRadius * 0.5f;
    // Computed once, so the way back cancels the way out exactly even if shootVector changes
    // meanwhile. A shot straight up, (0, 1), pushes the bubble by 15.25.
    fz::Vec2 away(playLayer->shootVector.x * push, playLayer->shootVector.y * push);
    runAction(fz::Sequence::create(
        fz::Spawn::create(fz::MoveBy::create(0.1f, away), fz::ScaleTo::create(0.1f, 0.8f)),
        fz::Spawn::create(fz::MoveBy::create(0.1f, fz::Vec2(-away.x, -away.y)), fz::ScaleTo::create(0.1f, 1.0f)),
        fz::CallFunc::create([] { --playLayer->collisionEffectCount; })));
}

void Bubble::showExplodeEffect() {
    // The particles go to the parent, not to the bubble, because the bubble is removed below and
    // would take them along.
    fz::Node* parent = getParent();
    fz::ParticleSystem* particles = fz::ParticleSystem::create("particle/bubble_exp.plist");
    if (particles && parent) {
        // Without the preloaded picture the description's own texture stays.
        if (fz::Texture2D* texture = fz::TextureCache::getInstance().getTextureForKey(bubbleParticleImageNames[bType]))
            particles->setTexture(texture);
        particles->setPosition(getPosition());
        particles->setAutoRemoveOnFinish(true);
        parent->addChild(particles);
    }
    removeFromParent();
}

void Bubble::explodeBubble(float delay, bool withSound) {
    if (candy) fallCandy(delay);
    // The score counts at once; the sound, the score effect and the burst wait for the delay.
    playLayer->addScore(10);
    runAction(fz::Sequence::create(fz::DelayTime::create(delay), fz::CallFunc::create([this, withSound] {
                                       // poisonEnabled is read when the delay is over, not when
                                       // the explosion is ordered. The new bubble is generated
                                       // before showExplodeEffect, while this one still holds its
                                       // cell.
                                       if (poison && playLayer->poisonEnabled)
                                           BubbleManager::generateBubble(rowCol, bType);
                                       if (withSound) playEffectIfSound("audio/disapperr.ogg");
                                       EffectManager::showScoreEffect(getPosition(), 10);
                                       showExplodeEffect();
                                   })));
}

void Bubble::showFallEffect(float delay) {
    if (candy) fallCandy(delay);
    const fz::Vec2 start = getPosition();
    // The floor is fixed in the play layer but the path runs in the space of `bar`, so its offset
    // is taken out: with `bar` at -300 the floor lies at 422.
    const double floorY = kFloorHeight - playLayer->bar->getPositionY();
    const float u1 = uniform();
    const float u2 = uniform();
    const float u3 = uniform();
    // The sideways drift is 0.5 to 1.5 radii, about 15 to 46, and the second draw decides left or
    // right.
    const float side = (u1 + 0.5f) * kRadius;
    const float endX = u2 > 0.5f ? start.x + side : start.x - side;

    fz::BezierConfig path;
    path.endPosition = fz::Vec2(endX, static_cast<float>(floorY));
    path.controlPoint_1 = fz::Vec2(start.x, start.y + 183);
    path.controlPoint_2 = fz::Vec2(endX, start.y);
    // The random head start taken off the flight is added to the wait, so
    // every fall still ends in the same window of time.
    const float duration = static_cast<float>((start.y - floorY) / kFallSpeed + 0.7 - u3 * 0.2f);

    runAction(fz::Sequence::create(
        fz::DelayTime::create(delay + u3 * 0.2f), fz::BezierTo::create(duration, path), fz::CallFunc::create([this] {
            EffectManager::showScoreEffect(getPosition(), 10);
            // The bubble leaves its parent here and may be released, so the rest of the callback
            // uses only playLayer.
            showExplodeEffect();
            playLayer->addScore(10);
            // fallingCount must already include every falling bubble before the first one lands.
            // With 9 falling, the sound plays when 8, 4 and 0 are left.
            int left = --playLayer->fallingCount;
            // One sound per four bubbles keeps a big drop from roaring.
            if (left % 4 == 0) playEffectIfSound("audio/disapperr.ogg");
            if (left == 0 && playLayer->state == GAME_PASSED) {
                clearShooterForBullets();
                // Run on playLayer, since this bubble is no longer in the scene to carry an
                // action.
                playLayer->runAction(fz::Sequence::create(
                    fz::DelayTime::create(0), fz::CallFunc::create([] { BubbleManager::shootAllBulletList(); })));
            }
        })));
}

void Bubble::fallCandy(float delay) {
    --playLayer->candyCount;
    Bubble* flying = candy;
    // Both callers test `candy` first; clearing it here keeps the same candy from being sent off
    // twice.
    candy = nullptr;
    // Taken from the bubble, as the candy's own position is only its offset inside the bubble.
    fz::Vec2 start = playLayer->bar->convertToWorldSpace(getPosition());
    // Leaving the old parent gives up its reference; this extra one keeps the candy alive until
    // playLayer holds it.
    flying->retain();
    flying->removeFromParent();
    playLayer->addChild(flying);
    flying->release();
    flying->setPosition(start);

    const float height = visibleSize.height;
    fz::BezierConfig path;
    path.endPosition = candyCounterPoint();
    path.controlPoint_1 = fz::Vec2(start.x, height - 793);
    path.controlPoint_2 = fz::Vec2(kCandyCounterX, height - 793);
    // Growing takes 0.4 + 0.4 + 0.2 = 1.0 second of the 1.2 second flight, so the candy covers the
    // last stretch at double size.
    auto* grow = fz::Sequence::create(fz::ScaleTo::create(0.4f, 3.0f), fz::DelayTime::create(0.4f),
                                      fz::ScaleTo::create(0.2f, 2.0f));
    const float u = uniform();
    // onCandyLanded has to run before RemoveSelf because it converts the position through the
    // candy's parent.
    flying->runAction(fz::Sequence::create(fz::DelayTime::create(delay + u * 0.3f),
                                           fz::Spawn::create(fz::BezierTo::create(1.2f, path), grow),
                                           fz::CallFunc::create([flying] { onCandyLanded(flying); }),
                                           fz::RemoveSelf::create()));
}

void Bubble::flyTo(fz::Vec2 target) {
    const fz::Vec2 start = getPosition();
    fz::BezierConfig path;
    path.endPosition = target;
    // Both control points lie 200 above the start, so the bubble rises first even when the target
    // is lower. The target is in the parent's space.
    path.controlPoint_1 = fz::Vec2(start.x, start.y + 200);
    path.controlPoint_2 = fz::Vec2(target.x, start.y + 200);
    runAction(fz::Spawn::create(fz::BezierTo::create(1.0f, path), fz::ScaleTo::create(0.2f, 1.0f)));
}

void Bubble::addShield() {
    shield = fz::Sprite::create("bubble/shield.png");
    shield->setPosition(kRadius, kRadius);
    addChild(shield);
}
