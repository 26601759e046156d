/*
 * Decodes queued sound files in list order on one worker thread, which ends when nothing is left
 * to start and is started again by a later add. One mutex guards the list and its flags but is
 * released while decoding, so callers can queue or take other sounds meanwhile. A taken chunk
 * leaves the list and belongs to the caller.
 */
#include "fz/effect_preloader.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <utility>

#include "fz/background_thread.h"


namespace fz::sdl {

void EffectPreloader::add(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (find(path) != loads_.end()) return;
    Load load;
    load.path = path;
    loads_.push_back(std::move(load));
    // The worker clears this flag under the same lock in which it found nothing to start, so while
    // it is set the new entry will be seen.
    if (working_) return;
    // The last worker has found nothing more to do and is ending.
    if (worker_.joinable()) worker_.join();
    working_ = true;
    worker_ = std::thread([this] {
        nameThisThread("fz-sounds");
        keepOffMainThreadCore();
        work();
    });
}

void EffectPreloader::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto next = std::find_if(loads_.begin(), loads_.end(), [](const Load& load) { return !load.started; });
        if (next == loads_.end()) break;
        next->started = true;
        lock.unlock();
        load(*next);  // list nodes stay put while others are added or taken
        lock.lock();
        next->done = true;
        finished_.notify_all();
    }
    working_ = false;
}

void EffectPreloader::load(Load& load) {
    load.chunk = Mix_LoadWAV(load.path.c_str());
    if (!load.chunk) load.error = Mix_GetError();  // SDL keeps errors per thread
}

std::list<EffectPreloader::Load>::iterator EffectPreloader::find(const std::string& path) {
    return std::find_if(loads_.begin(), loads_.end(), [&path](const Load& load) { return load.path == path; });
}

bool EffectPreloader::has(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(loads_.begin(), loads_.end(), [&path](const Load& load) { return load.path == path; });
}

Mix_Chunk* EffectPreloader::take(const std::string& path, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = find(path);
    // For a path never queued, or already taken, `error` is left untouched.
    if (found == loads_.end()) return nullptr;
    Load taken;
    if (!found->started) {
        // Not behind the others: what is played now is decoded now.
        taken.path = path;
        // Erased before the lock is released, so the worker cannot start the same file.
        loads_.erase(found);
        lock.unlock();
        load(taken);
    } else {
        finished_.wait(lock, [&found] { return found->done; });
        taken = std::move(*found);
        loads_.erase(found);
    }
    error = taken.error;
    return taken.chunk;
}

void EffectPreloader::clear() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Dropping what has not started leaves the worker at most one decode to finish.
    loads_.remove_if([](const Load& load) { return !load.started; });
    finished_.wait(lock, [this] {
        return std::all_of(loads_.begin(), loads_.end(), [](const Load& load) { return load.done; });
    });
    for (Load& load : loads_)
        if (load.chunk) Mix_FreeChunk(load.chunk);
    loads_.clear();
    // The worker needs the mutex to see the empty list and end; joining with it held would
    // deadlock.
    lock.unlock();
    if (worker_.joinable()) worker_.join();
}

}  // namespace fz::sdl
