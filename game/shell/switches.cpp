/*
 * Flips the global sound and music flags and keeps three things in step with them: the button's
 * pictures, the audio engine for music, and the stored setting. Each toggle changes the flag first
 * and then stores and saves that same flag.
 */
#include "shell/switches.h"

#include <string>

#include "fz/audio.h"
#include "globals.h"
#include "save/data_manager.h"

const char* const BACKGROUND_MUSIC = "audio/background_music.mp3";

namespace {

void showOnAllStates(fz::Button* button, const std::string& picture) {
    button->loadTextures(picture, picture, picture);
}

}  // namespace

void toggleSoundSwitch(fz::Button* button) {
    if (isSound) {
        // This must come before the flag is cleared, so that the last click is still heard.
        playClick();
        isSound = false;
        showOnAllStates(button, "pause/sound_s.png");
    } else {
        isSound = true;
        showOnAllStates(button, "pause/sound.png");
    }
    DataManager::getInstance()->setSound(isSound);
    DataManager::getInstance()->saveData();
}

void toggleMusicSwitch(fz::Button* button) {
    playClick();
    if (isMusic) {
        isMusic = false;
        showOnAllStates(button, "pause/music_s.png");
        fz::AudioEngine::getInstance().stopBackgroundMusic(false);
    } else {
        isMusic = true;
        showOnAllStates(button, "pause/music.png");
        fz::AudioEngine::getInstance().playBackgroundMusic(BACKGROUND_MUSIC, true);
    }
    DataManager::getInstance()->setMusic(isMusic);
    DataManager::getInstance()->saveData();
}
