/*
 * Drives the audio singleton through the backend the fixture's runtime installs and reads back
 * that backend's call log, so a request is judged by what arrived there and in what order. One
 * case runs with no fixture, to show that the same calls are harmless without a backend.
 */
#include "fz/audio.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using AudioTest = ServicesTest;
using Kind = fz::headless::AudioCall::Kind;

TEST_F(AudioTest, ForwardsResolvedPathsAndArguments) {
    writeRes("audio/menu_click.wav", "RIFF");
    writeRes("audio/bg.ogg", "OggS");
    fz::AudioEngine& audio = fz::AudioEngine::getInstance();
    audio.preloadEffect("audio/menu_click.wav");
    audio.playEffect("audio/menu_click.wav", false, 1.5f, -0.5f, 0.25f);
    audio.playBackgroundMusic("audio/bg.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    audio.stopAllEffects();

    const auto& calls = runtime->audio().calls();
    // The log index follows the order of the requests: preload is 0, the effect 1, music start 2,
    // pause 3, resume 4, music stop 5 and effects stop 6. The three playing queries add no entry.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, Kind::PRELOAD_EFFECT);
    EXPECT_EQ(calls[1].path, root + "res/audio/menu_click.wav");
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);
    EXPECT_EQ(calls[2].kind, Kind::PLAY_MUSIC);
    EXPECT_TRUE(calls[2].loop);
    EXPECT_EQ(calls[5].kind, Kind::STOP_MUSIC);
    EXPECT_EQ(calls[6].kind, Kind::STOP_ALL_EFFECTS);
    EXPECT_EQ(runtime->audio().countEffects("menu_click.wav"), 1u);
    EXPECT_EQ(runtime->audio().countEffects("shoot.ogg"), 0u);
}

TEST_F(AudioTest, MissingSoundIsLoggedOnceAndNotPlayed) {
    LogCapture log;
    fz::AudioEngine& audio = fz::AudioEngine::getInstance();
    // Zero is the id of an effect that did not start.
    EXPECT_EQ(audio.playEffect("audio/ghost.mp3"), 0u);
    audio.playEffect("audio/ghost.mp3");
    EXPECT_TRUE(runtime->audio().calls().empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(AudioWithoutBackend, EveryCallDoesNothing) {
    // The default-constructed platform replaces whatever an earlier test left installed.
    fz::Platform::install(fz::Platform());
    fz::AudioEngine& audio = fz::AudioEngine::getInstance();
    audio.playBackgroundMusic("x.ogg", true);
    audio.playEffect("x.wav");
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace services_test
