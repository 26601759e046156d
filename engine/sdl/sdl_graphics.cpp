#include "fz/sdl_graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fz/director.h"
#include "fz/log.h"
#include "fz/renderer.h"
#include "fz/texture.h"
#include "fz/view.h"

namespace fz::sdl {

static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");

namespace {

int toPixels(float points, float scale) { return std::max(1, static_cast<int>(std::lround(points * scale))); }

int wrappedAlignFor(TextHAlignment align) {
    switch (align) {
        case TextHAlignment::CENTER: return TTF_WRAPPED_ALIGN_CENTER;
        case TextHAlignment::RIGHT: return TTF_WRAPPED_ALIGN_RIGHT;
        default: return TTF_WRAPPED_ALIGN_LEFT;
    }
}

// Offset of a `content` long run inside a `box` long run, by alignment:
// 0 = start, 1 = centre, 2 = end.
int alignedOffset(int box, int content, int where) { return where == 0 ? 0 : (box - content) / (where == 1 ? 2 : 1); }

int hAlignIndex(TextHAlignment a) { return a == TextHAlignment::LEFT ? 0 : a == TextHAlignment::CENTER ? 1 : 2; }
int vAlignIndex(TextVAlignment a) { return a == TextVAlignment::TOP ? 0 : a == TextVAlignment::CENTER ? 1 : 2; }

SDL_Surface* transparentSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    return surface;
}

// A label with fixed dimensions shows its text aligned inside that box,
// clipped where it does not fit.
SDL_Surface* boxedText(SDL_Surface* text, int boxWidth, int boxHeight, const TextStyle& style) {
    SDL_Surface* box = transparentSurface(boxWidth, boxHeight);
    if (!box || !text) return box;
    SDL_Rect target{alignedOffset(boxWidth, text->w, hAlignIndex(style.hAlign)),
                    alignedOffset(boxHeight, text->h, vAlignIndex(style.vAlign)), text->w, text->h};
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(text, nullptr, box, &target);
    return box;
}

}  // namespace

SdlGraphics::~SdlGraphics() { shutdown(); }

bool SdlGraphics::openWindow(const std::string& title, int width, int height) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        fz::log("sdl: cannot open a window: %s", SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        fz::log("sdl: cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    softwareRenderer_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return true;
}

void SdlGraphics::shutdown() {
    for (auto& entry : textures_) releaseRecord(entry.second);
    textures_.clear();
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
}

Size SdlGraphics::windowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

Size SdlGraphics::outputSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlGraphics::requestScreenshot(const std::string& path) {
    screenshotPath_ = path;
    screenshotSaved_ = false;
}

// The part of the output the scene is drawn in: all of it, or the middle
// between side bars on a screen too short for the design height.
SDL_Rect SdlGraphics::designArea(const Size& output) const {
    SDL_Rect whole{0, 0, static_cast<int>(output.width), static_cast<int>(output.height)};
    DisplayView* view = Director::getInstance()->getDisplayView();
    if (!view || view->getFrameSize().width <= 0.0f) return whole;
    Rect area = view->getViewport();
    float k = output.width / view->getFrameSize().width;
    return SDL_Rect{static_cast<int>(std::lround(area.origin.x * k)), static_cast<int>(std::lround(area.origin.y * k)),
                    static_cast<int>(std::lround(area.size.width * k)), static_cast<int>(std::lround(area.size.height * k))};
}

float SdlGraphics::pixelsPerPoint() const {
    float designWidth = Director::getInstance()->getVisibleSize().width;
    float areaWidth = static_cast<float>(designArea(outputSize()).w);
    if (designWidth <= 0.0f || areaWidth <= 0.0f) return 1.0f;
    return areaWidth / designWidth;
}

bool SdlGraphics::createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) {
    if (!renderer_ || bytes.empty()) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = IMG_Load_RW(stream, 1);
    if (!surface) return false;
    out.width = surface->w;
    out.height = surface->h;
    out.handle = makeTexture(surface, softwareRenderer_);
    return out.handle != nullptr;
}

// Takes the surface. With `keepPixels` the record keeps them (as ARGB, the
// format the scaler works in) for a pre-scaled copy.
SDL_Texture* SdlGraphics::makeTexture(SDL_Surface* surface, bool keepPixels) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!texture) {
        fz::log("sdl: cannot make a texture: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    TextureRecord& record = textures_[texture];
    record.width = surface->w;
    record.height = surface->h;
    if (keepPixels) record.source = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return texture;
}

void SdlGraphics::releaseRecord(TextureRecord& record) {
    if (record.source) SDL_FreeSurface(record.source);
    if (record.scaled && renderer_) SDL_DestroyTexture(record.scaled);
    record = TextureRecord();
}

TTF_Font* SdlGraphics::fontFor(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        // One line per font file, not one per label.
        if (failedFonts_.insert(path).second) fz::log("sdl: cannot open font \"%s\": %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts_[key] = font;
    return font;
}

bool SdlGraphics::createTextTexture(const std::string& text, const TextStyle& style, BackendTexture& out) {
    if (!renderer_) return false;
    float scale = pixelsPerPoint();
    TTF_Font* font = fontFor(style.fontFile, toPixels(style.fontSize, scale));
    if (!font) return false;

    TTF_SetFontWrappedAlign(font, wrappedAlignFor(style.hAlign));
    Uint32 wrap = style.dimensions.width > 0 ? static_cast<Uint32>(toPixels(style.dimensions.width, scale)) : 0;
    SDL_Color color{style.color.r, style.color.g, style.color.b, 255};
    SDL_Surface* rendered = text.empty() ? nullptr : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, wrap);

    bool boxed = style.dimensions.width > 0 || style.dimensions.height > 0;
    SDL_Surface* surface = rendered;
    if (boxed || !rendered) {
        int width = style.dimensions.width > 0 ? toPixels(style.dimensions.width, scale) : (rendered ? rendered->w : 1);
        int height = style.dimensions.height > 0 ? toPixels(style.dimensions.height, scale) : (rendered ? rendered->h : 1);
        surface = boxedText(rendered, width, height, style);
        if (rendered) SDL_FreeSurface(rendered);
    }
    if (!surface) return false;

    // Sizes are reported in design points: the label's size must not depend
    // on the density the text was rasterised at.
    out.width = std::max(1, static_cast<int>(std::lround(surface->w / scale)));
    out.height = std::max(1, static_cast<int>(std::lround(surface->h / scale)));
    out.handle = makeTexture(surface, false);
    return out.handle != nullptr;
}

void SdlGraphics::destroyTexture(BackendTexture& texture) {
    auto* handle = static_cast<SDL_Texture*>(texture.handle);
    texture.handle = nullptr;
    // Without a renderer its textures are already gone with it.
    if (!renderer_ || !handle) return;
    auto found = textures_.find(handle);
    if (found != textures_.end()) {
        releaseRecord(found->second);
        textures_.erase(found);
    }
    SDL_DestroyTexture(handle);
}

void SdlGraphics::present(const Renderer& renderer, const Color4B& clearColor) {
    if (!renderer_) return;
    SDL_Rect area = designArea(outputSize());
    pixelsPerPoint_ = pixelsPerPoint();
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);  // the whole window, side bars included
    SDL_RenderSetViewport(renderer_, &area);
    for (const Renderer::Batch& batch : renderer.batches()) drawBatch(batch, pixelsPerPoint_, static_cast<float>(area.h));
    SDL_RenderSetViewport(renderer_, nullptr);
    if (isScreenshotPending()) saveScreenshot();
    SDL_RenderPresent(renderer_);
    ++framesPresented_;
}

void SdlGraphics::drawBatch(const Renderer::Batch& batch, float scale, float outputHeight) {
    const std::vector<Vertex>& vertices = batch.vertices;
    if (vertices.empty()) return;
    SDL_Texture* texture = nullptr;
    if (batch.texture) {
        texture = static_cast<SDL_Texture*>(batch.texture->getBackendHandle());
        if (!texture) return;  // a texture that failed to load draws nothing
    }
    // Design points have their origin bottom left; the window's is top left.
    positions_.resize(vertices.size() * 2);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        positions_[2 * i] = vertices[i].position.x * scale;
        positions_[2 * i + 1] = outputHeight - vertices[i].position.y * scale;
    }
    if (!softwareRenderer_ || !texture) {
        drawTriangles(texture, vertices.data(), 0, vertices.size());
        return;
    }
    // Quads that can be copied pixel for pixel are; the rest (rotated,
    // flipped, tinted, scaled by the game) go as triangles, in order.
    std::size_t pending = 0;
    for (std::size_t q = 0; q + 6 <= vertices.size(); q += 6) {
        if (!copyQuad(texture, q, vertices.data())) continue;
        drawTriangles(texture, vertices.data(), pending, q - pending);
        pending = q + 6;
    }
    drawTriangles(texture, vertices.data(), pending, vertices.size() - pending);
}

void SdlGraphics::drawTriangles(SDL_Texture* texture, const Vertex* vertices, std::size_t first, std::size_t count) {
    if (count == 0) return;
    const Vertex& from = vertices[first];
    const int stride = static_cast<int>(sizeof(Vertex));
    SDL_RenderGeometryRaw(renderer_, texture, &positions_[2 * first], 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(&from.color), stride,
                          texture ? &from.texCoord.x : nullptr, stride, static_cast<int>(count), nullptr, 0, 0);
}

// A quad as an upright rectangle in window pixels with its texture window.
struct SdlGraphics::ScreenQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;  // at left/top and right/bottom
};

namespace {

// True when the six corners of two triangles make an upright, unflipped
// rectangle drawn untinted and opaque.
template <typename Quad>
bool readUprightQuad(const float* xy, const Vertex* v, Quad& quad) {
    float left = xy[0], right = xy[0], top = xy[1], bottom = xy[1];
    for (int i = 1; i < 6; ++i) {
        left = std::min(left, xy[2 * i]), right = std::max(right, xy[2 * i]);
        top = std::min(top, xy[2 * i + 1]), bottom = std::max(bottom, xy[2 * i + 1]);
    }
    if (right - left < 1.0f || bottom - top < 1.0f) return false;
    const float eps = 0.01f;
    bool seenU0 = false, seenU1 = false, seenV0 = false, seenV1 = false;
    for (int i = 0; i < 6; ++i) {
        if (!(v[i].color == Color4B::WHITE)) return false;
        bool atLeft = std::fabs(xy[2 * i] - left) < eps, atRight = std::fabs(xy[2 * i] - right) < eps;
        bool atTop = std::fabs(xy[2 * i + 1] - top) < eps, atBottom = std::fabs(xy[2 * i + 1] - bottom) < eps;
        if (!(atLeft || atRight) || !(atTop || atBottom)) return false;
        float& u = atLeft ? quad.u0 : quad.u1;
        bool& seenU = atLeft ? seenU0 : seenU1;
        if (seenU && u != v[i].texCoord.x) return false;
        u = v[i].texCoord.x, seenU = true;
        float& tv = atTop ? quad.v0 : quad.v1;
        bool& seenV = atTop ? seenV0 : seenV1;
        if (seenV && tv != v[i].texCoord.y) return false;
        tv = v[i].texCoord.y, seenV = true;
    }
    if (!(seenU0 && seenU1 && seenV0 && seenV1) || quad.u0 >= quad.u1 || quad.v0 >= quad.v1) return false;
    quad.left = left, quad.right = right, quad.top = top, quad.bottom = bottom;
    return true;
}

}  // namespace

bool SdlGraphics::copyQuad(SDL_Texture* texture, std::size_t first, const Vertex* vertices) {
    ScreenQuad quad;
    if (!readUprightQuad(&positions_[2 * first], vertices + first, quad)) return false;
    auto found = textures_.find(texture);
    if (found == textures_.end()) return false;
    TextureRecord& record = found->second;
    float sourceWidth = (quad.u1 - quad.u0) * record.width, sourceHeight = (quad.v1 - quad.v0) * record.height;
    float factor = (quad.right - quad.left) / sourceWidth;
    if (std::fabs(factor - (quad.bottom - quad.top) / sourceHeight) > 0.01f) return false;

    SDL_Texture* from = texture;
    int width = record.width, height = record.height;
    if (std::fabs(factor - 1.0f) * std::max(sourceWidth, sourceHeight) > 0.75f) {
        from = scaledCopy(record, factor);
        if (!from) return false;
        width = record.scaledWidth, height = record.scaledHeight;
    }
    SDL_Rect source{static_cast<int>(std::lround(quad.u0 * width)), static_cast<int>(std::lround(quad.v0 * height)), 0, 0};
    source.w = static_cast<int>(std::lround(quad.u1 * width)) - source.x;
    source.h = static_cast<int>(std::lround(quad.v1 * height)) - source.y;
    if (source.w <= 0 || source.h <= 0) return false;
    // Snapped to whole pixels, so the software renderer copies without scaling.
    SDL_Rect target{static_cast<int>(std::lround(quad.left)), static_cast<int>(std::lround(quad.top)), source.w,
                    source.h};
    if (std::fabs(target.w - (quad.right - quad.left)) > 1.0f || std::fabs(target.h - (quad.bottom - quad.top)) > 1.0f)
        return false;
    return SDL_RenderCopy(renderer_, from, &source, &target) == 0;
}

// One copy per picture, at the window's density: sprites at their own
// size. Sprites the game scales (popping bubbles) are drawn scaled instead.
SDL_Texture* SdlGraphics::scaledCopy(TextureRecord& record, float factor) {
    if (record.scaled && std::fabs(record.scaledFactor - factor) < 0.005f) return record.scaled;
    if (!record.source || std::fabs(factor - pixelsPerPoint_) > 0.005f) return nullptr;
    int width = std::max(1, static_cast<int>(std::lround(record.width * factor)));
    int height = std::max(1, static_cast<int>(std::lround(record.height * factor)));
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) return nullptr;
    SDL_Texture* texture = nullptr;
    if (SDL_SoftStretchLinear(record.source, nullptr, scaled, nullptr) == 0)
        texture = SDL_CreateTextureFromSurface(renderer_, scaled);
    SDL_FreeSurface(scaled);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (record.scaled) SDL_DestroyTexture(record.scaled);
    record.scaled = texture;
    record.scaledFactor = factor;
    record.scaledWidth = width;
    record.scaledHeight = height;
    return texture;
}

void SdlGraphics::saveScreenshot() {
    std::string path;
    path.swap(screenshotPath_);
    Size output = outputSize();
    // Read without alpha: the window's alpha channel means nothing, and a
    // picture of the screen should be opaque.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(output.width),
                                                       static_cast<int>(output.height), 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        fz::log("sdl: cannot take a screenshot: %s", SDL_GetError());
        return;
    }
    bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    screenshotSaved_ = read && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!screenshotSaved_) fz::log("sdl: cannot save the screenshot \"%s\": %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(shot);
}

}  // namespace fz::sdl
