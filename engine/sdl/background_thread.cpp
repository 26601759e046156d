/*
 * Moves worker threads off the core that the main thread last noted in a shared atomic, by taking
 * that core out of their own affinity mask. Outside Linux nothing is noted or moved.
 */
#include "fz/background_thread.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include <atomic>

namespace fz::sdl {

namespace {

std::atomic<int> mainThreadCore{-1};

}  // namespace

void noteMainThreadCore() {
#ifdef __linux__
    mainThreadCore.store(sched_getcpu(), std::memory_order_relaxed);
#endif
}

void keepOffMainThreadCore() {
#ifdef __linux__
    const int core = mainThreadCore.load(std::memory_order_relaxed);
    cpu_set_t allowed;
    if (core < 0 || core >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    // With cores 2 and 5 allowed and 2 noted, the mask becomes 5 alone; with only 2 allowed it
    // stays, as an empty mask would be refused.
    if (!CPU_ISSET(core, &allowed) || CPU_COUNT(&allowed) < 2) return;
    CPU_CLR(core, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
#endif
}

void nameThisThread(const char* name) {
#ifdef __linux__
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

}  // namespace fz::sdl
