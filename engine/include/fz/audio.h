// The audio engine: background music and sound effects. Forwards to the
// platform's audio backend; names are resolved through the search paths.
#pragma once

#include <string>

namespace fz {

class AudioEngine {
public:
    static AudioEngine& getInstance();

    void playBackgroundMusic(const std::string& file, bool loop);
    // With releaseData false the music stays loaded for a quick restart.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    void preloadEffect(const std::string& file);
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopAllEffects();
};

}  // namespace fz
