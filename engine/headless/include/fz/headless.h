// The headless backend: no window, no GPU, no sound device. The caller steps
// the clock frame by frame and injects touches; textures know their pixel
// sizes from the picture files; audio calls are recorded.
#pragma once

#include <string>
#include <vector>

#include "fz/platform.h"
#include "fz/types.h"

namespace fz::headless {

class HeadlessGraphics : public GraphicsBackend {
public:
    bool createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) override;
    // Estimates the size a text would have; no pixels are made.
    bool createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                           BackendTexture& out) override;
    void destroyTexture(BackendTexture& texture) override;
    void present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) override;

    std::size_t framesPresented() const { return framesPresented_; }
    std::size_t lastQuadCount() const { return lastQuadCount_; }
    std::size_t liveTextures() const { return liveTextures_; }

private:
    std::size_t framesPresented_ = 0;
    std::size_t lastQuadCount_ = 0;
    std::size_t liveTextures_ = 0;
};

// Reads width and height from PNG or JPEG bytes. False for anything else.
bool readPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height);

struct AudioCall {
    enum class Kind { PLAY_MUSIC, STOP_MUSIC, PAUSE_MUSIC, RESUME_MUSIC, PRELOAD_EFFECT, PLAY_EFFECT, STOP_ALL_EFFECTS };
    Kind kind;
    std::string path;  // full path as resolved
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
};

class RecordingAudio : public AudioBackend {
public:
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void preloadEffect(const std::string& fullPath) override;
    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    // Paths of effects played, ending in `suffix` if given (e.g. "menu_click.wav").
    std::size_t countEffects(const std::string& suffix = "") const;
    void clear() { calls_.clear(); }

private:
    std::vector<AudioCall> calls_;
    bool musicPlaying_ = false;
    bool musicLoaded_ = false;  // played and not stopped: resume has something to resume
    unsigned int nextId_ = 1;
};

// One engine instance for a test or a tool. Installs the headless platform,
// a display view of `frameSize` pixels with the 720-wide fixed-width design,
// the resource root and the writable directory; the destructor ends the
// director and empties every cache so the next Runtime starts clean.
class Runtime {
public:
    struct Options {
        Size frameSize{720, 1280};
        std::string resourceRoot;   // directory that holds "res/"; default: the build's
        std::string writablePath;   // default: a fresh temporary directory
        bool addResSearchPath = true;  // add "res" as the launch handler does
    };
    Runtime();
    explicit Runtime(const Options& options);
    ~Runtime();

    // Runs `frames` frames of `dt` seconds each.
    void step(int frames = 1, float dt = 1.0f / 60.0f);
    // Runs frames until `seconds` of game time passed.
    void advance(float seconds, float dt = 1.0f / 60.0f);
    // Touches in design points, delivered at once (before the next frame).
    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    void tap(const Vec2& p, int id = 0);
    // The phone's back key, delivered at once.
    void pressBack();
    // How often the game asked to end (Platform::quit).
    int quitRequests() const { return quitRequests_; }

    RecordingAudio& audio() { return audio_; }
    HeadlessGraphics& graphics() { return graphics_; }
    const std::string& writablePath() const { return writablePath_; }
    // Where the build put the generated assets (the directory holding res/).
    static std::string defaultResourceRoot();

private:
    HeadlessGraphics graphics_;
    RecordingAudio audio_;
    std::string writablePath_;
    bool ownsWritablePath_ = false;
    int quitRequests_ = 0;
};

}  // namespace fz::headless
