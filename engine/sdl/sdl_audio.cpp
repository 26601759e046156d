#include "fz/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "fz/log.h"

namespace fz::sdl {

namespace {

// Bursts of many bubbles pop at once; the mixer's default of 8 would cut
// sounds short.
constexpr int kChannels = 32;
// Frames of silence before the device is paused: a second, so that a
// pause between two sounds does not stop and start it.
constexpr int kSilentFramesBeforePause = 60;

// The mixer does not say which device it opened; it is the one output
// device playing right after it opened, the program opening no other.
SDL_AudioDeviceID playingDevice() {
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

}  // namespace

SdlAudio::~SdlAudio() { close(); }

void SdlAudio::open() {
    if (deviceOpen_) return;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        fz::log("audio: no device, playing silently");
        Mix_Quit();
        return;
    }
    deviceOpen_ = true;
    device_ = playingDevice();
    devicePaused_ = false;
    silentFrames_ = 0;
    Mix_AllocateChannels(kChannels);
    pannedChannels_.assign(kChannels, false);
}

void SdlAudio::close() {
    if (!deviceOpen_) return;
    wakeDevice();  // closing waits for the device's thread, which must not be held
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    preloader_.clear();
    for (auto& entry : effects_) Mix_FreeChunk(entry.second);
    for (auto& entry : music_) Mix_FreeMusic(entry.second);
    effects_.clear();
    music_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    deviceOpen_ = false;
    device_ = 0;
    devicePaused_ = false;
    musicOn_ = false;
}

bool SdlAudio::reportOnce(const std::string& path, const std::string& error) {
    if (!failed_.insert(path).second) return false;
    fz::log("audio: cannot load \"%s\": %s", path.c_str(), error.c_str());
    return true;
}

Mix_Music* SdlAudio::musicFor(const std::string& path) {
    auto found = music_.find(path);
    if (found != music_.end()) return found->second;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        reportOnce(path, Mix_GetError());
        return nullptr;
    }
    music_[path] = music;
    return music;
}

Mix_Chunk* SdlAudio::effectFor(const std::string& path) {
    auto found = effects_.find(path);
    if (found != effects_.end()) return found->second;
    std::string error;
    Mix_Chunk* chunk = nullptr;
    if (preloader_.has(path)) {
        chunk = preloader_.take(path, error);
    } else if (!(chunk = Mix_LoadWAV(path.c_str()))) {
        error = Mix_GetError();
    }
    if (!chunk) {
        reportOnce(path, error);
        return nullptr;
    }
    effects_[path] = chunk;
    return chunk;
}

void SdlAudio::pauseWhileSilent() {
    if (!deviceOpen_ || !device_ || devicePaused_) return;
    bool sounding = Mix_Playing(-1) > 0 || (Mix_PlayingMusic() && !Mix_PausedMusic());
    silentFrames_ = sounding ? 0 : silentFrames_ + 1;
    if (silentFrames_ < kSilentFramesBeforePause) return;
    // Paused, the device's thread would still wake for every buffer to fill
    // it with silence; held by its lock as well, it sleeps until woken.
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    devicePaused_ = true;
}

void SdlAudio::wakeDevice() {
    silentFrames_ = 0;
    if (!devicePaused_) return;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    devicePaused_ = false;
}

void SdlAudio::playMusic(const std::string& fullPath, bool loop) {
    musicOn_ = true;
    musicPaused_ = false;
    currentMusic_ = fullPath;
    if (!deviceOpen_) return;
    Mix_Music* music = musicFor(fullPath);
    if (!music) return;
    wakeDevice();
    Mix_PlayMusic(music, loop ? -1 : 1);
}

void SdlAudio::stopMusic(bool releaseData) {
    musicOn_ = false;
    musicPaused_ = false;
    if (!deviceOpen_) return;
    Mix_HaltMusic();
    if (!releaseData) return;
    auto found = music_.find(currentMusic_);
    if (found == music_.end()) return;
    Mix_FreeMusic(found->second);
    music_.erase(found);
}

void SdlAudio::pauseMusic() {
    musicPaused_ = musicOn_;
    if (deviceOpen_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    musicPaused_ = false;
    if (!deviceOpen_) return;
    wakeDevice();
    Mix_ResumeMusic();
}

bool SdlAudio::isMusicPlaying() const {
    if (!musicOn_ || musicPaused_) return false;
    // A tune played once ends by itself.
    return !deviceOpen_ || Mix_PlayingMusic() != 0;
}

// Decoded on the preloader's thread; a failure is reported when played.
void SdlAudio::preloadEffect(const std::string& fullPath) {
    if (deviceOpen_ && !effects_.count(fullPath) && !failed_.count(fullPath)) preloader_.add(fullPath);
}

unsigned int SdlAudio::playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan, float gain) {
    if (!deviceOpen_) return 0;
    // Woken first: the device's lock, held while it rests, must not be held
    // while waiting for an effect the preloader is decoding.
    wakeDevice();
    Mix_Chunk* chunk = effectFor(fullPath);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy: this sound is dropped
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    applyPan(channel, pan);
    return static_cast<unsigned int>(channel) + 1;
}

void SdlAudio::applyPan(int channel, float pan) {
    if (channel >= static_cast<int>(pannedChannels_.size())) return;
    // Channels are reused: a channel panned earlier must be centred again.
    if (pan == 0.0f && !pannedChannels_[channel]) return;
    float p = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    pannedChannels_[channel] = pan != 0.0f;
}

void SdlAudio::stopAllEffects() {
    if (deviceOpen_) Mix_HaltChannel(-1);
}

}  // namespace fz::sdl
