// Pictures decoded ahead on one worker thread, so that a screen about to
// open finds its pictures decoded instead of decoding them in the frame
// that opens it. The worker reads, decrypts and decodes; textures are made
// on the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fz {

class GraphicsBackend;

class PictureDecoder {
public:
    ~PictureDecoder();

    // Queues the picture file at `path` (plain or in the encrypted container).
    void add(const std::string& key, const std::string& path, const uint32_t cryptKey[4], GraphicsBackend* graphics);
    bool isQueued(const std::string& key) const;
    // Waits for that picture and takes it: the backend's decoded picture, or
    // null when it could not be decoded (`damaged`: its container was).
    void* take(const std::string& key, bool& damaged);
    // A picture already decoded, if any, taken without waiting.
    bool takeReady(std::string& key, void*& decoded, bool& damaged);
    // Waits for the worker, then drops whatever was decoded and not taken.
    void clear();

private:
    struct Job {
        std::string key;
        std::string path;
        uint32_t cryptKey[4] = {0, 0, 0, 0};
        GraphicsBackend* graphics = nullptr;
        bool started = false, done = false, damaged = false;
        void* decoded = nullptr;
    };
    void work();
    static void decode(Job& job);
    std::list<Job>::iterator find(const std::string& key);

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::list<Job> jobs_;
    std::thread worker_;
    bool working_ = false;
};

}  // namespace fz
