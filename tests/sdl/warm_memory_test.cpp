// Big blocks made ready ahead for SDL: an allocation of about a prepared
// size on the main thread gets a block whose pages are in already, counted
// as the process's page faults while the block is written.
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstring>
#include <thread>

#include "fz/warm_memory.h"

namespace {

constexpr std::size_t kPrepared = 8 << 20;  // 2,048 pages
constexpr long kPages = kPrepared / 4096;

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults while a block of `size` from SDL is allocated and written,
// asked for on this thread or another one.
long faultsWriting(std::size_t size, bool onAnotherThread) {
    long faults = 0;
    auto write = [&] {
        long before = pageFaults();
        void* memory = SDL_malloc(size);
        std::memset(memory, 7, size);
        faults = pageFaults() - before;
        SDL_free(memory);
    };
    if (onAnotherThread) std::thread(write).join();
    else write();
    return faults;
}

TEST(WarmMemory, APreparedBlockServesAnAllocationOfItsSizeOnTheMainThreadOnly) {
    // Big blocks always fresh from the system and given back: the C library
    // would otherwise hand out pages it kept, faulted in already.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    fz::sdl::warm_memory::install();
    ASSERT_TRUE(fz::sdl::warm_memory::isInstalled());
    const struct {
        const char* name;
        std::size_t asked;
        bool onAnotherThread;
        bool warm;
    } cases[] = {
        {"the size and its padding", kPrepared + 100, false, true},
        {"the size exactly", kPrepared, false, true},
        {"another thread", kPrepared + 100, true, false},
        {"much smaller", kPrepared / 2, false, false},
        {"larger", kPrepared + 8192, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fz::sdl::warm_memory::dropUnused();
        fz::sdl::warm_memory::prepare(kPrepared);
        long faults = faultsWriting(c.asked, c.onAnotherThread);
        if (c.warm) EXPECT_LT(faults, kPages / 10);
        else EXPECT_GT(faults, kPages / 3);
    }
    fz::sdl::warm_memory::dropUnused();
    EXPECT_GT(faultsWriting(kPrepared, false), kPages / 3) << "nothing kept after dropUnused";
}

}  // namespace
