#include "fz/warm_memory.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace fz::sdl::warm_memory {

namespace {

constexpr std::size_t kSmallest = std::size_t(1) << 20;
// SDL pads a picture's allocation by under a hundred bytes for alignment;
// a block serves requests up to a page below its size.
constexpr std::size_t kPadding = 1024;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kMostKept = 4;  // a picture and its copy at the density, twice

struct Block {
    void* memory;
    std::size_t size;
};

// Never destroyed: the graphics backend, itself static, lets go of them at exit.
std::mutex& blocksLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

std::deque<Block>& blocks() {
    static auto* kept = new std::deque<Block>();
    return *kept;
}

std::atomic<bool> installed{false};
std::thread::id mainThread;

void* takeWarm(std::size_t size) {
    if (size < kSmallest || std::this_thread::get_id() != mainThread) return nullptr;
    std::lock_guard<std::mutex> guard(blocksLock());
    for (auto block = blocks().begin(); block != blocks().end(); ++block) {
        if (block->size < size || block->size > size + kPage) continue;
        void* memory = block->memory;
        blocks().erase(block);
        return memory;
    }
    return nullptr;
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

void* warmRealloc(void* memory, std::size_t size) { return std::realloc(memory, size); }

void warmFree(void* memory) { std::free(memory); }

}  // namespace

void install() {
    if (installed) return;
    mainThread = std::this_thread::get_id();
    if (SDL_SetMemoryFunctions(warmMalloc, warmCalloc, warmRealloc, warmFree) == 0) installed = true;
}

bool isInstalled() { return installed; }

void prepare(std::size_t bytes) {
    if (!installed || bytes < kSmallest) return;
    const std::size_t size = bytes + kPadding;
    void* memory = std::malloc(size);
    if (!memory) return;
    // The page faults, here instead of in a frame. A write to each page
    // (a zeroing would be turned into calloc, which leaves fresh pages alone).
    auto* pages = static_cast<volatile unsigned char*>(memory);
    for (std::size_t at = 0; at < size; at += kPage) pages[at] = 1;
    Block oldest{nullptr, 0};
    {
        std::lock_guard<std::mutex> guard(blocksLock());
        blocks().push_back(Block{memory, size});
        if (blocks().size() > kMostKept) {
            oldest = blocks().front();
            blocks().pop_front();
        }
    }
    std::free(oldest.memory);
}

void dropUnused() {
    std::deque<Block> unused;
    {
        std::lock_guard<std::mutex> guard(blocksLock());
        unused.swap(blocks());
    }
    for (const Block& block : unused) std::free(block.memory);
}

}  // namespace fz::sdl::warm_memory
