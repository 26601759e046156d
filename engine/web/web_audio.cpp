/*
 * Forwards audio calls to the page's script and keeps two flags on this side, so isMusicPlaying
 * answers without asking the page. playMusic raises musicOn_ and stopMusic clears it; pausing and
 * resuming act only in between. The flags record what was asked for, not what can be heard.
 */
#include "fz/web_audio.h"

#include <emscripten/emscripten.h>

namespace fz::web {

namespace {

// The page's sound player (fz_web.js) does the work; these only forward.
EM_JS(void, fzPlayMusic, (const char* path, int loop), { Module.fzAudio.playMusic(UTF8ToString(path), !!loop); });
EM_JS(void, fzStopMusic, (int release), { Module.fzAudio.stopMusic(!!release); });
EM_JS(void, fzPauseMusic, (int paused), { Module.fzAudio.pauseMusic(!!paused); });
EM_JS(void, fzPreloadEffect, (const char* path), { Module.fzAudio.load(UTF8ToString(path)); });
EM_JS(unsigned, fzPlayEffect, (const char* path, int loop, float pan, float gain),
      { return Module.fzAudio.playEffect(UTF8ToString(path), !!loop, pan, gain); });
EM_JS(void, fzStopAllEffects, (), { Module.fzAudio.stopAllEffects(); });

}  // namespace

void WebAudio::playMusic(const std::string& fullPath, bool loop) {
    fzPlayMusic(fullPath.c_str(), loop ? 1 : 0);
    musicOn_ = true;
    // New music starts unpaused, even if the previous piece was paused when it was replaced.
    musicPaused_ = false;
}

void WebAudio::stopMusic(bool releaseData) {
    fzStopMusic(releaseData ? 1 : 0);
    musicOn_ = false;
    musicPaused_ = false;
}

void WebAudio::pauseMusic() {
    // With no music on, nothing reaches the page and no pause is remembered for the next piece.
    if (!musicOn_) return;
    fzPauseMusic(1);
    musicPaused_ = true;
}

void WebAudio::resumeMusic() {
    if (!musicOn_) return;
    fzPauseMusic(0);
    musicPaused_ = false;
}

bool WebAudio::isMusicPlaying() const { return musicOn_ && !musicPaused_; }

void WebAudio::preloadEffect(const std::string& fullPath) { fzPreloadEffect(fullPath.c_str()); }

unsigned int WebAudio::playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan, float gain) {
    // Returns the number the page's player hands back, unchanged.
    return fzPlayEffect(fullPath.c_str(), loop ? 1 : 0, pan, gain);
}

void WebAudio::stopAllEffects() { fzStopAllEffects(); }

}  // namespace fz::web
