// The SDL_Renderer graphics backend: one window, textures decoded with
// SDL_image, text rendered with SDL_ttf, batches drawn as triangle lists or,
// where the picture allows, as copies. On the software renderer a frame
// repaints only the areas the core found changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <SDL_rect.h>
#include <SDL_render.h>

#include "fz/platform.h"
#include "fz/renderer.h"
#include "fz/smooth_turn.h"
#include "fz/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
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
    bool canDecodeAhead() const override { return true; }
    void* decodePicture(const std::vector<unsigned char>& bytes) override;
    bool createDecodedTexture(void* decoded, BackendTexture& out) override;
    void dropDecodedPicture(void* decoded) override;
    void beginDecodingAhead() override;
    bool createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                           BackendTexture& out) override;
    void destroyTexture(BackendTexture& texture) override;
    Rect inkedPart(const BackendTexture& texture, const Rect& texRect) override;
    void present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) override;

    // The renderer chosen at the window's opening, as SDL names it.
    const std::string& rendererName() const { return rendererName_; }
    // The window's picture was lost (exposed, resized): the next frame is
    // drawn whole.
    void repaintAll() { pictureKept_ = false; }
    // Frames that repainted only the areas that changed.
    std::size_t partialFrames() const { return partialFrames_; }

private:
    // What the backend keeps about each texture it made. The software
    // renderer is fastest copying pictures pixel for pixel (transparent runs
    // are then skipped), so there pictures keep their pixels, get one copy
    // pre-scaled to the window's density, and pieces drawn at other sizes
    // get copies of their own at those sizes.
    struct ScaledCopy {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        SDL_Surface* pixels = nullptr;      // kept unless opaque: faded copies are made from them
        SDL_Texture* blendable = nullptr;  // opaque only: an ARGB twin, when needed (see plainCopy)
    };
    struct PieceCopy {
        int x = 0, y = 0, sourceWidth = 0, sourceHeight = 0;  // in the picture
        ScaledCopy copy;
    };
    struct TextureRecord {
        SDL_Texture* texture = nullptr;  // the renderer's; the record is the backend handle
        int width = 0, height = 0;
        bool opaque = false;  // no pixel lets the background through
        SDL_Surface* source = nullptr;
        SDL_Texture* blendable = nullptr;  // opaque only: an ARGB twin, when needed (see plainCopy)
        ScaledCopy atDensity;
        float densityFactor = 0.0f;
        std::vector<PieceCopy> pieces;  // most recently used last
        // Inked part of each rectangle asked about (see inkedPart), by its
        // whole texels packed into one word.
        std::unordered_map<uint64_t, SDL_Rect> inked;
    };
    struct ScreenQuad;
    struct CopyPlan;

    bool createRenderer();
    bool createSoftwareRenderer(const std::string& why);
    void noteRenderer(const std::string& why);
    // Window pixels per design point: text is rasterised at this density.
    static float pixelsPerPoint(const DisplayLayout& layout, const Size& output);
    static SDL_Rect designArea(const DisplayLayout& layout, const Size& output);
    TTF_Font* fontFor(const std::string& path, int pixelSize);
    TTF_Font* openFont(const std::string& path, int pixelSize);
    SDL_ScaleMode scaleMode() const;
    struct DecodedPicture;
    static void prepare(DecodedPicture& picture);
    static DecodedPicture* decode(const std::vector<unsigned char>& bytes);
    static void copyAtDensity(DecodedPicture& picture, float density);
    TextureRecord* makeTexture(SDL_Surface* surface);
    TextureRecord* upload(DecodedPicture& picture);
    void keepDensityCopy(TextureRecord& record, SDL_Surface* scaled, float density);
    ScaledCopy copyOf(TextureRecord& record, SDL_Surface* scaled, bool keepPixels);
    void releaseRecord(TextureRecord& record);
    float pixelX(float designX) const;
    float pixelY(float designY) const;
    void placeVertices(const Renderer& renderer);
    void drawArea(const Renderer& renderer, const SDL_Rect* area, const Color4B& clearColor);
    bool coveredOpaquely(const Renderer& renderer, const SDL_Rect& area);
    void drawBatch(const Renderer::Batch& batch, std::size_t firstQuad, const std::vector<Renderer::QuadRecord>& quads,
                   const SDL_Rect* area);
    void drawTriangles(SDL_Texture* texture, TextureRecord* record, const Vertex* vertices, std::size_t first,
                       std::size_t count, std::size_t firstPosition);
    bool planCopy(TextureRecord& record, SDL_Texture* texture, const Vertex* vertices, std::size_t firstPosition,
                  CopyPlan& plan);
    bool touches(const Rect& hull, const SDL_Rect& area) const;
    const ScaledCopy* densityCopy(TextureRecord& record);
    const ScaledCopy* pieceCopy(TextureRecord& record, const SDL_Rect& piece, int width, int height);
    ScaledCopy stretched(TextureRecord& record, const SDL_Rect* piece, int width, int height, bool keepPixels);
    ScaledCopy stretchedIntoTexture(TextureRecord& record, const SDL_Rect* piece, int width, int height,
                                    bool keepPixels);
    SDL_Texture* plainCopy(const SDL_Surface* argb);
    bool isPlain(SDL_Texture* texture) const;
    SDL_Texture* blendableFor(TextureRecord& record, SDL_Texture* texture, SDL_Texture*& twin, const SDL_Rect* piece,
                              int width, int height);
    void releaseCopy(ScaledCopy& copy);
    void drawCopy(const CopyPlan& plan, TextureRecord& record);
    bool drawFaded(const CopyPlan& plan);
    bool drawTurned(const CopyPlan& plan);
    void findWindowPixels();
    bool copyOntoWindow(SDL_Texture* texture, const SDL_Surface* pixels, const SDL_Rect& source, const SDL_Rect& target);
    bool canKeepPicture() const;
    void drawSideBars(const Renderer& renderer, const Size& output, const Color4B& clearColor,
                      std::vector<SDL_Rect>* updated);
    const Renderer::Batch* backdropOf(const Renderer& renderer, std::size_t& quad) const;
    bool drawBar(const Renderer& renderer, const Renderer::Batch& batch, std::size_t quad, const SDL_Rect& bar, bool left);
    std::vector<SDL_Rect> damagedPixels(const Renderer& renderer) const;
    void saveScreenshot();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool softwareRenderer_ = false;
    Uint32 plainFormat_ = 0;  // the window's pixel layout where opaque pictures can take it exactly, else 0
    std::string rendererName_;
    float pixelsPerPoint_ = 1.0f;  // of the frame being drawn
    std::atomic<float> lastDensity_{0.0f};  // of the last frame drawn, for copies made ahead
    SDL_Rect designArea_{0, 0, 0, 0};  // of the frame being drawn
    SDL_Rect clip_{0, 0, 0, 0};        // of the area being drawn
    SDL_Surface* windowPixels_ = nullptr;  // of the frame being drawn, when copies may go straight there
    Size visibleSize_;                 // of the frame being drawn, in design points
    bool pictureKept_ = false;     // the window still shows the last frame drawn
    Size keptOutputSize_;
    std::size_t partialFrames_ = 0;
    static constexpr uint64_t kNoSideBars = ~uint64_t(0);
    uint64_t sideBarsFrom_ = kNoSideBars;  // signature of the quad the bars were drawn from
    std::unordered_set<TextureRecord*> textures_;  // owned; see destroyTexture
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failedFonts_;
    // Each font file's bytes, read once: every size is opened from them
    // (the fonts above read from them until closed).
    std::map<std::string, std::vector<unsigned char>> fontFiles_;
    std::vector<float> positions_;
    TurnedCopies turnedCopies_;
    SDL_Texture* fadeScratch_ = nullptr;
    int fadeScratchWidth_ = 0, fadeScratchHeight_ = 0;
    std::string screenshotPath_;
    bool screenshotSaved_ = false;
    std::size_t framesPresented_ = 0;
};

}  // namespace fz::sdl
