#include "fz/scheduler.h"

#include <algorithm>

#include "fz/node.h"
#include "timing.h"

namespace fz {

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    for (Timer& timer : timers_) {
        if (!timer.removed && timer.target == target && timer.key == key) {
            timer.interval = interval;
            return;
        }
    }
    // Appended: a timer scheduled inside any callback of a frame lies beyond
    // the end of that frame's walk and first runs next frame.
    timers_.push_back(Timer{callback, target, key, interval, delay, 0.0f, repeat, 0, delay > 0.0f, paused, false});
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (Timer& timer : timers_)
        if (timer.target == target && timer.key == key) timer.removed = true;
    collectGarbage();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer& timer : timers_)
        if (timer.target == target) timer.removed = true;
    for (UpdateEntry& entry : updates_)
        if (entry.target == target) entry.removed = true;
    collectGarbage();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& timer) {
        return !timer.removed && timer.target == target && timer.key == key;
    });
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const Callback& callback) {
    for (UpdateEntry& entry : updates_) {
        if (!entry.removed && entry.target == target) {
            entry.callback = callback;
            entry.paused = paused;
            if (entry.priority != priority) {
                entry.priority = priority;
                collectGarbage();
            }
            return;
        }
    }
    updates_.push_back(UpdateEntry{target, priority, callback, paused, false});
    collectGarbage();
}

void Scheduler::unscheduleUpdate(void* target) {
    for (UpdateEntry& entry : updates_)
        if (entry.target == target) entry.removed = true;
    collectGarbage();
}

void Scheduler::pauseTarget(void* target) {
    for (Timer& timer : timers_)
        if (timer.target == target) timer.paused = true;
    for (UpdateEntry& entry : updates_)
        if (entry.target == target) entry.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (Timer& timer : timers_)
        if (timer.target == target) timer.paused = false;
    for (UpdateEntry& entry : updates_)
        if (entry.target == target) entry.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    for (const Timer& timer : timers_)
        if (!timer.removed && timer.target == target) return timer.paused;
    for (const UpdateEntry& entry : updates_)
        if (!entry.removed && entry.target == target) return entry.paused;
    return false;
}

void Scheduler::update(float dt) {
    if (updating_) return;
    updating_ = true;
    // Walk by index up to the sizes at the start: callbacks may append, which
    // can move the vectors, so each callback is copied before it runs. The
    // timers are counted before the updates (and the actions among them)
    // run, so a timer they start waits for the next frame like any other.
    const std::size_t updateCount = updates_.size();
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].removed || updates_[i].paused) continue;
        Callback callback = updates_[i].callback;
        callback(dt);
    }
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& timer = timers_[i];
        if (timer.removed || timer.paused) continue;
        timer.elapsed += dt;
        float due = timer.useDelay ? timer.delay : timer.interval;
        if (!detail::timeReached(timer.elapsed, due)) continue;
        // At most one call per frame; time beyond the due point is kept.
        float elapsed = timer.elapsed;
        timer.elapsed = std::max(0.0f, timer.elapsed - due);
        timer.useDelay = false;
        ++timer.timesExecuted;
        bool last = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
        if (last) timer.removed = true;
        Callback callback = timer.callback;
        callback(elapsed);
    }
    updating_ = false;
    collectGarbage();
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& timer) { return !timer.removed; }));
}

void Scheduler::collectGarbage() {
    if (updating_) return;
    // Most frames drop nothing and add nothing: then there is nothing to
    // move, and the partitions' and the sort's scratch is not allocated.
    auto isRemoved = [](const auto& entry) { return entry.removed; };
    auto byPriority = [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; };
    if (std::none_of(timers_.begin(), timers_.end(), isRemoved) &&
        std::none_of(updates_.begin(), updates_.end(), isRemoved) &&
        std::is_sorted(updates_.begin(), updates_.end(), byPriority))
        return;
    // Callbacks of dropped entries are destroyed only after the lists are
    // consistent again: a captured object's destructor may call back in.
    std::vector<Callback> dropped;
    auto timerEnd = std::stable_partition(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; });
    for (auto it = timerEnd; it != timers_.end(); ++it) dropped.push_back(std::move(it->callback));
    timers_.erase(timerEnd, timers_.end());
    auto updateEnd =
        std::stable_partition(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return !e.removed; });
    for (auto it = updateEnd; it != updates_.end(); ++it) dropped.push_back(std::move(it->callback));
    updates_.erase(updateEnd, updates_.end());
    std::stable_sort(updates_.begin(), updates_.end(), byPriority);
}

}  // namespace fz
