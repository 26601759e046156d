// The sound device rests while nothing plays: paused after a second of
// silence, woken by the next sound or tune, so its thread mixes no silence.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fz/sdl_audio.h"

namespace {

bool anyDevicePlaying() {
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return true;
    return false;
}

std::string shippedSound(const char* name) { return std::string(FZ_BINARY_DIR) + "/bin/res/audio/" + name; }

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!std::filesystem::exists(shippedSound("menu_click.wav"))) GTEST_SKIP() << "no generated sounds";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audio.open();
        if (!audio.hasDevice()) GTEST_SKIP() << "no audio device";
    }
    void TearDown() override {
        audio.close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void silentFrames(int frames) {
        for (int i = 0; i < frames; ++i) audio.pauseWhileSilent();
    }
    fz::sdl::SdlAudio audio;
};

TEST_F(AudioDevice, PausesAfterASecondOfSilenceAndWakesForASound) {
    silentFrames(59);
    EXPECT_FALSE(audio.isDevicePaused()) << "a short pause between sounds keeps it running";
    silentFrames(1);
    EXPECT_TRUE(audio.isDevicePaused());
    EXPECT_FALSE(anyDevicePlaying());

    EXPECT_NE(audio.playEffect(shippedSound("menu_click.wav"), false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(audio.isDevicePaused());
    EXPECT_TRUE(anyDevicePlaying());
    audio.stopAllEffects();
    silentFrames(60);
    ASSERT_TRUE(audio.isDevicePaused());

    audio.playMusic(shippedSound("background_music.mp3"), true);
    EXPECT_FALSE(audio.isDevicePaused());
    silentFrames(120);
    EXPECT_FALSE(audio.isDevicePaused()) << "a tune playing keeps it running";
    audio.pauseMusic();
    silentFrames(60);
    EXPECT_TRUE(audio.isDevicePaused()) << "a paused tune is silence";
    audio.resumeMusic();
    EXPECT_FALSE(audio.isDevicePaused());
}

}  // namespace
