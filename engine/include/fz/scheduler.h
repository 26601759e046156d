// The scheduler: per-frame updates and keyed timers of targets.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fz {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Keyed timer on a target (any pointer; nodes use themselves). An existing
    // key on the same target only gets the new interval. `repeat` counts calls
    // after the first; kRepeatForever (node.h) means until unscheduled.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update of a target, lower priority first.
    void scheduleUpdate(void* target, int priority, bool paused, const Callback& callback);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Runs one frame: updates first, then timers in order of scheduling.
    // Unscheduling (or scheduling) inside a callback is safe.
    void update(float dt);

    std::size_t timerCount() const;

private:
    struct Timer {
        Callback callback;
        void* target;
        std::string key;
        float interval, delay, elapsed;
        unsigned int repeat, timesExecuted;
        bool useDelay, paused, removed;
    };
    struct UpdateEntry {
        void* target;
        int priority;
        Callback callback;
        bool paused, removed;
    };
    std::vector<Timer> timers_;
    std::vector<UpdateEntry> updates_;
    bool updating_ = false;
    void collectGarbage();
};

}  // namespace fz
