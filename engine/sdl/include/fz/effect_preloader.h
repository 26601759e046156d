// Sound effects decoded ahead on a thread of their own: decoding a
// compressed effect takes a few milliseconds, which a frame cannot spare.
#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>

struct Mix_Chunk;

namespace fz::sdl {

class EffectPreloader {
public:
    ~EffectPreloader() { clear(); }

    // Queues the effect file at `path`; the mixer must be open.
    void add(const std::string& path);
    bool has(const std::string& path) const;
    // Takes that effect, waiting for it if it is being decoded, decoding it
    // here if it is not yet: null when it cannot be loaded (`error` says why).
    Mix_Chunk* take(const std::string& path, std::string& error);
    // Waits for the effect being decoded, then frees every one not taken.
    void clear();

private:
    struct Load {
        std::string path;
        bool started = false, done = false;
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    void work();
    static void load(Load& load);
    std::list<Load>::iterator find(const std::string& path);

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::list<Load> loads_;
    std::thread worker_;
    bool working_ = false;
};

}  // namespace fz::sdl
