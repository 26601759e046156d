// The action bases and the actions that combine others.
#include "fz/action.h"

#include <algorithm>

#include "fz/node.h"
#include "timing.h"

namespace fz {

namespace {

// Time of the last step that the finished action did not need. Instant
// actions take no time, so all of it is left.
float leftoverAfter(FiniteTimeAction* action, float given) {
    // An interval hands on at most what this step gave it. A 0.5 s action at 0.4 s that gets 0.3 s
    // ends with 0.2 s over, and that 0.2 s goes to whatever runs next.
    if (auto* interval = dynamic_cast<ActionInterval*>(action)) return std::min(given, interval->getOvershoot());
    return given;
}

// Stops at the first action whose clone is null and reports failure, so the combined action is not
// copied with a part missing.
bool cloneAll(const RefList<FiniteTimeAction>& actions, std::vector<FiniteTimeAction*>& out) {
    for (FiniteTimeAction* action : actions) {
        FiniteTimeAction* copy = action->clone();
        if (!copy) return false;
        out.push_back(copy);
    }
    return true;
}

}  // namespace

// ---- Action ----

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// Only target_ is cleared; originalTarget_ still names the node the action was started on.
void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::update(float /*t*/) {}

FiniteTimeAction* FiniteTimeAction::reverse() const { return nullptr; }

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration counts as zero, which makes the first step the last one.
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0.0f;
    firstTick_ = true;
    done_ = false;
    return true;
}

// Winds the clock back but keeps the duration, so one object can run again and again; Repeat and
// RepeatForever depend on this.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
    done_ = false;
}

// Turns elapsed time into a share t and gives it to update. With a duration of 0.5 and steps of
// 0.2, t is 0.4, 0.8 and then exactly 1, while elapsed_ stands at 0.6. The surplus is left in
// elapsed_ on purpose: getOvershoot reads it from there.
void ActionInterval::step(float dt) {
    if (done_) return;
    firstTick_ = false;
    elapsed_ += dt;
    float t = 1.0f;
    // The zero duration is tested first, so the division below is never by zero.
    if (duration_ <= 0.0f || detail::timeReached(elapsed_, duration_)) {
        done_ = true;
    } else {
        t = std::max(0.0f, elapsed_ / duration_);
    }
    update(t);
}

bool ActionInterval::isDone() const { return done_; }

// Zero until the action is done, and never negative, since the result is used as time for the next
// action.
float ActionInterval::getOvershoot() const { return done_ ? std::max(0.0f, elapsed_ - duration_) : 0.0f; }

// Null means the type cannot be copied; cloneAll then fails for a sequence or spawn that holds
// one.
FiniteTimeAction* ActionInterval::clone() const { return nullptr; }

// ---- ActionInstant ----

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    // Acts once per start. done_ is set before update, so a step reached from inside the callback
    // returns here instead of acting twice.
    if (done_) return;
    done_ = true;
    update(1.0f);
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    float total = 0.0f;
    for (FiniteTimeAction* action : actions) {
        // Null entries are skipped, so a list with gaps still gives a sequence of the remaining
        // parts.
        if (!action) continue;
        sequence->actions_.pushBack(action);
        total += action->getDuration();
    }
    sequence->initWithDuration(total);
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() = default;

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    started_ = false;
    // With no parts there is nothing to step, so the sequence ends as it starts. isDone reads
    // finished_ and getOvershoot reads done_, so both have to be set.
    finished_ = actions_.empty();
    if (finished_) done_ = true;
}

// Runs as many steps as the frame's time covers: a step that ends hands what
// it did not use to the next one, and steps that take no time all run now.
void Sequence::step(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    float remaining = dt;
    // With parts of 0.2 s, a CallFunc and 0.5 s, a first step of 0.3 s ends the first part with
    // 0.1 s left, runs the callback and starts the last part with that 0.1 s.
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        // A part is started only when its turn comes, so a MoveTo or ScaleTo measures from where
        // the parts before it left the node.
        if (!started_) {
            action->startWithTarget(target_);
            started_ = true;
        }
        action->step(remaining);
        // An unfinished part has used up the time; started_ stays true, so the next step goes on
        // with it instead of restarting it.
        if (!action->isDone()) return;
        remaining = leftoverAfter(action, remaining);
        action->stop();
        ++current_;
        started_ = false;
    }
    finished_ = true;
    done_ = true;
    // The base step does not run here, so the clock is set by hand to make getOvershoot return
    // what the last part left over.
    elapsed_ = duration_ + remaining;
}

void Sequence::stop() {
    // Parts already passed were stopped by step. A current part that is done, as when its own
    // callback stops the sequence, is left alone because step stops it once the callback returns.
    if (started_ && current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        if (!action->isDone()) action->stop();
    }
    started_ = false;
    ActionInterval::stop();
}

bool Sequence::isDone() const { return finished_; }

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // The copy is built anew through create, so it carries the parts but none of the progress.
    if (!cloneAll(actions_, copies)) return nullptr;
    return create(copies);
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        spawn->actions_.pushBack(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All parts start together, unlike those of a sequence; running_ marks the ones that still
    // need steps and a stop.
    running_.assign(actions_.size(), true);
    for (FiniteTimeAction* action : actions_) action->startWithTarget(target);
    if (actions_.empty()) done_ = true;
}

void Spawn::step(float dt) {
    if (done_) return;
    elapsed_ += dt;
    bool anyRunning = false;
    // The spawn ends with its last action: its leftover is the smallest of
    // those that ended in this step.
    float leftover = dt;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        action->step(dt);
        if (action->isDone()) {
            // If two parts end in a step of 0.3 s with 0.2 s and 0.05 s left, the spawn itself
            // ended with 0.05 s left.
            leftover = std::min(leftover, leftoverAfter(action, dt));
            action->stop();
            // Keeps a finished part from being stepped or stopped a second time while longer ones
            // go on.
            running_[i] = false;
        } else {
            anyRunning = true;
        }
    }
    if (anyRunning) return;
    done_ = true;
    elapsed_ = duration_ + leftover;
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // The size check covers a spawn stopped before its first start, when running_ has no
        // entries yet.
        if (i < running_.size() && running_[i]) actions_[i]->stop();
    }
    running_.assign(actions_.size(), false);
    ActionInterval::stop();
}

bool Spawn::isDone() const { return done_; }

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    if (!cloneAll(actions_, copies)) return nullptr;
    return create(copies);
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* repeat = new Repeat();
    repeat->inner_.pushBack(action);
    repeat->times_ = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    repeat->autorelease();
    return repeat;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // This done_ counts finished rounds and hides the flag of the same name in ActionInterval. The
    // flag must be set by its full name, because getOvershoot reads that one.
    done_ = 0;
    if (times_ == 0) {
        ActionInterval::done_ = true;
        return;
    }
    inner_[0]->startWithTarget(target);
}

void Repeat::step(float dt) {
    if (done_ >= times_) return;
    elapsed_ += dt;
    FiniteTimeAction* inner = inner_[0];
    float remaining = dt;
    // With an inner action of 0.1 s and three rounds, a step of 0.25 s finishes two rounds and
    // puts 0.05 s into the third. An instant inner action uses no time, so all its rounds run in
    // one step.
    while (true) {
        inner->step(remaining);
        if (!inner->isDone()) return;
        remaining = leftoverAfter(inner, remaining);
        inner->stop();
        // Leaves before the restart, so the inner action is not started again after its last
        // round.
        if (++done_ >= times_) break;
        inner->startWithTarget(target_);
    }
    ActionInterval::done_ = true;
    elapsed_ = duration_ + remaining;
}

void Repeat::stop() {
    // After the last round step has already stopped the inner action, and with zero rounds it was
    // never started.
    if (done_ < times_ && !inner_.empty()) inner_[0]->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const { return done_ >= times_; }

Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = inner_[0]->clone();
    return copy ? create(copy, times_) : nullptr;
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->inner_.pushBack(action);
    repeat->autorelease();
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_[0]->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    ActionInterval* inner = inner_[0];
    float remaining = dt;
    // An inner action that takes no time would loop without end; it runs
    // once per frame instead.
    bool takesTime = inner->getDuration() > 0.0f;
    // An inner action of 0.2 s given 0.5 s runs two whole rounds and 0.1 s of a third, so the
    // rhythm does not slip with the frame rate.
    while (true) {
        inner->step(remaining);
        if (!inner->isDone()) return;
        remaining = leftoverAfter(inner, remaining);
        inner->stop();
        inner->startWithTarget(target_);
        // The inner action has been restarted by now and waits for the next frame's time.
        if (!takesTime || remaining <= 0.0f) return;
    }
}

void RepeatForever::stop() {
    inner_[0]->stop();
    Action::stop();
}

}  // namespace fz
