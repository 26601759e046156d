// The SDL_Renderer graphics backend: one window, textures decoded with
// SDL_image, text rendered with SDL_ttf, batches drawn as triangle lists.
#pragma once

#include <map>
#include <unordered_map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fz/platform.h"
#include "fz/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace fz::sdl {

class SdlGraphics : public GraphicsBackend {
public:
    ~SdlGraphics() override;

    // Opens a resizable, high-DPI aware window of `width` x `height` screen
    // units and its renderer. False, with one log line, when SDL cannot.
    bool openWindow(const std::string& title, int width, int height);
    // Closes fonts, renderer and window. Textures must be destroyed first.
    void shutdown();

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Window size in screen units (what mouse coordinates use).
    Size windowSize() const;
    // Drawable size in pixels (larger than the window on high-DPI screens).
    Size outputSize() const;

    // The next present() saves its picture as a PNG before showing it.
    void requestScreenshot(const std::string& path);
    bool isScreenshotPending() const { return !screenshotPath_.empty(); }
    bool screenshotSaved() const { return screenshotSaved_; }
    std::size_t framesPresented() const { return framesPresented_; }

    bool createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) override;
    bool createTextTexture(const std::string& text, const TextStyle& style, BackendTexture& out) override;
    void destroyTexture(BackendTexture& texture) override;
    void present(const Renderer& renderer, const Color4B& clearColor) override;

private:
    // What the backend keeps about each texture it made. The software
    // renderer is fastest copying pictures pixel for pixel (transparent runs
    // are then skipped), so there pictures keep their pixels and get one copy
    // pre-scaled to the window's density.
    struct TextureRecord {
        int width = 0, height = 0;
        SDL_Surface* source = nullptr;
        SDL_Texture* scaled = nullptr;
        float scaledFactor = 0.0f;
        int scaledWidth = 0, scaledHeight = 0;
    };
    struct ScreenQuad;

    // Window pixels per design point: text is rasterised at this density.
    float pixelsPerPoint() const;
    SDL_Rect designArea(const Size& output) const;
    TTF_Font* fontFor(const std::string& path, int pixelSize);
    SDL_Texture* makeTexture(SDL_Surface* surface, bool keepPixels);
    void releaseRecord(TextureRecord& record);
    void drawBatch(const Renderer::Batch& batch, float scale, float outputHeight);
    void drawTriangles(SDL_Texture* texture, const Vertex* vertices, std::size_t first, std::size_t count);
    bool copyQuad(SDL_Texture* texture, std::size_t first, const Vertex* vertices);
    SDL_Texture* scaledCopy(TextureRecord& record, float factor);
    void saveScreenshot();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool softwareRenderer_ = false;
    float pixelsPerPoint_ = 1.0f;  // of the frame being drawn
    std::unordered_map<SDL_Texture*, TextureRecord> textures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failedFonts_;
    std::vector<float> positions_;
    std::string screenshotPath_;
    bool screenshotSaved_ = false;
    std::size_t framesPresented_ = 0;
};

}  // namespace fz::sdl
