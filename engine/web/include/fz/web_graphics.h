// The browser's graphics backend: the renderer's batches drawn with WebGL
// on the page's canvas, pictures decoded with stb_image, text rendered with
// stb_truetype from the game's own font.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fz/platform.h"
#include "fz/renderer.h"
#include "fz/types.h"

namespace fz::web {

class FontFace;

class WebGraphics : public GraphicsBackend {
public:
    WebGraphics();
    ~WebGraphics() override;

    // Makes the WebGL context on the page's canvas. False, with one log line,
    // when the browser gives none.
    bool open();
    // The canvas's size on the page, in CSS pixels (what touches use).
    Size cssSize() const { return cssSize_; }
    // Sizes the canvas's backing store to its size on the page times the
    // screen's density (capped); true when anything changed.
    bool fitCanvas();
    std::size_t framesPresented() const { return framesPresented_; }

    bool createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) override;
    bool createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                           BackendTexture& out) override;
    void destroyTexture(BackendTexture& texture) override;
    void present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) override;

private:
    struct DesignArea {
        int x = 0, y = 0, width = 0, height = 0;  // canvas pixels, from the top left
    };
    DesignArea designArea(const DisplayLayout& layout) const;
    float pixelsPerPoint(const DisplayLayout& layout) const;
    unsigned makeGlTexture(const unsigned char* rgba, int width, int height);
    void drawBatch(const Renderer::Batch& batch, std::size_t firstVertex);
    FontFace* fontFor(const std::string& path);

    int context_ = 0;
    unsigned program_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    int scaleUniform_ = -1;
    bool blending_ = false;
    unsigned boundTexture_ = 0;
    std::vector<Vertex> frameVertices_;  // the frame's batches, end to end
    Size cssSize_;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    std::map<std::string, std::unique_ptr<FontFace>> fonts_;
    std::size_t framesPresented_ = 0;
};

}  // namespace fz::web
