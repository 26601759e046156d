/*
 * Forwards sound requests to the platform's audio backend, which is looked up again on each call.
 * Calls that name a file first turn it into a full path, and do nothing when there is no backend
 * or no such asset. The music and stop controls need only the backend.
 */
#include "fz/audio.h"

#include <unordered_set>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/platform.h"

namespace fz {

namespace {

AudioBackend* backend() { return Platform::get().audio; }

// Empty, with one log line per name, when the sound is not among the assets.
std::string resolveSound(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    static std::unordered_set<std::string> reported;
    // The emptiness test comes first, so only names that failed to resolve are stored; insert
    // yields true just for a new one.
    if (path.empty() && reported.insert(file).second) log("sound %s not found", file.c_str());
    return path;
}

}  // namespace

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!backend()) return;
    std::string path = resolveSound(file);
    if (!path.empty()) backend()->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (backend()) backend()->stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    if (backend()) backend()->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (backend()) backend()->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const { return backend() && backend()->isMusicPlaying(); }

void AudioEngine::preloadEffect(const std::string& file) {
    if (!backend()) return;
    std::string path = resolveSound(file);
    if (!path.empty()) backend()->preloadEffect(path);
}

// Returns 0 when there is no backend or the file is not found; otherwise the backend's result is
// passed on unchanged.
unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (!backend()) return 0;
    std::string path = resolveSound(file);
    return path.empty() ? 0 : backend()->playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::stopAllEffects() {
    if (backend()) backend()->stopAllEffects();
}

}  // namespace fz
