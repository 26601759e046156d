/*
 * Runs a queue of picture jobs on a worker thread that is started on demand and ends when nothing
 * is left to start. Jobs go from queued to started to done, with those flags changed only under
 * the mutex; the slow decoding happens outside it. The consumer either waits for one key or
 * collects whatever is done, and taking a job removes it from the list.
 */
#include "picture_decoder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "fz/platform.h"
#include "fz/texture.h"

namespace fz {

// The lock is dropped before the join, because the worker needs it to finish. Pictures not started
// are skipped; one being decoded is waited for.
PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.remove_if([](const Job& job) { return !job.started; });
    }
    if (worker_.joinable()) worker_.join();
}

void PictureDecoder::add(const std::string& key, const std::string& path, const uint32_t cryptKey[4],
                         GraphicsBackend* graphics) {
    std::lock_guard<std::mutex> lock(mutex_);
    Job job;
    job.key = key;
    job.path = path;
    std::copy(cryptKey, cryptKey + 4, job.cryptKey);
    job.graphics = graphics;
    jobs_.push_back(std::move(job));
    // `working_` turns false in the same locked stretch in which the worker found nothing to
    // start, so a job added here is seen either by the running worker or by a new one.
    if (working_) return;
    // The last worker has found nothing more to do and is ending.
    if (worker_.joinable()) worker_.join();
    working_ = true;
    worker_ = std::thread([this, graphics] {
        graphics->beginDecodingAhead();
        work();
    });
}

void PictureDecoder::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto next = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.started; });
        if (next == jobs_.end()) break;
        next->started = true;
        lock.unlock();
        decode(*next);  // list nodes stay put while others are added or taken
        lock.lock();
        // Set under the lock after `decoded` and `damaged` are filled in, so whoever sees `done`
        // can read both.
        next->done = true;
        finished_.notify_all();
    }
    working_ = false;
}

void PictureDecoder::decode(Job& job) {
    std::ifstream file(job.path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (isPackedTexture(bytes)) {
        std::vector<unsigned char> plain;
        if (!unpackTexture(bytes, job.cryptKey, plain)) {
            job.damaged = true;
            return;
        }
        bytes.swap(plain);
    }
    job.decoded = job.graphics->decodePicture(bytes);
}

std::list<PictureDecoder::Job>::iterator PictureDecoder::find(const std::string& key) {
    return std::find_if(jobs_.begin(), jobs_.end(), [&key](const Job& job) { return job.key == key; });
}

bool PictureDecoder::isQueued(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&key](const Job& job) { return job.key == key; });
}

void* PictureDecoder::take(const std::string& key, bool& damaged) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto job = find(key);
    if (job == jobs_.end()) return nullptr;
    // Waiting gives up the mutex, which the worker needs to set `done`. Jobs queued earlier are
    // decoded first.
    finished_.wait(lock, [&job] { return job->done; });
    void* decoded = job->decoded;
    damaged = job->damaged;
    jobs_.erase(job);
    return decoded;
}

bool PictureDecoder::takeReady(std::string& key, void*& decoded, bool& damaged) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto job = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.done; });
    if (job == jobs_.end()) return false;
    key = job->key;
    decoded = job->decoded;
    damaged = job->damaged;
    jobs_.erase(job);
    return true;
}

void PictureDecoder::clear() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Removing the unstarted jobs first shortens the wait to the picture in progress.
    jobs_.remove_if([](const Job& job) { return !job.started; });
    finished_.wait(lock, [this] {
        return std::all_of(jobs_.begin(), jobs_.end(), [](const Job& job) { return job.done; });
    });
    for (Job& job : jobs_)
        if (job.decoded) job.graphics->dropDecodedPicture(job.decoded);
    jobs_.clear();
}

}  // namespace fz
