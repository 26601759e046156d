// The small interface that a backend (SDL, headless) implements. The core
// never talks to a window system, GPU or sound device directly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fz/types.h"

namespace fz {

// Only referred to here; the backends that draw include fz/renderer.h.
class Renderer;

// A texture as the backend made it: pixel size plus the backend's handle.
struct BackendTexture {
    int width = 0;
    int height = 0;
    void* handle = nullptr;
};

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontFile;  // full path
    float fontSize = 12.0f;
    Color3B color;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    Size dimensions;  // zero: as large as the text
};

// Where the core lays the scene on the screen, handed to the backend with
// what it draws: the frame in pixels, the design area's rectangle in that
// frame (pixels from the top left; side bars lie beyond it) and the design
// points shown there. A backend whose output has other pixels than the
// frame (a high-density window) scales these to its own.
struct DisplayLayout {
    Size frameSize;
    Rect viewport;
    Size visibleSize;
};

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    // Decodes picture bytes (already decrypted). False when they are no picture.
    virtual bool createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) = 0;
    // Decoding apart from making the texture, so that pictures can be decoded
    // ahead on another thread while frames go on. decodePicture must be safe
    // on any thread and gives null when the bytes are no picture; the other
    // two run on the main thread and take the decoded picture.
    virtual bool canDecodeAhead() const { return false; }
    virtual void* decodePicture(const std::vector<unsigned char>& /*bytes*/) { return nullptr; }
    virtual bool createDecodedTexture(void* /*decoded*/, BackendTexture& /*out*/) { return false; }
    virtual void dropDecodedPicture(void* /*decoded*/) {}
    // Called first on each thread that decodes ahead, before its first picture.
    virtual void beginDecodingAhead() {}
    // Renders a text into a texture, sized in design points and rasterised
    // at the density `layout` gives the design area.
    virtual bool createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                                   BackendTexture& out) = 0;
    virtual void destroyTexture(BackendTexture& texture) = 0;
    // The part of `texRect` (texels, origin top left) that can change a
    // pixel where the texture is drawn: beyond it the texels are wholly
    // transparent, and far enough from any that is not for no filtering
    // of the backend's to carry one out. A frame's damage is found from
    // this part, so a picture with wide transparent margins (a cannon
    // turning about the middle of its box) repaints less. A backend that
    // redraws every frame whole, or holds no pixels, keeps the whole.
    virtual Rect inkedPart(const BackendTexture& /*texture*/, const Rect& texRect) { return texRect; }
    // Draws one frame from the renderer's batches into the design area that
    // `layout` places on the screen.
    virtual void present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;
    virtual unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;
};

// What the running backend provides. Installed once at start-up by the host.
struct Platform {
    GraphicsBackend* graphics = nullptr;
    AudioBackend* audio = nullptr;
    // Size of the screen (window) in pixels.
    Size frameSize;
    // Default writable directory (per-user data folder), with trailing '/'.
    std::string writablePath;
    // Opens the window for a display view that asks for `requested` pixels;
    // returns the frame size actually used (a host option may override it).
    // Unset: no window, the requested size is used.
    std::function<Size(const std::string& title, const Size& requested)> openWindow;
    // Ends the program, as the phone's back key does on the first screen.
    // Unset: nothing happens.
    std::function<void()> quit;

    static void install(const Platform& platform);
    static Platform& get();
};

}  // namespace fz
