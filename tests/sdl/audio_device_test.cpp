// The sound device rests while nothing plays: paused after a second of
// silence, woken by the next sound or tune, so its thread mixes no silence.
// Effects asked for ahead are decoded on a thread of their own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fz/log.h"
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

// The mixer decodes holding the device's lock, which a resting device's
// holder keeps: a sound played then must still play, not wait for ever.
TEST_F(AudioDevice, EffectsLoadedAheadPlayEvenFromARestingDeviceAndFailuresShowWhenPlayed) {
    std::vector<std::string> lines;
    fz::LogSink previous = fz::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string broken = (std::filesystem::temp_directory_path() / "fz_broken_effect.ogg").string();
    std::ofstream(broken) << "no sound at all";
    silentFrames(60);
    ASSERT_TRUE(audio.isDevicePaused());
    for (const char* name : {"shoot.ogg", "fire.mp3", "menu_click.wav"}) audio.preloadEffect(shippedSound(name));
    audio.preloadEffect(broken);
    EXPECT_TRUE(lines.empty()) << "a failure shows when the sound is played";
    EXPECT_NE(audio.playEffect(shippedSound("fire.mp3"), false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_NE(audio.playEffect(shippedSound("shoot.ogg"), false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(audio.playEffect(broken, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(audio.playEffect(broken, false, 1.0f, 0.0f, 1.0f), 0u);
    ASSERT_EQ(lines.size(), 1u) << "one line for the broken sound";
    EXPECT_NE(lines[0].find("fz_broken_effect.ogg"), std::string::npos) << lines[0];
    audio.close();  // with menu_click.wav preloaded and never played
    fz::setLogSink(previous);
    std::filesystem::remove(broken);
}

}  // namespace
