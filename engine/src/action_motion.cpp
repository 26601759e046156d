// Actions that change one property of their target over time.
#include <cmath>

#include "fz/action.h"
#include "fz/node.h"

namespace fz {

namespace {

// Snapping to an absolute end only makes sense when nothing else moved the
// node meanwhile; otherwise the stacked result stands.
constexpr float kSnapDistance = 1e-3f;

// One coordinate of a cubic Bezier curve: a at t = 0, d at t = 1, with b and c pulling it between.
// At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

// Moves the target to start + offset, first taking over whatever other
// actions changed since the last update, so that several moves add up.
void applyStackedOffset(Node* target, Vec2& start, Vec2& previous, const Vec2& offset) {
    // Say start is 0 and this action last put the node at 10, but it now stands at 13. The drift
    // of 3 moves start to 3, and an offset of 12 then gives 15, which keeps both movements.
    Vec2 drift = target->getPosition() - previous;
    start += drift;
    Vec2 next = start + offset;
    target->setPosition(next);
    // Must be the position just set; otherwise this action's own movement would count as drift in
    // the next update.
    previous = next;
}

// Removes the small rounding error left by adding offsets. A node further away than kSnapDistance
// was moved by something else too and stays where it is.
void snapTo(Node* target, Vec2& previous, const Vec2& end) {
    if (target->getPosition().distance(end) > kSnapDistance) return;
    target->setPosition(end);
    // Keeps the snap itself from being taken for drift if another update follows.
    previous = end;
}

}  // namespace

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the same place, so the first update finds drift only if something moved the
    // node in between.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    // A stopped action has no target, and an update then does nothing.
    if (target_) applyStackedOffset(target_, start_, previous_, delta_ * t);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

// Goes back by the same offset from wherever the node stands when the reverse starts, not from a
// remembered end.
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    // Only the end is known here; the offset has to wait for a target.
    action->end_ = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured at each start, so a MoveTo that follows other parts in a sequence heads for end_
    // from where they left the node.
    delta_ = end_ - target->getPosition();
}

void MoveTo::update(float t) {
    MoveBy::update(t);
    // Start plus offset can miss end_ by a rounding error, so the snap follows the last move.
    if (target_ && t >= 1.0f) snapTo(target_, previous_, end_);
}

// Passes on the absolute end, since delta_ belongs to the current run.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->endX_ = sx;
    action->endY_ = sy;
    action->autorelease();
    return action;
}

// Scales are written outright from these start values, not stacked like moves: of two scale
// actions on one node, the one updated last in a frame wins.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The last update sets the end values themselves, with no rounding from start plus delta.
    if (t >= 1.0f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->factorX_ = sx;
    action->factorY_ = sy;
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    // The ends must be known before ScaleTo::startWithTarget, which works out its deltas from
    // them. A node at scale 2 with factor 1.5 ends at 3; started again, as inside a Repeat, it
    // goes on to 4.5.
    endX_ = target->getScaleX() * factorX_;
    endY_ = target->getScaleY() * factorY_;
    ScaleTo::startWithTarget(target);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    // The reverse of factor 2 is 0.5. Zero has no reciprocal, so it stays 0 instead of dividing by
    // zero.
    return create(duration_, factorX_ != 0.0f ? 1.0f / factorX_ : 0.0f, factorY_ != 0.0f ? 1.0f / factorY_ : 0.0f);
}

// ---- BezierBy / BezierTo ----

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* action = new BezierBy();
    action->initWithDuration(duration);
    action->config_ = config;
    action->autorelease();
    return action;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The curve begins at 0 because the control points and the end are offsets from the start; the
    // result can then be stacked with other moves.
    Vec2 offset(bezierAt(0.0f, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t),
                bezierAt(0.0f, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t));
    applyStackedOffset(target_, start_, previous_, offset);
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = new BezierTo();
    action->initWithDuration(duration);
    // Kept as given, apart from config_, which is worked out anew at each start; a second run from
    // another place still ends at the same point.
    action->absolute_ = config;
    action->autorelease();
    return action;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 start = target->getPosition();
    // The base update expects offsets, so all three points are made relative to where the node
    // stands now.
    config_.controlPoint_1 = absolute_.controlPoint_1 - start;
    config_.controlPoint_2 = absolute_.controlPoint_2 - start;
    config_.endPosition = absolute_.endPosition - start;
}

void BezierTo::update(float t) {
    BezierBy::update(t);
    if (target_ && t >= 1.0f) snapTo(target_, previous_, absolute_.endPosition);
}

// Copies the absolute points; config_ holds offsets that fit only the current start.
BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }

// ---- JumpBy / JumpTo ----

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new JumpBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->height_ = height;
    action->jumps_ = jumps;
    action->autorelease();
    return action;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each jump is a parabola of the given height; at t = 1 the fraction of
    // the current jump is 0, so the node lands exactly on start + delta.
    float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The arc is 0 at phase 0 and reaches height_ at phase 0.5. With height 40, two jumps and t =
    // 0.125, the phase is 0.25 and the arc is 30; the straight climb towards delta_.y is added to
    // it.
    float y = height_ * 4.0f * phase * (1.0f - phase) + delta_.y * t;
    applyStackedOffset(target_, start_, previous_, Vec2(delta_.x * t, y));
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new JumpTo();
    action->initWithDuration(duration);
    action->end_ = position;
    action->height_ = height;
    action->jumps_ = jumps;
    action->autorelease();
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base class needs an offset, which is known only once the node's position is.
    delta_ = end_ - target->getPosition();
}

void JumpTo::update(float t) {
    JumpBy::update(t);
    // As with MoveTo, the landing is set to the exact end unless another action has shifted the
    // node.
    if (target_ && t >= 1.0f) snapTo(target_, previous_, end_);
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// ---- FadeTo / FadeIn / FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->to_ = opacity;
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's opacity when the action starts, so one that follows an
    // unfinished fade does not jump.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // Rounds to the nearest step: from 255 to 0 at t = 0.5 the value is 127.5 and becomes 128. The
    // last update uses to_ itself.
    target_->setOpacity(t >= 1.0f ? to_ : static_cast<uint8_t>(std::lround(value)));
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    // Only the end is fixed. The fade starts from the current opacity, so a node that is already
    // opaque shows no change.
    action->to_ = 255;
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    // Ends at opacity 0 but does not touch the node's visible flag, unlike Hide.
    action->to_ = 0;
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const { return create(duration_); }

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// The waiting is done by the clock in ActionInterval::step; the time beyond the delay still passes
// to the next part of a sequence.
void DelayTime::update(float /*t*/) {}

DelayTime* DelayTime::clone() const { return create(duration_); }

}  // namespace fz
