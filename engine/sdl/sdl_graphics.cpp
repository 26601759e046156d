#include "fz/sdl_graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef __linux__
#include <unistd.h>
#endif

#include "fz/background_thread.h"
#include "fz/log.h"
#include "fz/renderer.h"
#include "fz/texture.h"
#include "fz/warm_memory.h"
#include "fz/window_blend.h"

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
    if (!createRenderer()) {
        fz::log("sdl: cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    noteMainThreadCore();
    return true;
}

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name of the OpenGL implementation behind `renderer` when it is one that
// rasterises on the CPU; empty for a real GPU or a renderer that is no OpenGL.
std::string softwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return "";
    std::string name(reinterpret_cast<const char*>(text));
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lowerCase(name).find(rasteriser) != std::string::npos) return name;
    return "";
}

// Why OpenGL here can only run on the CPU, learned without making a
// context (that alone loads a CPU rasteriser: some 65 MB and dozens of
// threads that stay); empty when a GPU may be there.
std::string openGlOnCpuOnly() {
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string(forced) != "0") return "LIBGL_ALWAYS_SOFTWARE is set";
#ifdef __linux__
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        std::string device = entry.path().filename().string();
        bool gpu = device.rfind("card", 0) == 0 || device.rfind("renderD", 0) == 0;
        if (gpu && access(entry.path().c_str(), R_OK | W_OK) == 0) return "";
    }
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return "";
    return "no GPU device can be opened here";
#else
    return "";
#endif
}

}  // namespace

// An OpenGL that runs on the CPU costs several times SDL's own software
// renderer for the same picture, so that one is taken instead, unless the
// renderer was asked for by name (--renderer or SDL_RENDER_DRIVER). Where
// a GPU may be there the default renderer is made and asked what it runs
// on: a driver can still fall back to a CPU rasteriser.
bool SdlGraphics::createRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool named = asked && *asked && std::string(asked) != "auto";
    std::string noGpu = named ? std::string() : openGlOnCpuOnly();
    if (!noGpu.empty()) return createSoftwareRenderer(noGpu);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    std::string why = named ? std::string("asked for \"") + asked + "\"" : "the platform's default";
    std::string cpuOpenGl = named ? std::string() : softwareOpenGl(renderer_);
    if (!cpuOpenGl.empty()) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        return createSoftwareRenderer("OpenGL here is " + cpuOpenGl + ", which runs on the CPU");
    }
    noteRenderer(why);
    return true;
}

bool SdlGraphics::createSoftwareRenderer(const std::string& why) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    noteRenderer(why);
    return true;
}

void SdlGraphics::noteRenderer(const std::string& why) {
    SDL_RendererInfo info;
    bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    rendererName_ = known ? info.name : "unknown";
    softwareRenderer_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    plainFormat_ = 0;
    // The software renderer draws into the window's surface: a picture in
    // that very layout is copied row by row as it is, while an ARGB one has
    // each pixel masked on the way. Only a layout of four bytes without
    // alpha holds every opaque ARGB pixel exactly.
    const SDL_Surface* surface = softwareRenderer_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface && surface->format->BytesPerPixel == 4 && surface->format->Amask == 0)
        plainFormat_ = surface->format->format;
    fz::log("sdl: drawing with the %s renderer (%s)", rendererName_.c_str(), why.c_str());
}

void SdlGraphics::shutdown() {
    warm_memory::dropUnused();
    turnedCopies_.forget(nullptr);
    if (renderer_ && fadeScratch_) SDL_DestroyTexture(fadeScratch_);
    fadeScratch_ = nullptr;
    fadeScratchWidth_ = fadeScratchHeight_ = 0;
    // Textures still held elsewhere keep their records, emptied: they draw
    // nothing, and are freed when those textures are destroyed.
    for (TextureRecord* record : textures_) releaseRecord(*record);
    textures_.clear();
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    fontFiles_.clear();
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
SDL_Rect SdlGraphics::designArea(const DisplayLayout& layout, const Size& output) {
    SDL_Rect whole{0, 0, static_cast<int>(output.width), static_cast<int>(output.height)};
    if (layout.frameSize.width <= 0.0f) return whole;
    const Rect& area = layout.viewport;
    float k = output.width / layout.frameSize.width;
    return SDL_Rect{static_cast<int>(std::lround(area.origin.x * k)), static_cast<int>(std::lround(area.origin.y * k)),
                    static_cast<int>(std::lround(area.size.width * k)), static_cast<int>(std::lround(area.size.height * k))};
}

float SdlGraphics::pixelsPerPoint(const DisplayLayout& layout, const Size& output) {
    float designWidth = layout.visibleSize.width;
    float areaWidth = static_cast<float>(designArea(layout, output).w);
    if (designWidth <= 0.0f || areaWidth <= 0.0f) return 1.0f;
    return areaWidth / designWidth;
}

bool SdlGraphics::createTexture(const std::vector<unsigned char>& bytes, BackendTexture& out) {
    if (!renderer_ || bytes.empty()) return false;
    return createDecodedTexture(decode(bytes), out);
}

// A decoded picture waiting for its texture: what makeTexture needs.
struct SdlGraphics::DecodedPicture {
    SDL_Surface* surface = nullptr;  // as decoded
    SDL_Surface* argb = nullptr;
    bool opaque = false;
    SDL_Surface* atDensity = nullptr;  // made ahead: what densityCopy would make
    float densityFactor = 0.0f;
};

SdlGraphics::DecodedPicture* SdlGraphics::decode(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = IMG_Load_RW(stream, 1);
    if (!surface) return nullptr;
    auto* decoded = new DecodedPicture{surface, nullptr, false};
    prepare(*decoded);
    return decoded;
}

// Ahead, on the decoder's thread: the memory of the software renderer's
// texture, a copy of these pixels, is made ready here too.
void* SdlGraphics::decodePicture(const std::vector<unsigned char>& bytes) {
    DecodedPicture* decoded = decode(bytes);
    if (decoded && decoded->argb) {
        // The texture is made from the ARGB copy alone. Freed here, the pixels
        // as decoded are not unmapped in the frame that makes it (an atlas's
        // 14 MB took 1.5 ms there).
        SDL_FreeSurface(decoded->surface);
        decoded->surface = nullptr;
    }
    if (decoded && decoded->argb && softwareRenderer_) {
        // An opaque picture is converted to the window's layout first: two blocks.
        for (int block = 0; block < (decoded->opaque ? 2 : 1); ++block)
            warm_memory::prepare(static_cast<std::size_t>(decoded->argb->pitch) * static_cast<std::size_t>(decoded->argb->h));
        copyAtDensity(*decoded, lastDensity_);
    }
    return decoded;
}

void SdlGraphics::beginDecodingAhead() {
    nameThisThread("fz-pictures");
    keepOffMainThreadCore();
}

// The copy at the window's density that drawing the picture at its own
// size will want (see densityCopy), made the same way while the density
// stays what it was in the last frame; a window at the design's own size
// needs none.
void SdlGraphics::copyAtDensity(DecodedPicture& picture, float density) {
    if (density <= 0.0f || density == 1.0f) return;
    SDL_Surface* argb = picture.argb;
    int width = std::max(1, static_cast<int>(std::lround(argb->w * density)));
    int height = std::max(1, static_cast<int>(std::lround(argb->h * density)));
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) return;
    if (SDL_SoftStretchLinear(argb, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        return;
    }
    for (int block = 0; block < (picture.opaque ? 2 : 1); ++block)
        warm_memory::prepare(static_cast<std::size_t>(scaled->pitch) * static_cast<std::size_t>(scaled->h));
    picture.atDensity = scaled;
    picture.densityFactor = density;
}

bool SdlGraphics::createDecodedTexture(void* picture, BackendTexture& out) {
    auto* decoded = static_cast<DecodedPicture*>(picture);
    if (!decoded) return false;
    if (!renderer_) {
        dropDecodedPicture(decoded);
        return false;
    }
    const SDL_Surface* sized = decoded->surface ? decoded->surface : decoded->argb;
    out.width = sized->w;
    out.height = sized->h;
    out.handle = upload(*decoded);
    delete decoded;
    return out.handle != nullptr;
}

void SdlGraphics::dropDecodedPicture(void* picture) {
    auto* decoded = static_cast<DecodedPicture*>(picture);
    if (!decoded) return;
    if (decoded->argb) SDL_FreeSurface(decoded->argb);
    if (decoded->surface) SDL_FreeSurface(decoded->surface);
    if (decoded->atDensity) SDL_FreeSurface(decoded->atDensity);
    delete decoded;
}

namespace {

bool everyPixelOpaque(SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Opaque pictures are drawn without blending: the same pixels at a fraction
// of the cost (a full-screen background above all).
bool isOpaque(SDL_Surface* surface, SDL_Surface* argb) {
    if (SDL_HasColorKey(surface)) return false;
    if (surface->format->Amask == 0 && !surface->format->palette) return true;
    return argb && everyPixelOpaque(argb);
}

}  // namespace

// The software renderer copies upright quads pixel for pixel from copies
// scaled beforehand with filtering, and its triangles sample the nearest
// texel; turned copies are turned filtered (see drawTurned). Other
// renderers filter as they draw.
SDL_ScaleMode SdlGraphics::scaleMode() const { return softwareRenderer_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }

// The work of making a texture that needs no renderer, so it may run on
// any thread. As ARGB the textures match the window's own layout, which SDL
// blends onto it fastest; decoded pictures often come with red and blue
// swapped. The ARGB pixels are kept for pre-scaled copies.
void SdlGraphics::prepare(DecodedPicture& picture) {
    picture.argb = SDL_ConvertSurfaceFormat(picture.surface, SDL_PIXELFORMAT_ARGB8888, 0);
    picture.opaque = isOpaque(picture.surface, picture.argb);
}

// Takes the surface; text comes here unprepared, as it needs no copies.
SdlGraphics::TextureRecord* SdlGraphics::makeTexture(SDL_Surface* surface) {
    DecodedPicture picture{surface, nullptr, false};
    return upload(picture);
}

// Takes the picture's surfaces. The record is the texture's backend handle:
// a frame finds it without a lookup.
SdlGraphics::TextureRecord* SdlGraphics::upload(DecodedPicture& picture) {
    SDL_Surface* surface = picture.surface;
    SDL_Surface* argb = picture.argb;
    SDL_Texture* texture = picture.opaque && softwareRenderer_ ? plainCopy(argb) : nullptr;
    if (!texture) texture = SDL_CreateTextureFromSurface(renderer_, argb ? argb : surface);
    if (!texture) {
        fz::log("sdl: cannot make a texture: %s", SDL_GetError());
        if (argb) SDL_FreeSurface(argb);
        if (picture.atDensity) SDL_FreeSurface(picture.atDensity);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, scaleMode());
    TextureRecord& record = **textures_.insert(new TextureRecord()).first;
    record.texture = texture;
    const SDL_Surface* sized = surface ? surface : argb;
    record.width = sized->w;
    record.height = sized->h;
    record.opaque = picture.opaque;
    record.source = softwareRenderer_ ? argb : nullptr;
    if (argb && !record.source) SDL_FreeSurface(argb);
    SDL_SetTextureBlendMode(texture, record.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(surface);
    if (picture.atDensity) keepDensityCopy(record, picture.atDensity, picture.densityFactor);
    return &record;
}

// Takes the copy at the density made ahead, as densityCopy would keep it.
void SdlGraphics::keepDensityCopy(TextureRecord& record, SDL_Surface* scaled, float density) {
    if (!record.source) {
        SDL_FreeSurface(scaled);
        return;
    }
    ScaledCopy copy = copyOf(record, scaled, !record.opaque);
    if (!copy.texture) return;
    record.atDensity = copy;
    record.densityFactor = density;
}

void SdlGraphics::releaseRecord(TextureRecord& record) {
    if (record.texture) turnedCopies_.forget(record.texture);
    if (record.blendable) turnedCopies_.forget(record.blendable);
    if (record.source) SDL_FreeSurface(record.source);
    if (renderer_ && record.blendable) SDL_DestroyTexture(record.blendable);
    releaseCopy(record.atDensity);
    for (PieceCopy& piece : record.pieces) releaseCopy(piece.copy);
    record = TextureRecord();
}

// A scaled copy's textures go with their renderer; its pixels are ours.
void SdlGraphics::releaseCopy(ScaledCopy& copy) {
    if (copy.texture) turnedCopies_.forget(copy.texture);
    if (copy.blendable) turnedCopies_.forget(copy.blendable);
    if (renderer_ && copy.texture) SDL_DestroyTexture(copy.texture);
    if (renderer_ && copy.blendable) SDL_DestroyTexture(copy.blendable);
    if (copy.pixels) SDL_FreeSurface(copy.pixels);
    copy = ScaledCopy();
}

// An opaque picture in the window's own layout: copied as it is (untinted,
// upright, unfaded), each of its rows then goes in one piece. Null where the
// layout cannot take it (see noteRenderer). Drawn any other way it goes
// through an ARGB twin made when first needed (see blendableFor), so that
// it blends exactly as before.
SDL_Texture* SdlGraphics::plainCopy(const SDL_Surface* argb) {
    if (!plainFormat_ || !argb) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(argb), plainFormat_, 0);
    if (!converted) return nullptr;
    // Streaming: locking it then hands over the software renderer's own
    // pixels, which copyOntoWindow copies from.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, plainFormat_, SDL_TEXTUREACCESS_STREAMING, converted->w, converted->h);
    if (texture && SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    SDL_FreeSurface(converted);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture;
}

bool SdlGraphics::isPlain(SDL_Texture* texture) const {
    Uint32 format = 0;
    return plainFormat_ && texture && SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 &&
           format == plainFormat_;
}

// The ARGB twin of an opaque picture in the window's layout (`texture`, the
// record's own or a copy scaled from `piece` of it, the whole when null, to
// `width` x `height`), made once; `texture` itself when it is no such one.
SDL_Texture* SdlGraphics::blendableFor(TextureRecord& record, SDL_Texture* texture, SDL_Texture*& twin,
                                       const SDL_Rect* piece, int width, int height) {
    if (twin || !isPlain(texture) || !record.source) return twin ? twin : texture;
    bool own = texture == record.texture;
    SDL_Surface* pixels = own ? record.source : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (pixels && (own || SDL_SoftStretchLinear(record.source, piece, pixels, nullptr) == 0))
        twin = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (pixels && !own) SDL_FreeSurface(pixels);
    if (!twin) return texture;
    SDL_SetTextureScaleMode(twin, scaleMode());
    SDL_SetTextureBlendMode(twin, SDL_BLENDMODE_NONE);
    return twin;
}

// A label in a size not used before opens the font again: from its bytes
// in memory, a quarter of the cost of reading the file each time.
TTF_Font* SdlGraphics::openFont(const std::string& path, int pixelSize) {
    auto file = fontFiles_.find(path);
    if (file == fontFiles_.end()) {
        std::size_t size = 0;
        void* bytes = SDL_LoadFile(path.c_str(), &size);
        if (!bytes) return TTF_OpenFont(path.c_str(), pixelSize);  // which says what is wrong
        auto begin = static_cast<const unsigned char*>(bytes);
        file = fontFiles_.emplace(path, std::vector<unsigned char>(begin, begin + size)).first;
        SDL_free(bytes);
    }
    const std::vector<unsigned char>& bytes = file->second;
    return TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
}

TTF_Font* SdlGraphics::fontFor(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    TTF_Font* font = openFont(path, pixelSize);
    if (!font) {
        // One line per font file, not one per label.
        if (failedFonts_.insert(path).second) fz::log("sdl: cannot open font \"%s\": %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts_[key] = font;
    return font;
}

bool SdlGraphics::createTextTexture(const std::string& text, const TextStyle& style, const DisplayLayout& layout,
                                    BackendTexture& out) {
    if (!renderer_) return false;
    float scale = pixelsPerPoint(layout, outputSize());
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
    out.handle = makeTexture(surface);
    return out.handle != nullptr;
}

void SdlGraphics::destroyTexture(BackendTexture& texture) {
    auto* handle = static_cast<TextureRecord*>(texture.handle);
    texture.handle = nullptr;
    if (!handle) return;
    // Not among this renderer's textures: emptied when its renderer went, with it.
    auto found = textures_.find(handle);
    if (found != textures_.end()) {
        SDL_Texture* made = handle->texture;
        releaseRecord(*handle);
        textures_.erase(found);
        SDL_DestroyTexture(made);
    }
    delete handle;
}

namespace {

// The box around the texels of `area` that are not wholly transparent;
// empty when there are none.
SDL_Rect inkedTexels(const SDL_Surface* argb, const SDL_Rect& area) {
    int left = area.x + area.w, right = area.x - 1, top = area.y + area.h, bottom = area.y - 1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * argb->pitch);
        int first = area.x;
        while (first < area.x + area.w && (row[first] >> 24) == 0) ++first;
        if (first == area.x + area.w) continue;
        int last = area.x + area.w - 1;
        while ((row[last] >> 24) == 0) --last;
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    if (right < left) return SDL_Rect{area.x, area.y, 0, 0};
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Only the software renderer repaints just what changed, and only it keeps
// the pixels. Copies drawn from a picture are filtered, scaled and then
// turned, and each filter carries a texel's colour up to a texel of its
// own further: two texels around what shows, with the two pixels of the
// damage margin (see damagedPixels), hold all that can change.
Rect SdlGraphics::inkedPart(const BackendTexture& texture, const Rect& texRect) {
    auto* record = static_cast<TextureRecord*>(texture.handle);
    if (!record || record->opaque || !record->source || !canKeepPicture()) return texRect;
    const SDL_Surface* pixels = record->source;
    SDL_Rect area{static_cast<int>(std::floor(texRect.getMinX())), static_cast<int>(std::floor(texRect.getMinY())), 0, 0};
    area.w = static_cast<int>(std::ceil(texRect.getMaxX())) - area.x;
    area.h = static_cast<int>(std::ceil(texRect.getMaxY())) - area.y;
    if (area.x < 0 || area.y < 0 || area.w <= 0 || area.h <= 0 || area.x + area.w > pixels->w ||
        area.y + area.h > pixels->h || pixels->w > 0xFFFF || pixels->h > 0xFFFF)
        return texRect;
    const uint64_t key = uint64_t(area.x) << 48 | uint64_t(area.y) << 32 | uint64_t(area.w) << 16 | uint64_t(area.h);
    auto found = record->inked.find(key);
    if (found == record->inked.end()) {
        constexpr std::size_t kMostKept = 512;  // a rectangle that changes every frame must not grow it for ever
        if (record->inked.size() >= kMostKept) record->inked.clear();
        found = record->inked.emplace(key, inkedTexels(pixels, area)).first;
    }
    const SDL_Rect& ink = found->second;
    if (ink.w == 0) return Rect(texRect.origin.x, texRect.origin.y, 0, 0);
    constexpr float kFilterReach = 2.0f;  // texels
    const float left = std::max(texRect.getMinX(), ink.x - kFilterReach);
    const float top = std::max(texRect.getMinY(), ink.y - kFilterReach);
    const float right = std::min(texRect.getMaxX(), ink.x + ink.w + kFilterReach);
    const float bottom = std::min(texRect.getMaxY(), ink.y + ink.h + kFilterReach);
    if (left <= texRect.getMinX() && top <= texRect.getMinY() && right >= texRect.getMaxX() && bottom >= texRect.getMaxY())
        return texRect;
    return Rect(left, top, right - left, bottom - top);
}

// The software renderer draws into the window's own surface, which keeps
// the last frame: only there can a frame repaint just what changed.
bool SdlGraphics::canKeepPicture() const { return softwareRenderer_; }

void SdlGraphics::present(const Renderer& renderer, const DisplayLayout& layout, const Color4B& clearColor) {
    if (!renderer_) return;
    noteMainThreadCore();  // for the threads that decode ahead
    Size output = outputSize();
    visibleSize_ = layout.visibleSize;
    designArea_ = designArea(layout, output);
    pixelsPerPoint_ = pixelsPerPoint(layout, output);
    lastDensity_ = pixelsPerPoint_;
    placeVertices(renderer);
    ++framesPresented_;
    findWindowPixels();
    if (pictureKept_ && output == keptOutputSize_ && !renderer.isFullRedraw()) {
        std::vector<SDL_Rect> areas = damagedPixels(renderer);
        for (const SDL_Rect& area : areas) drawArea(renderer, &area, clearColor);
        SDL_RenderSetClipRect(renderer_, nullptr);
        drawSideBars(renderer, output, clearColor, &areas);
        if (isScreenshotPending()) saveScreenshot();
        SDL_RenderFlush(renderer_);
        if (!areas.empty() && SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size())) != 0)
            pictureKept_ = false;
        ++partialFrames_;
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);  // the whole window, side bars included
    drawArea(renderer, nullptr, clearColor);
    SDL_RenderSetClipRect(renderer_, nullptr);
    sideBarsFrom_ = kNoSideBars;
    drawSideBars(renderer, output, clearColor, nullptr);
    if (isScreenshotPending()) saveScreenshot();
    SDL_RenderPresent(renderer_);
    pictureKept_ = canKeepPicture();
    keptOutputSize_ = output;
}

// The side bars of a screen wider than the design area continue the
// screen's background: its edge, mirrored, stretched across the bar and
// dimmed, so the picture ends in a soft frame of its own colours instead of
// black. They follow the first quad that covers the whole visible area and
// are drawn again only when it changes; with no such quad they are plain.
// With `updated`, a frame that repaints only its damage: bars drawn anew are
// added to what goes to the window.
void SdlGraphics::drawSideBars(const Renderer& renderer, const Size& output, const Color4B& clearColor,
                               std::vector<SDL_Rect>* updated) {
    const SDL_Rect bars[2] = {SDL_Rect{0, 0, designArea_.x, static_cast<int>(output.height)},
                              SDL_Rect{designArea_.x + designArea_.w, 0,
                                       static_cast<int>(output.width) - designArea_.x - designArea_.w,
                                       static_cast<int>(output.height)}};
    if (bars[0].w <= 0 && bars[1].w <= 0) return;
    std::size_t quad = 0;
    const Renderer::Batch* batch = backdropOf(renderer, quad);
    const uint64_t from = batch ? renderer.quads()[quad].signature : kNoSideBars - 1;
    if (from == sideBarsFrom_) return;
    sideBarsFrom_ = from;
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    for (const SDL_Rect& bar : bars) {
        if (bar.w <= 0) continue;
        if (!batch || !drawBar(renderer, *batch, quad, bar, &bar == &bars[0])) SDL_RenderFillRect(renderer_, &bar);
        if (updated) updated->push_back(bar);
    }
}

// The batch of the first quad covering the visible area, and its index.
const Renderer::Batch* SdlGraphics::backdropOf(const Renderer& renderer, std::size_t& quad) const {
    const Size& visible = visibleSize_;
    const Rect view(0, 0, visible.width, visible.height);
    std::size_t first = 0;
    for (const Renderer::Batch& batch : renderer.batches()) {
        const std::size_t count = batch.vertices.size() / 6;
        for (std::size_t q = 0; q < count; ++q) {
            const Rect& hull = renderer.quads()[first + q].hull;
            if (hull.getMinX() <= view.getMinX() && hull.getMinY() <= view.getMinY() &&
                hull.getMaxX() >= view.getMaxX() && hull.getMaxY() >= view.getMaxY()) {
                quad = first + q;
                return batch.texture ? &batch : nullptr;
            }
        }
        first += count;
    }
    return nullptr;
}

bool SdlGraphics::drawBar(const Renderer& renderer, const Renderer::Batch& batch, std::size_t quad,
                          const SDL_Rect& bar, bool left) {
    auto* record = static_cast<TextureRecord*>(batch.texture->getBackendHandle());
    std::size_t firstOfBatch = 0;
    for (const Renderer::Batch& other : renderer.batches()) {
        if (&other == &batch) break;
        firstOfBatch += other.vertices.size() / 6;
    }
    // Corners as the core makes them: bottom left, bottom right, top right.
    const Vertex* corners = &batch.vertices[6 * (quad - firstOfBatch)];
    const Vec2 bottomLeft = corners[0].texCoord, topRight = corners[2].texCoord;
    if (!record || !record->texture || !(bottomLeft.x < topRight.x) || !(topRight.y < bottomLeft.y)) return false;
    // The strip of the picture inside the visible edge, over the visible height.
    const Rect& hull = renderer.quads()[quad].hull;
    const Size& visible = visibleSize_;
    auto uAt = [&](float x) { return bottomLeft.x + (x - hull.getMinX()) / hull.size.width * (topRight.x - bottomLeft.x); };
    auto vAt = [&](float y) { return topRight.y + (hull.getMaxY() - y) / hull.size.height * (bottomLeft.y - topRight.y); };
    const int edge = static_cast<int>(std::lround(uAt(left ? 0.0f : visible.width) * record->width));
    const int stripWidth = std::max(1, std::min(8, record->width / 8));
    SDL_Rect strip{left ? edge : edge - stripWidth, static_cast<int>(std::lround(vAt(visible.height) * record->height)),
                   stripWidth, 0};
    strip.h = static_cast<int>(std::lround(vAt(0.0f) * record->height)) - strip.y;
    if (strip.x < 0 || strip.y < 0 || strip.h <= 0 || strip.x + strip.w > record->width ||
        strip.y + strip.h > record->height)
        return false;
    constexpr Uint8 kDimmed = 150;
    if (!record->source) {  // drawn filtered by the renderer itself
        SDL_SetTextureColorMod(record->texture, kDimmed, kDimmed, kDimmed);
        SDL_RenderCopyEx(renderer_, record->texture, &strip, &bar, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
        SDL_RenderFlush(renderer_);
        SDL_SetTextureColorMod(record->texture, 255, 255, 255);
        return true;
    }
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, bar.w, bar.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!picture || SDL_SoftStretchLinear(record->source, &strip, picture, nullptr) != 0) {
        if (picture) SDL_FreeSurface(picture);
        return false;
    }
    // Mirrored, so the bar meets the screen's edge with the edge's own colour.
    for (int y = 0; y < picture->h; ++y) {
        auto row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        std::reverse(row, row + picture->w);
        for (int x = 0; x < picture->w; ++x) {
            const Uint32 p = row[x];
            auto dim = [](Uint32 channel) { return channel * kDimmed / 255; };
            row[x] = 0xFF000000u | dim((p >> 16) & 0xFF) << 16 | dim((p >> 8) & 0xFF) << 8 | dim(p & 0xFF);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, picture);
    SDL_FreeSurface(picture);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, texture, nullptr, &bar);
    SDL_RenderFlush(renderer_);
    SDL_DestroyTexture(texture);
    return true;
}

// Design points have their origin bottom left of the design area; the
// window's pixels are counted from its top left.
float SdlGraphics::pixelX(float designX) const { return designArea_.x + designX * pixelsPerPoint_; }
float SdlGraphics::pixelY(float designY) const { return designArea_.y + designArea_.h - designY * pixelsPerPoint_; }

// The damage in window pixels, widened by a margin for the rounding of
// copies and the reach of filtered edges, and kept inside the design area.
std::vector<SDL_Rect> SdlGraphics::damagedPixels(const Renderer& renderer) const {
    const int margin = 2;
    std::vector<SDL_Rect> areas;
    for (const Rect& damaged : renderer.damage()) {
        SDL_Rect area{static_cast<int>(std::floor(pixelX(damaged.getMinX()))) - margin,
                      static_cast<int>(std::floor(pixelY(damaged.getMaxY()))) - margin, 0, 0};
        area.w = static_cast<int>(std::ceil(pixelX(damaged.getMaxX()))) + margin - area.x;
        area.h = static_cast<int>(std::ceil(pixelY(damaged.getMinY()))) + margin - area.y;
        SDL_Rect inside;
        if (SDL_IntersectRect(&area, &designArea_, &inside)) areas.push_back(inside);
    }
    return areas;
}

void SdlGraphics::placeVertices(const Renderer& renderer) {
    positions_.clear();
    for (const Renderer::Batch& batch : renderer.batches())
        for (const Vertex& vertex : batch.vertices) {
            positions_.push_back(pixelX(vertex.position.x));
            positions_.push_back(pixelY(vertex.position.y));
        }
}

// Draws the frame inside the design area, or with `area` only that part of
// it, from scratch.
void SdlGraphics::drawArea(const Renderer& renderer, const SDL_Rect* area, const Color4B& clearColor) {
    clip_ = area ? *area : designArea_;
    SDL_RenderSetClipRect(renderer_, &clip_);
    if (area && !coveredOpaquely(renderer, *area)) {
        SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    std::size_t firstQuad = 0;
    for (const Renderer::Batch& batch : renderer.batches()) {
        drawBatch(batch, firstQuad, renderer.quads(), area);
        firstQuad += batch.vertices.size() / 6;
    }
}

// A pre-scaled copy and where it goes.
struct SdlGraphics::CopyPlan {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{}, target{};
    Color4B color;        // tint and opacity
    bool turned = false;  // then drawn turned by `angle` about the centre of `turnedTarget`
    double angle = 0.0;   // degrees, clockwise on screen
    SDL_FRect turnedTarget{};
    const SDL_Surface* pixels = nullptr;  // what `texture` holds, when kept
    // Where an ARGB twin of an opaque `texture` goes (see blendableFor): the
    // record's, or a scaled copy's of `piece` (the whole when `whole`).
    SDL_Texture** twin = nullptr;
    SDL_Rect piece{};
    bool whole = true;
};

// True when the first quad drawn in `area` is an opaque picture copied over
// all of it (a background): then what was there before does not show, and
// clearing it first would be wasted.
bool SdlGraphics::coveredOpaquely(const Renderer& renderer, const SDL_Rect& area) {
    if (!softwareRenderer_) return false;
    std::size_t firstQuad = 0;
    for (const Renderer::Batch& batch : renderer.batches()) {
        for (std::size_t q = 0; q < batch.vertices.size() / 6; ++q) {
            if (!touches(renderer.quads()[firstQuad + q].hull, area)) continue;
            auto* record = batch.texture ? static_cast<TextureRecord*>(batch.texture->getBackendHandle()) : nullptr;
            CopyPlan plan;
            if (!record || !record->texture || !record->opaque ||
                !planCopy(*record, record->texture, &batch.vertices[6 * q], 6 * (firstQuad + q), plan))
                return false;
            SDL_Rect covered;
            return !plan.turned && plan.color.a == 255 && SDL_IntersectRect(&plan.target, &area, &covered) &&
                   SDL_RectEquals(&covered, &area);
        }
        firstQuad += batch.vertices.size() / 6;
    }
    return false;
}

void SdlGraphics::drawBatch(const Renderer::Batch& batch, std::size_t firstQuad,
                            const std::vector<Renderer::QuadRecord>& quads, const SDL_Rect* area) {
    const std::vector<Vertex>& vertices = batch.vertices;
    if (vertices.empty()) return;
    SDL_Texture* texture = nullptr;
    TextureRecord* record = nullptr;
    if (batch.texture) {
        record = static_cast<TextureRecord*>(batch.texture->getBackendHandle());
        // A texture that failed to load, or outlived its renderer, draws nothing.
        if (!record || !record->texture) return;
        texture = record->texture;
    }
    const std::size_t firstPosition = firstQuad * 6;
    // Quads that can be copied are; the rest (turned, flipped, or cut
    // between texels) go as triangles, everything in drawing order.
    std::size_t runStart = 0, runLength = 0;
    auto drawRun = [&] {
        drawTriangles(texture, record, vertices.data(), runStart, runLength, firstPosition + runStart);
        runLength = 0;
    };
    for (std::size_t q = 0; q < vertices.size() / 6; ++q) {
        std::size_t v = 6 * q;
        if (area && !touches(quads[firstQuad + q].hull, *area)) {
            drawRun();
            continue;
        }
        CopyPlan plan;
        if (softwareRenderer_ && record && planCopy(*record, texture, &vertices[v], firstPosition + v, plan)) {
            drawRun();
            drawCopy(plan, *record);
            continue;
        }
        if (runLength == 0) runStart = v;
        runLength += 6;
    }
    drawRun();
}

bool SdlGraphics::touches(const Rect& hull, const SDL_Rect& area) const {
    float left = pixelX(hull.getMinX()), right = pixelX(hull.getMaxX());
    float top = pixelY(hull.getMaxY()), bottom = pixelY(hull.getMinY());
    return left < area.x + area.w + 1 && right > area.x - 1 && top < area.y + area.h + 1 && bottom > area.y - 1;
}

void SdlGraphics::drawTriangles(SDL_Texture* texture, TextureRecord* record, const Vertex* vertices,
                                std::size_t first, std::size_t count, std::size_t firstPosition) {
    if (count == 0) return;
    if (texture && record && record->opaque) {
        texture = blendableFor(*record, texture, record->blendable, nullptr, record->width, record->height);
        bool faded = false;
        for (std::size_t i = first; i < first + count && !faded; i += 6) faded = vertices[i].color.a != 255;
        SDL_SetTextureBlendMode(texture, faded ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    const Vertex& from = vertices[first];
    const int stride = static_cast<int>(sizeof(Vertex));
    SDL_RenderGeometryRaw(renderer_, texture, &positions_[2 * firstPosition], 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(&from.color), stride,
                          texture ? &from.texCoord.x : nullptr, stride, static_cast<int>(count), nullptr, 0, 0);
    if (texture && record && record->opaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

// A quad as an upright rectangle in window pixels with its texture window.
// A quad as a rectangle in window pixels, upright or turned about its
// centre, with its texture window.
struct SdlGraphics::ScreenQuad {
    float left, top;  // upright: where it goes
    float width, height, centreX, centreY;
    float angle;           // degrees, clockwise on screen
    float u0, v0, u1, v1;  // at the picture's left/top and right/bottom
};

namespace {

// True when the six corners of two triangles make an upright, unflipped
// rectangle of one colour.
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
        if (!(v[i].color == v[0].color)) return false;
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
    quad.left = left, quad.top = top, quad.width = right - left, quad.height = bottom - top;
    return true;
}

// True when the quad is an unflipped rectangle of one colour turned by some
// angle, its corners in the order the core makes them (bottom left, bottom
// right, top right; top left last).
template <typename Quad>
bool readTurnedQuad(const float* xy, const Vertex* v, Quad& quad) {
    for (int i = 1; i < 6; ++i)
        if (!(v[i].color == v[0].color)) return false;
    const float x0 = xy[0], y0 = xy[1], x1 = xy[2], y1 = xy[3], x2 = xy[4], y2 = xy[5], x3 = xy[10], y3 = xy[11];
    const float acrossX = x1 - x0, acrossY = y1 - y0, upX = x3 - x0, upY = y3 - y0;
    quad.width = std::hypot(acrossX, acrossY), quad.height = std::hypot(upX, upY);
    if (quad.width < 1.0f || quad.height < 1.0f) return false;
    // Square corners, the fourth corner where the other three put it, not mirrored.
    if (std::fabs(acrossX * upX + acrossY * upY) > 0.01f * quad.width * quad.height) return false;
    if (std::fabs(x1 + upX - x2) > 0.1f || std::fabs(y1 + upY - y2) > 0.1f) return false;
    if (acrossX * upY - acrossY * upX >= 0.0f) return false;
    const Vec2 bottomLeft = v[0].texCoord, bottomRight = v[1].texCoord, topRight = v[2].texCoord, topLeft = v[5].texCoord;
    if (!(bottomLeft.x == topLeft.x && bottomRight.x == topRight.x && bottomLeft.y == bottomRight.y &&
          topLeft.y == topRight.y && bottomLeft.x < bottomRight.x && topLeft.y < bottomLeft.y))
        return false;
    quad.u0 = topLeft.x, quad.v0 = topLeft.y, quad.u1 = bottomRight.x, quad.v1 = bottomRight.y;
    quad.centreX = (x0 + x2) / 2, quad.centreY = (y0 + y2) / 2;
    quad.angle = std::atan2(acrossY, acrossX) * 180.0f / static_cast<float>(M_PI);
    return true;
}

}  // namespace

namespace {

// The whole texel nearest `at` when `at` is on one, else -1.
int wholeTexel(float at) {
    long nearest = std::lround(at);
    return std::fabs(at - static_cast<float>(nearest)) < 0.01f ? static_cast<int>(nearest) : -1;
}

}  // namespace

bool SdlGraphics::planCopy(TextureRecord& record, SDL_Texture* texture, const Vertex* vertices,
                           std::size_t firstPosition, CopyPlan& plan) {
    ScreenQuad quad;
    const float* xy = &positions_[2 * firstPosition];
    plan.turned = !readUprightQuad(xy, vertices, quad);
    if (plan.turned && !readTurnedQuad(xy, vertices, quad)) return false;
    plan.color = vertices[0].color;
    const float sourceWidth = (quad.u1 - quad.u0) * record.width, sourceHeight = (quad.v1 - quad.v0) * record.height;
    // Upright, snapped to whole pixels, so the software renderer copies without scaling.
    plan.target = SDL_Rect{static_cast<int>(std::lround(quad.left)), static_cast<int>(std::lround(quad.top)),
                           static_cast<int>(std::lround(quad.width)), static_cast<int>(std::lround(quad.height))};
    if (plan.target.w <= 0 || plan.target.h <= 0) return false;

    plan.texture = texture;
    plan.pixels = record.source;
    plan.twin = &record.blendable;
    int pictureWidth = record.width, pictureHeight = record.height;
    bool asDrawn = std::fabs(quad.width - sourceWidth) <= 0.75f && std::fabs(quad.height - sourceHeight) <= 0.75f;
    bool atDensity = std::fabs(quad.width / sourceWidth - pixelsPerPoint_) * sourceWidth <= 0.5f &&
                     std::fabs(quad.height / sourceHeight - pixelsPerPoint_) * sourceHeight <= 0.5f;
    if (!asDrawn && atDensity) {
        const ScaledCopy* copy = densityCopy(record);
        if (!copy) return false;
        plan.texture = copy->texture;
        plan.pixels = copy->pixels;
        plan.twin = &record.atDensity.blendable;
        pictureWidth = copy->width, pictureHeight = copy->height;
    } else if (!asDrawn) {
        SDL_Rect piece{wholeTexel(quad.u0 * record.width), wholeTexel(quad.v0 * record.height), 0, 0};
        piece.w = wholeTexel(quad.u1 * record.width) - piece.x;
        piece.h = wholeTexel(quad.v1 * record.height) - piece.y;
        if (piece.x < 0 || piece.y < 0 || piece.w <= 0 || piece.h <= 0) return false;
        const ScaledCopy* copy = pieceCopy(record, piece, plan.target.w, plan.target.h);
        if (!copy) return false;
        plan.texture = copy->texture;
        plan.pixels = copy->pixels;
        plan.twin = const_cast<SDL_Texture**>(&copy->blendable);
        plan.piece = piece;
        plan.whole = false;
        pictureWidth = pictureHeight = 0;
        plan.source = SDL_Rect{0, 0, plan.target.w, plan.target.h};
    }
    if (pictureWidth > 0) {
        SDL_Rect& source = plan.source;
        source = SDL_Rect{static_cast<int>(std::lround(quad.u0 * pictureWidth)),
                          static_cast<int>(std::lround(quad.v0 * pictureHeight)), 0, 0};
        source.w = static_cast<int>(std::lround(quad.u1 * pictureWidth)) - source.x;
        source.h = static_cast<int>(std::lround(quad.v1 * pictureHeight)) - source.y;
        if (source.w <= 0 || source.h <= 0 || std::abs(source.w - plan.target.w) > 1 ||
            std::abs(source.h - plan.target.h) > 1)
            return false;
        plan.target.w = source.w, plan.target.h = source.h;
    }
    if (plan.turned) {
        plan.angle = quad.angle;
        plan.turnedTarget = SDL_FRect{quad.centreX - plan.target.w / 2.0f, quad.centreY - plan.target.h / 2.0f,
                                      static_cast<float>(plan.target.w), static_cast<float>(plan.target.h)};
    }
    return true;
}

void SdlGraphics::drawCopy(const CopyPlan& copyPlan, TextureRecord& record) {
    CopyPlan plan = copyPlan;
    const Color4B& color = plan.color;
    bool tinted = !(color == Color4B::WHITE);
    if ((tinted || plan.turned) && record.opaque && plan.twin) {
        int width = 0, height = 0;
        SDL_QueryTexture(plan.texture, nullptr, nullptr, &width, &height);
        plan.texture = blendableFor(record, plan.texture, *plan.twin, plan.whole ? nullptr : &plan.piece, width, height);
    }
    if (plan.turned && drawTurned(plan)) return;
    if (!tinted && !plan.turned && copyOntoWindow(plan.texture, plan.pixels, plan.source, plan.target)) return;
    bool fadedOnly = color.r == 255 && color.g == 255 && color.b == 255 && color.a != 255;
    if (fadedOnly && !plan.turned && !record.opaque && drawFaded(plan)) return;
    if (tinted) {
        SDL_SetTextureColorMod(plan.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(plan.texture, color.a);
    }
    // Turned, even an opaque picture leaves its corners to the background.
    bool blendOpaque = record.opaque && (plan.turned || color.a != 255);
    if (blendOpaque) SDL_SetTextureBlendMode(plan.texture, SDL_BLENDMODE_BLEND);
    if (plan.turned) {
        SDL_RenderCopyExF(renderer_, plan.texture, &plan.source, &plan.turnedTarget, plan.angle, nullptr, SDL_FLIP_NONE);
    } else {
        SDL_RenderCopy(renderer_, plan.texture, &plan.source, &plan.target);
    }
    if (blendOpaque) SDL_SetTextureBlendMode(plan.texture, SDL_BLENDMODE_NONE);
    if (!tinted) return;
    SDL_SetTextureColorMod(plan.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(plan.texture, 255);
}

// A turned copy drawn upright from one turned smoothly here (see
// TurnedCopies). False when the plan's pixels are not at hand.
bool SdlGraphics::drawTurned(const CopyPlan& plan) {
    if (!softwareRenderer_) return false;
    const float centreX = plan.turnedTarget.x + plan.turnedTarget.w / 2, centreY = plan.turnedTarget.y + plan.turnedTarget.h / 2;
    SDL_Rect source, target;
    SDL_Texture* copy = turnedCopies_.turned(renderer_, plan.texture, plan.pixels, plan.source, plan.angle, centreX,
                                             centreY, source, target);
    if (!copy) return false;
    const Color4B& color = plan.color;
    const bool tinted = !(color == Color4B::WHITE);
    if (!tinted && copyOntoWindow(copy, nullptr, source, target)) return true;
    if (tinted) {
        SDL_SetTextureColorMod(copy, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(copy, color.a);
    }
    SDL_RenderCopy(renderer_, copy, &source, &target);
    if (tinted) {
        SDL_RenderFlush(renderer_);  // drawn with this tint before the copy is drawn with another
        SDL_SetTextureColorMod(copy, 255, 255, 255);
        SDL_SetTextureAlphaMod(copy, 255);
    }
    return true;
}

// Copies go straight onto the window's pixels where the software renderer
// draws into the window's own surface with nothing between (no target
// texture, viewport or scale of its own), in a layout window_blend.h
// blends onto as SDL does.
void SdlGraphics::findWindowPixels() {
    windowPixels_ = nullptr;
    if (!softwareRenderer_ || SDL_GetRenderTarget(renderer_)) return;
    SDL_Rect viewport;
    float scaleX = 0.0f, scaleY = 0.0f;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (viewport.x != 0 || viewport.y != 0 || scaleX != 1.0f || scaleY != 1.0f) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface && surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) windowPixels_ = surface;
}

// An upright, untinted copy of `source` of `texture` (whose pixels are
// `pixels` when they are kept) to `target`, inside the clip, drawn here
// rather than by SDL: an opaque picture in the window's layout row by row,
// an ARGB one blended as SDL would blend it. What SDL has queued is drawn
// first, so everything lands in drawing order. False, having drawn
// nothing, where SDL must draw it.
bool SdlGraphics::copyOntoWindow(SDL_Texture* texture, const SDL_Surface* pixels, const SDL_Rect& source,
                                 const SDL_Rect& target) {
    if (!windowPixels_ || source.w != target.w || source.h != target.h) return false;
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    SDL_BlendMode blending = SDL_BLENDMODE_INVALID;
    Uint8 alpha = 0, red = 0, green = 0, blue = 0;
    if (SDL_QueryTexture(texture, &format, &access, &width, &height) != 0 ||
        SDL_GetTextureBlendMode(texture, &blending) != 0 || SDL_GetTextureAlphaMod(texture, &alpha) != 0 ||
        SDL_GetTextureColorMod(texture, &red, &green, &blue) != 0 || (alpha & red & green & blue) != 255)
        return false;
    const bool copied = blending == SDL_BLENDMODE_NONE && format == windowPixels_->format->format;
    const bool blended = blending == SDL_BLENDMODE_BLEND && format == SDL_PIXELFORMAT_ARGB8888;
    if ((!copied && !blended) || source.x < 0 || source.y < 0 || source.x + source.w > width ||
        source.y + source.h > height)
        return false;
    SDL_Rect onto;
    const SDL_Rect window{0, 0, windowPixels_->w, windowPixels_->h};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&clip_, &window, &inside)) return true;
    if (!SDL_IntersectRect(&target, &inside, &onto)) return true;
    const bool streaming = access == SDL_TEXTUREACCESS_STREAMING;
    const void* from = nullptr;
    int fromPitch = 0;
    if (streaming) {
        void* locked = nullptr;
        // The software renderer's lock hands over the texture's own pixels.
        if (SDL_LockTexture(texture, nullptr, &locked, &fromPitch) != 0) return false;
        from = locked;
    } else if (pixels && pixels->format->format == format && pixels->w == width && pixels->h == height) {
        from = pixels->pixels, fromPitch = pixels->pitch;
    } else {
        return false;
    }
    SDL_RenderFlush(renderer_);
    const int fromX = source.x + onto.x - target.x, fromY = source.y + onto.y - target.y;
    for (int y = 0; y < onto.h; ++y) {
        auto in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from) +
                                                  static_cast<std::ptrdiff_t>(fromY + y) * fromPitch) + fromX;
        auto out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(windowPixels_->pixels) +
                                             static_cast<std::ptrdiff_t>(onto.y + y) * windowPixels_->pitch) + onto.x;
        if (copied) std::memcpy(out, in, static_cast<std::size_t>(onto.w) * sizeof(Uint32));
        else blendRow(in, out, onto.w);
    }
    if (streaming) SDL_UnlockTexture(texture);
    return true;
}

// SDL blends a picture's own alpha many times faster than it modulates
// that alpha by a fade, so a faded picture goes through a scratch picture
// whose alpha already holds the fade.
bool SdlGraphics::drawFaded(const CopyPlan& plan) {
    const SDL_Rect& source = plan.source;
    if (!plan.pixels || source.x < 0 || source.y < 0 || source.x + source.w > plan.pixels->w ||
        source.y + source.h > plan.pixels->h || plan.target.w != source.w || plan.target.h != source.h)
        return false;
    if (!fadeScratch_ || fadeScratchWidth_ < source.w || fadeScratchHeight_ < source.h) {
        if (fadeScratch_) SDL_DestroyTexture(fadeScratch_);
        fadeScratchWidth_ = std::max({fadeScratchWidth_, source.w, 64});
        fadeScratchHeight_ = std::max({fadeScratchHeight_, source.h, 64});
        fadeScratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         fadeScratchWidth_, fadeScratchHeight_);
        if (!fadeScratch_) return false;
        SDL_SetTextureBlendMode(fadeScratch_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderFlush(renderer_);  // the last faded copy must be drawn before its pixels are replaced
    const SDL_Rect scratchArea{0, 0, source.w, source.h};
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(fadeScratch_, &scratchArea, &out, &outPitch) != 0) return false;
    const Uint32 fade = plan.color.a;
    for (int y = 0; y < source.h; ++y) {
        auto from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(plan.pixels->pixels) +
                                                     (source.y + y) * plan.pixels->pitch) + source.x;
        auto to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + y * outPitch);
        for (int x = 0; x < source.w; ++x) to[x] = ((from[x] >> 24) * fade / 255) << 24 | (from[x] & 0xFFFFFFu);
    }
    SDL_UnlockTexture(fadeScratch_);
    if (!copyOntoWindow(fadeScratch_, nullptr, scratchArea, plan.target))
        SDL_RenderCopy(renderer_, fadeScratch_, &scratchArea, &plan.target);
    return true;
}

// The picture, or a piece of it, stretched to `width` x `height` pixels.
SdlGraphics::ScaledCopy SdlGraphics::stretched(TextureRecord& record, const SDL_Rect* piece, int width, int height,
                                               bool keepPixels) {
    if (softwareRenderer_ && !record.opaque) return stretchedIntoTexture(record, piece, width, height, keepPixels);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) return ScaledCopy();
    if (SDL_SoftStretchLinear(record.source, piece, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        return ScaledCopy();
    }
    return copyOf(record, scaled, keepPixels);
}

// The software renderer keeps a texture's pixels as a surface of its own: a
// picture with transparent pixels (kept as they are) is stretched straight
// into them, with no surface between to fill, copy and free. An animated
// scale (the season screen's buttons) makes a copy of a new size each frame.
SdlGraphics::ScaledCopy SdlGraphics::stretchedIntoTexture(TextureRecord& record, const SDL_Rect* piece, int width,
                                                          int height, bool keepPixels) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return ScaledCopy();
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Surface* scaled = nullptr;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        // Borrows the texture's pixels: freeing it leaves them alone.
        scaled = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        if (scaled && SDL_SoftStretchLinear(record.source, piece, scaled, nullptr) != 0) {
            SDL_FreeSurface(scaled);
            scaled = nullptr;
        }
        SDL_UnlockTexture(texture);
    }
    if (!scaled) {
        SDL_DestroyTexture(texture);
        return ScaledCopy();
    }
    if (!keepPixels) {
        SDL_FreeSurface(scaled);
        scaled = nullptr;
    }
    SDL_SetTextureScaleMode(texture, scaleMode());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return ScaledCopy{texture, width, height, scaled};
}

// The copy drawn from pixels scaled from the record's picture; takes them
// (kept with the copy when asked).
SdlGraphics::ScaledCopy SdlGraphics::copyOf(TextureRecord& record, SDL_Surface* scaled, bool keepPixels) {
    const int width = scaled->w, height = scaled->h;
    SDL_Texture* texture = record.opaque ? plainCopy(scaled) : nullptr;
    if (!texture) texture = SDL_CreateTextureFromSurface(renderer_, scaled);
    if (!texture || !keepPixels) SDL_FreeSurface(scaled);
    if (!texture) return ScaledCopy();
    SDL_SetTextureScaleMode(texture, scaleMode());
    SDL_SetTextureBlendMode(texture, record.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return ScaledCopy{texture, width, height, keepPixels ? scaled : nullptr};
}

// The whole picture at the window's density: sprites drawn at their own size.
const SdlGraphics::ScaledCopy* SdlGraphics::densityCopy(TextureRecord& record) {
    if (record.atDensity.texture && record.densityFactor == pixelsPerPoint_) return &record.atDensity;
    if (!record.source) return nullptr;
    int width = std::max(1, static_cast<int>(std::lround(record.width * pixelsPerPoint_)));
    int height = std::max(1, static_cast<int>(std::lround(record.height * pixelsPerPoint_)));
    ScaledCopy copy = stretched(record, nullptr, width, height, !record.opaque);
    if (!copy.texture) return nullptr;
    releaseCopy(record.atDensity);
    record.atDensity = copy;
    record.densityFactor = pixelsPerPoint_;
    return &record.atDensity;
}

// A piece drawn at another size (a sprite the game scales, a stretched
// bar) gets a copy at exactly that size; the latest few are kept. The copy
// depends on the piece and the size alone, so a quad looks the same in
// every frame it is in.
const SdlGraphics::ScaledCopy* SdlGraphics::pieceCopy(TextureRecord& record, const SDL_Rect& piece, int width,
                                                      int height) {
    constexpr std::size_t kPiecesKept = 48;
    for (std::size_t i = 0; i < record.pieces.size(); ++i) {
        const PieceCopy& kept = record.pieces[i];
        if (kept.x != piece.x || kept.y != piece.y || kept.sourceWidth != piece.w || kept.sourceHeight != piece.h ||
            kept.copy.width != width || kept.copy.height != height)
            continue;
        if (i + 1 != record.pieces.size()) std::rotate(record.pieces.begin() + static_cast<long>(i),
                                                       record.pieces.begin() + static_cast<long>(i) + 1, record.pieces.end());
        return &record.pieces.back().copy;
    }
    if (!record.source) return nullptr;
    ScaledCopy copy = stretched(record, &piece, width, height, true);
    if (!copy.texture) return nullptr;
    if (record.pieces.size() >= kPiecesKept) {
        releaseCopy(record.pieces.front().copy);
        record.pieces.erase(record.pieces.begin());
    }
    record.pieces.push_back(PieceCopy{piece.x, piece.y, piece.w, piece.h, copy});
    return &record.pieces.back().copy;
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
