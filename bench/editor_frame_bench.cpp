// Frame cost of the level editor's worst case on the software renderer: a
// 100-row board of 1,100 bubbles over 1,100 cell markers, about a quarter of
// it in view, in the default 360 x 640 window. A frame must stay well inside
// a quarter of a 60 Hz frame (4.2 ms); a frame where nothing changed must
// cost next to nothing.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fz/director.h"
#include "fz/layer.h"
#include "fz/platform.h"
#include "fz/renderer.h"
#include "fz/sdl_graphics.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "fz/view.h"

namespace {

constexpr int kRows = 100;
constexpr int kColumns = 11;
constexpr int kBubbleSize = 61;
constexpr int kColours = 7;
constexpr float kRowHeight = 52.83f;  // rows of a honeycomb of 61-point cells
constexpr float kStep = 1.0f / 60.0f;

// A round bubble picture with a soft rim, or a ring for a cell marker.
std::vector<unsigned char> circlePng(SDL_Color colour, bool ring) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kBubbleSize, kBubbleSize, 32, SDL_PIXELFORMAT_ABGR8888);
    const float radius = kBubbleSize / 2.0f;
    for (int y = 0; y < kBubbleSize; ++y) {
        auto row = reinterpret_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kBubbleSize; ++x) {
            float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            float alpha = ring ? (std::fabs(d - radius + 3) < 2 ? 1.0f : 0.0f) : std::clamp(radius - d, 0.0f, 1.0f);
            Uint8* p = row + 4 * x;
            float shade = 1.0f - 0.4f * d / radius;
            p[0] = Uint8(colour.r * shade), p[1] = Uint8(colour.g * shade), p[2] = Uint8(colour.b * shade);
            p[3] = Uint8(255 * alpha);
        }
    }
    std::vector<unsigned char> bytes(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(size_t(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

fz::Texture2D* makeTexture(fz::sdl::SdlGraphics& graphics, SDL_Color colour, bool ring) {
    fz::BackendTexture backend;
    if (!graphics.createTexture(circlePng(colour, ring), backend)) std::abort();
    fz::Texture2D* texture = fz::Texture2D::create(backend, ring ? "marker" : "bubble");
    texture->retain();  // kept for the whole run
    return texture;
}

fz::Vec2 cellCentre(int row, int column) {
    float x = kBubbleSize / 2.0f + kBubbleSize * column + (row % 2 ? kBubbleSize / 2.0f : 0.0f);
    return fz::Vec2(x, -kBubbleSize / 2.0f - kRowHeight * row);
}

// The window, the platform and the editor-like scene, made once.
struct BenchWorld {
    fz::sdl::SdlGraphics graphics;

    BenchWorld() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
        IMG_Init(IMG_INIT_PNG);
        if (!graphics.openWindow("bench", 360, 640)) std::abort();
        installPlatform();
        fz::Director* director = fz::Director::getInstance();
        fz::DisplayView* view = fz::DisplayView::createWithRect("bench", fz::Rect(0, 0, 360, 640));
        director->setDisplayView(view);
        view->setDesignResolutionSize(720, 1280, fz::ResolutionPolicy::FIXED_WIDTH);
        director->runWithScene(makeScene());
        director->mainLoop(kStep);  // the scene takes over on its first frame
    }

    void installPlatform() {
        fz::Platform platform;
        platform.graphics = &graphics;
        platform.frameSize = fz::Size(360, 640);
        platform.openWindow = [this](const std::string&, const fz::Size&) { return graphics.windowSize(); };
        fz::Platform::install(platform);
    }

    fz::Scene* makeScene() {
        fz::Texture2D* marker = makeTexture(graphics, SDL_Color{255, 255, 255, 255}, true);
        std::vector<fz::Texture2D*> bubbles;
        const SDL_Color colours[kColours] = {{230, 60, 60, 255},  {60, 200, 80, 255},  {70, 110, 240, 255},
                                             {240, 210, 60, 255}, {190, 80, 220, 255}, {250, 150, 40, 255},
                                             {60, 210, 220, 255}};
        for (const SDL_Color& c : colours) bubbles.push_back(makeTexture(graphics, c, false));

        fz::Scene* scene = fz::Scene::create();
        scene->addChild(fz::LayerColor::create(fz::Color4B(20, 30, 50, 255)));
        // The board hangs from the top of the screen; 24 of its 100 rows show.
        fz::Node* bar = fz::Node::create();
        bar->setPosition(9, 1280);
        scene->addChild(bar);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) addSprite(bar, marker, cellCentre(r, c), 0);
        // Neighbouring bubbles differ in colour, so batches are short: the worst case.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) addSprite(bar, bubbles[(r * 3 + c) % kColours], cellCentre(r, c), 1);
        return scene;
    }

    static void addSprite(fz::Node* parent, fz::Texture2D* texture, const fz::Vec2& at, int z) {
        fz::Sprite* sprite = fz::Sprite::createWithTexture(texture);
        sprite->setPosition(at);
        parent->addChild(sprite, z);
    }
};

BenchWorld& world() {
    static BenchWorld* instance = new BenchWorld();  // lives until the process ends
    return *instance;
}

void reportRenderer(benchmark::State& state) {
    const fz::Renderer& renderer = fz::Director::getInstance()->getRenderer();
    state.counters["quads"] = double(renderer.quadCount());
    state.counters["culled"] = double(renderer.culledCount());
    state.counters["batches"] = double(renderer.batches().size());
}

void BM_EditorWorstCaseFrame(benchmark::State& state) {
    world();
    fz::Director* director = fz::Director::getInstance();
    for (auto _ : state) {
        world().graphics.repaintAll();  // the whole window, as when the board scrolls
        director->markDirty();
        director->mainLoop(kStep);
    }
    reportRenderer(state);
}
BENCHMARK(BM_EditorWorstCaseFrame)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
    world();
    fz::Director* director = fz::Director::getInstance();
    director->markDirty();
    director->mainLoop(kStep);
    std::size_t drawnBefore = director->framesDrawn();
    for (auto _ : state) director->mainLoop(kStep);
    if (director->framesDrawn() != drawnBefore) state.SkipWithError("an unchanged frame was drawn again");
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
