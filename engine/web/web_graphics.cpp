/*
 * Draws the renderer's batches with WebGL and turns image files and text into textures for them.
 * open must succeed first: until it sets context_, creating textures fails and present draws
 * nothing. The handle given out with a texture is a WebTexture, which drawBatch reads to pick the
 * GL name and decide on blending. fitCanvas records the canvas size from which designArea and
 * pixelsPerPoint work out the drawing scale. boundTexture_ and blending_ mirror GL's own state, so
 * code that changes either in GL must keep them in step.
 */
#include "fz/web_graphics.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fz/log.h"
#include "fz/renderer.h"
#include "fz/texture.h"
#include "web_text.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace fz::web {

namespace {

const char* const kCanvas = "#canvas";
// A 3x phone would otherwise fill nine backing pixels per CSS pixel; past
// 2x the difference does not show on a game drawn from pictures of 720
// points' width.
constexpr double kLargestDensity = 2.0;

// What the backend keeps for each texture it made.
struct WebTexture {
    GLuint id = 0;
    bool opaque = false;  // no pixel lets the background through
};

// Takes positions in design points. Multiplying by scale gives 0 to 2 across the drawing area, and
// subtracting 1 moves that to GL's clip range of -1 to 1.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
uniform vec2 scale;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(position * scale - 1.0, 0.0, 1.0);
    vTexCoord = texCoord;
    vColor = color;
})";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D picture;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(picture, vTexCoord) * vColor;
})";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint good = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &good);
    if (!good) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        fz::log("web: a shader does not compile: %s", text);
    }
    return shader;
}

// Checks the fourth byte of each RGBA pixel and stops at the first that is not 255. One scan when
// the texture is made saves drawBatch from blending it later.
bool everyPixelOpaque(const unsigned char* rgba, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i)
        if (rgba[4 * i + 3] != 255) return false;
    return true;
}

}  // namespace

WebGraphics::WebGraphics() = default;
WebGraphics::~WebGraphics() = default;

// Without a context this returns before any GL call and leaves context_ at 0, the value the other
// methods test for.
bool WebGraphics::open() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;  // the page must not show through the game
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        fz::log("web: the browser gives no WebGL context (%d)", static_cast<int>(context));
        return false;
    }
    context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);

    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    // Locations must be bound before linking, since a later binding has no effect until the next
    // link. The same 0, 1 and 2 are enabled below and described to GL in present.
    glBindAttribLocation(program_, 0, "position");
    glBindAttribLocation(program_, 1, "texCoord");
    glBindAttribLocation(program_, 2, "color");
    glLinkProgram(program_);
    glUseProgram(program_);
    scaleUniform_ = glGetUniformLocation(program_, "scale");
    // The sampler reads texture unit 0, the unit present makes active.
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);

    glGenBuffers(1, &vertexBuffer_);
    // Stays bound from here on; present uploads and sets its attribute pointers without binding it
    // again.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Batches without a texture sample this one white pixel. Multiplying by white leaves the
    // vertex colour as it is, so one shader serves both kinds.
    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTexture_ = makeGlTexture(white, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    fitCanvas();
    return true;
}

bool WebGraphics::fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    double density = std::min(emscripten_get_device_pixel_ratio(), kLargestDensity);
    // A canvas laid out at zero size still gets a store of 1 by 1. At 390 CSS pixels wide on a 3x
    // screen, the density is capped at 2 and the store is 780 wide.
    int width = std::max(1, static_cast<int>(std::lround(cssWidth * density)));
    int height = std::max(1, static_cast<int>(std::lround(cssHeight * density)));
    Size css(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    bool changed = width != canvasWidth_ || height != canvasHeight_ || !(css == cssSize_);
    // Setting a canvas's size clears it even when the size is the same, so it is set only on a
    // real difference. A change in CSS size alone still returns true.
    if (width != canvasWidth_ || height != canvasHeight_) emscripten_set_canvas_element_size(kCanvas, width, height);
    canvasWidth_ = width, canvasHeight_ = height;
    cssSize_ = css;
    return changed;
}

// The part of the canvas the scene is drawn in: all of it, or the middle
// between side bars on a screen too short or too wide for the design.
WebGraphics::DesignArea WebGraphics::designArea(const DisplayLayout& layout) const {
    DesignArea whole{0, 0, canvasWidth_, canvasHeight_};
    if (layout.frameSize.width <= 0.0f) return whole;
    const Rect& area = layout.viewport;
    // Converts frame units to canvas pixels, on both axes. A canvas 1560 wide over a frame 780
    // wide gives 2, so a side bar of 30 becomes 60.
    float k = static_cast<float>(canvasWidth_) / layout.frameSize.width;
    return DesignArea{static_cast<int>(std::lround(area.origin.x * k)), static_cast<int>(std::lround(area.origin.y * k)),
                      static_cast<int>(std::lround(area.size.width * k)),
                      static_cast<int>(std::lround(area.size.height * k))};
}

// An area 1080 pixels wide showing 720 design points gives 1.5. The fallback of 1 also keeps
// createTextTexture from dividing by zero.
float WebGraphics::pixelsPerPoint(const DisplayLayout& layout) const {
    float designWidth = layout.visibleSize.width;
    int areaWidth = designArea(layout).width;
    if (designWidth <= 0.0f || areaWidth <= 0) return 1.0f;
    return static_cast<float>(areaWidth) / designWidth;
}

unsigned WebGraphics::makeGlTexture(const unsigned char* rgba, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // This bind bypasses drawBatch, so it is recorded here; otherwise the next batch could skip a
    // bind it needs.
    boundTexture_ = id;
    // Any size of picture: no mipmaps, edges clamped (what WebGL 1 allows).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

bool WebGraphics::createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) {
    if (!context_ || bytes.empty()) return false;
    int width = 0, height = 0, channels = 0;
    // Asks for four channels whatever the file holds, because the upload and the alpha scan both
    // expect RGBA. Only PNG and JPEG decoding is compiled in; other data gives null, and out is
    // left untouched.
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                                &channels, 4);
    if (!rgba) return false;
    auto* texture = new WebTexture{makeGlTexture(rgba, width, height), everyPixelOpaque(rgba, width, height)};
    stbi_image_free(rgba);
    out = BackendTexture{width, height, texture};
    return true;
}

// Opens a font on first use and keeps it in fonts_, which owns it; callers only borrow the
// pointer.
FontFace* WebGraphics::fontFor(const std::string& path) {
    auto found = fonts_.find(path);
    if (found != fonts_.end()) return found->second.get();
    std::unique_ptr<FontFace> face = FontFace::open(path);
    // One line per font file, not one per label; a null entry remembers it.
    if (!face) fz::log("web: cannot open font \"%s\"", path.c_str());
    return (fonts_[path] = std::move(face)).get();
}

bool WebGraphics::createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                                    BackendTexture& out) {
    if (!context_) return false;
    FontFace* face = fontFor(style.fontFile);
    if (!face) return false;
    // Text is rasterised at the canvas's real density to stay sharp. A picture 150 pixels wide at
    // 1.5 pixels per point is reported as 100 points.
    float scale = pixelsPerPoint(layout);
    TextPicture picture = renderText(*face, text, style, scale);
    // Text is marked as not opaque without a scan, so drawBatch blends it every time.
    auto* texture = new WebTexture{makeGlTexture(picture.rgba.data(), picture.width, picture.height), false};
    // Sizes are in design points: a label's size must not depend on the
    // density its text was rasterised at.
    out.width = std::max(1, static_cast<int>(std::lround(picture.width / scale)));
    out.height = std::max(1, static_cast<int>(std::lround(picture.height / scale)));
    out.handle = texture;
    return true;
}

void WebGraphics::destroyTexture(BackendTexture& texture) {
    auto* record = static_cast<WebTexture*>(texture.handle);
    // Cleared before the null test, so a second call on the same texture finds no record and does
    // nothing.
    texture.handle = nullptr;
    if (!record) return;
    if (record->id == boundTexture_) boundTexture_ = 0;  // its name may be given out again
    if (context_) glDeleteTextures(1, &record->id);
    delete record;
}

void WebGraphics::present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) {
    if (!context_) return;
    // Counted before the early returns below, so a frame with no vertices or no drawing area still
    // counts.
    ++framesPresented_;
    glViewport(0, 0, canvasWidth_, canvasHeight_);
    glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);  // the whole canvas, side bars included
    DesignArea area = designArea(layout);
    if (area.width <= 0 || area.height <= 0) return;
    // GL counts rows from the bottom; design points start bottom left too.
    glViewport(area.x, canvasHeight_ - area.y - area.height, area.width, area.height);
    float ppp = pixelsPerPoint(layout);
    // At 1.5 pixels per point and an area 1080 wide, the x scale is 3 / 1080. Point 720 then
    // becomes 2, and the shader's subtraction puts it at 1, the right edge.
    glUniform2f(scaleUniform_, 2.0f * ppp / static_cast<float>(area.width), 2.0f * ppp / static_cast<float>(area.height));
    glActiveTexture(GL_TEXTURE0);
    // One upload for the whole frame: every call into WebGL costs a trip
    // out of WebAssembly, so batches differ only in what they draw.
    frameVertices_.clear();
    for (const Renderer::Batch& batch : renderer.batches())
        frameVertices_.insert(frameVertices_.end(), batch.vertices.begin(), batch.vertices.end());
    if (frameVertices_.empty()) return;
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frameVertices_.size() * sizeof(Vertex)), frameVertices_.data(),
                 GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    std::size_t first = 0;
    // Goes through the batches in the order they were copied above. first advances even when
    // drawBatch skips one, so later batches still find their vertices: sizes 6, 12 and 6 start at
    // 0, 6 and 18.
    for (const Renderer::Batch& batch : renderer.batches()) {
        drawBatch(batch, first);
        first += batch.vertices.size();
    }
}

// Blends only where a picture's own transparency or a fade needs it.
void WebGraphics::drawBatch(const Renderer::Batch& batch, std::size_t firstVertex) {
    if (batch.vertices.empty()) return;
    const WebTexture* texture = batch.texture ? static_cast<const WebTexture*>(batch.texture->getBackendHandle()) : nullptr;
    // A texture with no backend record is skipped rather than drawn with the white pixel.
    if (batch.texture && !texture) return;
    bool blend = texture ? !texture->opaque : false;
    // One vertex with alpha other than 255 turns blending on for the whole batch. The scan is
    // skipped when the texture already calls for it.
    for (std::size_t i = 0; !blend && i < batch.vertices.size(); ++i) blend = batch.vertices[i].color.a != 255;
    // GL starts with blending off, which matches the initial false of blending_.
    if (blend != blending_) {
        if (blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        blending_ = blend;
    }
    GLuint id = texture ? texture->id : whiteTexture_;
    // Consecutive batches that share a texture bind it once.
    if (id != boundTexture_) glBindTexture(GL_TEXTURE_2D, id);
    boundTexture_ = id;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(batch.vertices.size()));
}

}  // namespace fz::web
