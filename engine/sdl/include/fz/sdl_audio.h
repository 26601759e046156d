// The SDL_mixer audio backend. Without a sound device it plays silently:
// every call still succeeds, so the game behaves the same.
#pragma once

#include <SDL_audio.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fz/effect_preloader.h"
#include "fz/platform.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace fz::sdl {

class SdlAudio : public AudioBackend {
public:
    ~SdlAudio() override;

    // Opens the sound device; says once in the log when there is none.
    void open();
    // Stops everything and frees every loaded sound.
    void close();
    bool hasDevice() const { return deviceOpen_; }
    // Once a frame: a device that has had nothing to play for a while is
    // paused and its thread held asleep, so that it no longer mixes silence;
    // a sound or tune started wakes it.
    void pauseWhileSilent();
    bool isDevicePaused() const { return devicePaused_; }

    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& fullPath) override;
    // Pitch is not supported by the mixer; the game only ever asks for 1.
    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

private:
    Mix_Music* musicFor(const std::string& path);
    Mix_Chunk* effectFor(const std::string& path);
    void applyPan(int channel, float pan);
    bool reportOnce(const std::string& path, const std::string& error);
    void wakeDevice();

    bool deviceOpen_ = false;
    SDL_AudioDeviceID device_ = 0;  // the mixer's, found once it is open
    bool devicePaused_ = false;
    int silentFrames_ = 0;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> effects_;
    EffectPreloader preloader_;  // effects asked for ahead, until first played
    std::set<std::string> failed_;
    std::vector<bool> pannedChannels_;
    std::string currentMusic_;
    bool musicOn_ = false;
    bool musicPaused_ = false;
};

}  // namespace fz::sdl
