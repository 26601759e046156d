// The browser's audio backend: Web Audio, driven from the page's script
// (engine/web/fz_web.js), which decodes the game's mp3, ogg and wav files
// with the browser's own decoders. Until the first touch unlocks the audio
// context, sounds are dropped (music starts once it is unlocked).
#pragma once

#include <string>

#include "fz/platform.h"

namespace fz::web {

class WebAudio : public AudioBackend {
public:
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& fullPath) override;
    // Pitch is not applied: the game only ever asks for 1.
    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

private:
    bool musicOn_ = false;
    bool musicPaused_ = false;
};

}  // namespace fz::web
