#include "fz/warm_memory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace fz::sdl::warm_memory {

namespace {

constexpr std::size_t kSmallest = std::size_t(1) << 20;
// SDL pads a picture's allocation by under a hundred bytes for alignment;
// a block serves requests up to a page below its size.
constexpr std::size_t kPadding = 1024;
constexpr std::size_t kPage = 4096;
// A picture and its copy at the density, twice, an opaque one's two each.
constexpr std::size_t kMostKept = 8;

// Mapped apart from the C library's heaps, and unmapped when freed: a
// long-lived texture in the decoder thread's heap would keep that heap's
// freed memory from going back to the system.
struct Block {
    void* memory;
    std::size_t size;
};

struct Blocks {
    std::mutex lock;
    std::deque<Block> ready;     // made, not yet asked for
    std::vector<Block> handedOut;  // in SDL's hands
    std::atomic<bool> anyHandedOut{false};
};

// Never destroyed: the graphics backend, itself static, lets go of them at exit.
Blocks& blocks() {
    static auto* all = new Blocks();
    return *all;
}

std::atomic<bool> installed{false};
std::thread::id mainThread;

void unmap(const Block& block) {
    if (block.memory) munmap(block.memory, block.size);
}

void* takeWarm(std::size_t size) {
    if (size < kSmallest || std::this_thread::get_id() != mainThread) return nullptr;
    Blocks& all = blocks();
    std::lock_guard<std::mutex> guard(all.lock);
    for (auto block = all.ready.begin(); block != all.ready.end(); ++block) {
        if (block->size < size || block->size > size + kPage) continue;
        all.handedOut.push_back(*block);
        all.anyHandedOut = true;
        all.ready.erase(block);
        return all.handedOut.back().memory;
    }
    return nullptr;
}

// The block handed out at `memory`, taken back; size 0 when it is not one.
Block takeBack(void* memory) {
    Blocks& all = blocks();
    if (!memory || !all.anyHandedOut) return Block{nullptr, 0};
    std::lock_guard<std::mutex> guard(all.lock);
    auto found = std::find_if(all.handedOut.begin(), all.handedOut.end(),
                              [memory](const Block& block) { return block.memory == memory; });
    if (found == all.handedOut.end()) return Block{nullptr, 0};
    Block block = *found;
    all.handedOut.erase(found);
    all.anyHandedOut = !all.handedOut.empty();
    return block;
}

void* warmMalloc(std::size_t size) {
    if (void* memory = takeWarm(size)) return memory;
    return std::malloc(size);
}

void* warmCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count <= SIZE_MAX / size) {
        if (void* memory = takeWarm(count * size)) return std::memset(memory, 0, count * size);
    }
    return std::calloc(count, size);
}

void* warmRealloc(void* memory, std::size_t size) {
    Block block = takeBack(memory);
    if (!block.memory) return std::realloc(memory, size);
    void* moved = std::malloc(size);
    if (moved) std::memcpy(moved, block.memory, std::min(size, block.size));
    unmap(block);
    return moved;
}

// A block SDL is done with is ready again, its pages still in: a texture
// freed in a frame costs no unmapping there, and the next picture of its
// size may have it. Blocks over the few kept are unmapped by the next
// prepare, on the decoder's thread.
void warmFree(void* memory) {
    Block block = takeBack(memory);
    if (!block.memory) {
        std::free(memory);
        return;
    }
    Blocks& all = blocks();
    std::lock_guard<std::mutex> guard(all.lock);
    all.ready.push_back(block);
}

}  // namespace

void install() {
    if (installed) return;
    mainThread = std::this_thread::get_id();
    if (SDL_SetMemoryFunctions(warmMalloc, warmCalloc, warmRealloc, warmFree) == 0) installed = true;
}

bool isInstalled() { return installed; }

void prepare(std::size_t bytes) {
    if (!installed || bytes < kSmallest) return;
    const std::size_t size = (bytes + kPadding + kPage - 1) / kPage * kPage;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    // The page faults, here instead of in a frame: a write to each page.
    auto* pages = static_cast<volatile unsigned char*>(memory);
    for (std::size_t at = 0; at < size; at += kPage) pages[at] = 1;
    std::vector<Block> extra;
    {
        Blocks& all = blocks();
        std::lock_guard<std::mutex> guard(all.lock);
        all.ready.push_back(Block{memory, size});
        while (all.ready.size() > kMostKept) {
            extra.push_back(all.ready.front());
            all.ready.pop_front();
        }
    }
    for (const Block& block : extra) unmap(block);
}

void dropUnused() {
    std::deque<Block> unused;
    {
        Blocks& all = blocks();
        std::lock_guard<std::mutex> guard(all.lock);
        unused.swap(all.ready);
    }
    for (const Block& block : unused) unmap(block);
}

}  // namespace fz::sdl::warm_memory
