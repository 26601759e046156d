/*
 * Plays nothing: each audio request is appended to a list in call order, and two flags model
 * whether music is loaded and playing. Clearing the list leaves the flags and the effect ids as
 * they are.
 */
#include "fz/headless.h"

namespace fz::headless {

namespace {

AudioCall callOf(AudioCall::Kind kind, const std::string& path = "", bool loop = false) {
    AudioCall call{};
    call.kind = kind;
    call.path = path;
    call.loop = loop;
    return call;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size check comes first because the unsigned subtraction would wrap for a longer suffix.
    // An empty suffix matches every path.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void RecordingAudio::playMusic(const std::string& fullPath, bool loop) {
    calls_.push_back(callOf(AudioCall::Kind::PLAY_MUSIC, fullPath, loop));
    musicLoaded_ = true;
    musicPlaying_ = true;
}

void RecordingAudio::stopMusic(bool /*releaseData*/) {
    calls_.push_back(callOf(AudioCall::Kind::STOP_MUSIC));
    musicLoaded_ = false;
    musicPlaying_ = false;
}

void RecordingAudio::pauseMusic() {
    calls_.push_back(callOf(AudioCall::Kind::PAUSE_MUSIC));
    // The music stays loaded here, which is what lets a later resume set it playing again.
    musicPlaying_ = false;
}

void RecordingAudio::resumeMusic() {
    calls_.push_back(callOf(AudioCall::Kind::RESUME_MUSIC));
    // After a stop, or before any music, the resume is recorded but nothing counts as playing.
    musicPlaying_ = musicLoaded_;
}

void RecordingAudio::preloadEffect(const std::string& fullPath) {
    calls_.push_back(callOf(AudioCall::Kind::PRELOAD_EFFECT, fullPath));
}

unsigned int RecordingAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    AudioCall call = callOf(AudioCall::Kind::PLAY_EFFECT, fullPath, loop);
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    calls_.push_back(call);
    // Ids start at 1 and rise with each effect, looped or not.
    return nextId_++;
}

void RecordingAudio::stopAllEffects() { calls_.push_back(callOf(AudioCall::Kind::STOP_ALL_EFFECTS)); }

std::size_t RecordingAudio::countEffects(const std::string& suffix) const {
    std::size_t count = 0;
    for (const AudioCall& call : calls_) {
        // Preloads carry a path too, so the kind is checked to count only effects played.
        if (call.kind == AudioCall::Kind::PLAY_EFFECT && endsWith(call.path, suffix)) ++count;
    }
    return count;
}

}  // namespace fz::headless
