// Frame cost of the play scene on the software renderer, with a full
// 100-row board (99 rows of bubbles and the row the shot lands in), in the
// default 360 x 640 window and in a 720 x 1280 one:
//   - aiming: the touch moves every frame, so the dots and the cannon move;
//   - a burst: a shot bursts a chain that holds the board up and everything
//     else falls, frame after frame until the board is still again.
// Each reports the processor time of one frame ("per_frame"). A phone core is several
// times slower than a desktop one, so a frame here should stay within 2 ms.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "board/bubble.h"
#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/animation.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/platform.h"
#include "fz/random.h"
#include "fz/sdl_graphics.h"
#include "fz/texture.h"
#include "fz/warm_memory.h"
#include "globals.h"
#include "play/play_layer.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/level_first_scene.h"
#include "shell/level_second_scene.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kFilledRows = 99;
constexpr int kChainColumn = 5;
constexpr int kBurstFrames = 120;  // two seconds: the group pops and the rest falls off screen

// Level codes: the chain that holds the board (code 1) runs down one column
// and along the top row; no other bubble shares its colour or touches
// another of its own, so only the chain bursts and everything else drops.
std::string fullBoard() {
    std::string board;
    for (int row = 0; row < kFilledRows; ++row) {
        if (row > 0) board += "\\n";
        for (int col = 0; col < 11; ++col) {
            if (col > 0) board += ",";
            bool chain = row == 0 || col == kChainColumn;
            board += std::to_string(chain ? 1 : 2 + (row * 2 + col) % 6);
        }
    }
    return board;
}

// SDL, an offscreen window of the size asked for and the game's files, made
// once per window size; the play scene is opened anew for each benchmark.
class PlayWorld {
public:
    PlayWorld(int width, int height) : runtime_(options(width, height)) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);  // as the host: the window's own pixels
        setenv("SDL_RENDER_BATCHING", "1", 0);           // as the game, whose renderer is chosen unhinted
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            fz::sdl::warm_memory::install();  // as the host
            if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
            IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        }
        if (TTF_WasInit() == 0) TTF_Init();
        if (!graphics_.openWindow("bench", width, height)) std::abort();
        fz::Platform platform = fz::Platform::get();
        platform.graphics = &graphics_;
        platform.audio = nullptr;
        fz::Platform::install(platform);
        applyTextureKey(readTextureKeySetting());
        // What the screens before the play scene load.
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
    }
    ~PlayWorld() {
        fz::Director::getInstance()->end();
        // The next world's renderer makes every picture anew: nothing may keep
        // a texture of this one (the effects' animations, the preload done).
        fz::AnimationCache::getInstance().removeAll();
        hasPreLoadPlayScence = false;
        fz::AutoreleasePool::current().clear();
        fz::SpriteFrameCache::getInstance().removeAllSpriteFrames();
        fz::TextureCache::getInstance().removeAllTextures();
        fz::AutoreleasePool::current().clear();
        graphics_.shutdown();
    }

    // Opens level 3 (no tip covers the board) on the full board and waits
    // until it can be aimed at.
    PlayLayer* open() {
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
        current_game_level = 2;
        addBubbleNumber = false;
        showArrow = false;
        std::string dir = runtime_.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string text = "{\"s\":50,\"e\":\"" + fullBoard() + "\"}";
        fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()), dir + "3.b");
        fz::Random::script({0});  // colour shift 0: code 1 is the chain's colour
        fz::Director* director = fz::Director::getInstance();
        director->runWithScene(PlayLayer::createScene());
        runtime_.step(2, kStep);
        // A touch hurries the opening scroll down the long board.
        director->getEventDispatcher()->dispatchTouchBegan(0, fz::Vec2(360, 700));
        director->getEventDispatcher()->dispatchTouchEnded(0, fz::Vec2(360, 700));
        for (int frame = 0; frame < 60 * 60 && playLayer->state != GAME_AIMING; ++frame) runtime_.step(1, kStep);
        runtime_.advance(0.5f, kStep);
        return playLayer;
    }

    fz::sdl::SdlGraphics& graphics() { return graphics_; }

private:
    static fz::headless::Runtime::Options options(int width, int height) {
        fz::headless::Runtime::Options o;
        o.frameSize = fz::Size(float(width), float(height));
        return o;
    }

    fz::headless::Runtime runtime_;
    fz::sdl::SdlGraphics graphics_;
};

std::unique_ptr<PlayWorld> worldOf(benchmark::State& state) {
    return std::make_unique<PlayWorld>(int(state.range(0)), int(state.range(1)));
}

void reportFrames(benchmark::State& state, double frames) {
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlayAiming(benchmark::State& state) {
    std::unique_ptr<PlayWorld> world = worldOf(state);
    PlayLayer* layer = world->open();
    if (!layer || layer->state != GAME_AIMING) {
        state.SkipWithError(("the play scene did not open for aiming: state " + std::to_string(layer ? layer->state : -1)).c_str());
        return;
    }
    fz::Director* director = fz::Director::getInstance();
    fz::EventDispatcher* events = director->getEventDispatcher();
    const fz::Vec2 start(360, 700);
    events->dispatchTouchBegan(0, start);
    double frames = 0, areas = 0, area = 0;
    for (auto _ : state) {
        // Sweeps a few degrees either way, as a player feeling for the angle.
        float x = 360 + 200 * std::sin(float(frames) * 0.05f);
        events->dispatchTouchMoved(0, fz::Vec2(x, 700));
        director->markDirty();
        director->mainLoop(kStep);
        ++frames;
        for (const fz::Rect& damaged : director->getRenderer().damage()) {
            ++areas;
            area += damaged.size.width * damaged.size.height;
        }
    }
    reportFrames(state, frames);
    state.counters["quads"] = double(director->getRenderer().quadCount());
    // What a frame repaints: how many areas, and their share of the screen.
    state.counters["areas"] = areas / std::max(1.0, frames);
    fz::Size screen = director->getVisibleSize();
    state.counters["repainted"] = area / std::max(1.0, frames) / (screen.width * screen.height);
}

void BM_PlayBurstAndDrop(benchmark::State& state) {
    std::unique_ptr<PlayWorld> world = worldOf(state);
    fz::Director* director = fz::Director::getInstance();
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlayLayer* layer = world->open();
        if (!layer || layer->state != GAME_AIMING) {
            state.SkipWithError("the play scene did not open for aiming");
            return;
        }
        // The shot lands under the chain, as a flight would have left it.
        Bubble* shot = Bubble::create(BUBBLE_COLOR_2);
        RowCol* landing = RowCol::create(kFilledRows, kChainColumn);
        shot->setPosition(BubbleManager::getPostionByRowCol(landing));
        layer->bar->addChild(shot);
        layer->shootBubble = shot;
        layer->setCollidedRowCol(layer->board[kFilledRows - 1][kChainColumn]->getRowCol());
        layer->state = GAME_SHOOTING;
        state.ResumeTiming();
        layer->handleCollison();
        for (int i = 0; i < kBurstFrames; ++i) director->mainLoop(kStep);
        frames += kBurstFrames;
    }
    reportFrames(state, frames);
}

// The longest frame of the first second of a level open, the preload
// included (it comes a fifth of a second in); the preload is run once per
// program, so each iteration forgets it.
void BM_PlayOpeningLongestFrame(benchmark::State& state) {
    std::unique_ptr<PlayWorld> world = worldOf(state);
    fz::Director* director = fz::Director::getInstance();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fz::Director::getInstance()->end();
        fz::AnimationCache::getInstance().removeAll();
        fz::TextureCache::getInstance().removeAllTextures();
        fz::SpriteFrameCache::getInstance().removeAllSpriteFrames();
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        hasPreLoadPlayScence = false;
        current_game_level = 2;
        fz::Random::script({0});
        director->runWithScene(PlayLayer::createScene());
        state.ResumeTiming();
        for (int frame = 0; frame < 60; ++frame) {
            auto start = std::chrono::steady_clock::now();
            director->mainLoop(kStep);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["longest_frame_ms"] = longest;
}

// Every frame of the way into a level as a player goes, from a program
// that has drawn nothing yet: the title, the seasons, the levels and the
// shop (each opened within a frame, as a tap opens it) and the Play tap,
// then a second and a half of the level, at 60 frames a second (the time
// between frames passes untimed). Reports the longest frame of the whole route,
// the longest from the Play tap on, and how many frames took over 8 ms.
void BM_RouteTitleToPlay(benchmark::State& state) {
    std::unique_ptr<PlayWorld> world = worldOf(state);
    fz::Director* director = fz::Director::getInstance();
    // The program's first frame (fonts opened, the first pictures) is
    // reported apart: it is the start, not a step of the route.
    double longest = 0, longestInPlay = 0, over8 = 0, frames = 0, first = 0, longestAt = 0;
    auto timedFrame = [&](const std::function<void()>& before, double& worst) {
        auto start = std::chrono::steady_clock::now();
        if (before) before();
        director->mainLoop(kStep);
        auto end = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(end - start).count();
        // The rest of the frame's time passes as on screen, untimed: pictures
        // decoded ahead get the time they would get at 60 frames a second.
        state.PauseTiming();
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        state.ResumeTiming();
        if (frames++ == 0) {
            first = std::max(first, ms);
            return;
        }
        worst = std::max(worst, ms);
        if (ms > longest) longest = ms, longestAt = frames - 1;
        over8 += ms > 8.0 ? 1 : 0;
    };
    auto show = [&](fz::Scene* (*scene)(), int seconds) {
        double unused = 0;
        timedFrame([scene] { fz::Director::getInstance()->replaceScene(scene()); }, unused);
        for (int frame = 1; frame < 60 * seconds; ++frame) timedFrame(nullptr, unused);
    };
    for (auto _ : state) {
        state.PauseTiming();
        director->end();
        fz::AnimationCache::getInstance().removeAll();
        fz::SpriteFrameCache::getInstance().removeAllSpriteFrames();
        fz::TextureCache::getInstance().removeAllTextures();
        fz::AutoreleasePool::current().clear();
        DataManager::resetForTests();
        resetGlobalsToStart();
        current_game_level = 2;
        fz::Random::script({0});
        frames = 0;
        state.ResumeTiming();
        show(StartScene::createScene, 1);
        show(LevelFirstScene::createScene, 1);
        show(LevelSecondScene::createScene, 1);
        show(ShoppingScene::createScene, 2);
        fz::EventDispatcher* events = director->getEventDispatcher();
        const fz::Vec2 play(360, director->getVisibleSize().height / 2 - 400);
        timedFrame([&] { events->dispatchTouchBegan(0, play), events->dispatchTouchEnded(0, play); }, longestInPlay);
        for (int frame = 1; frame < 90; ++frame) timedFrame(nullptr, longestInPlay);
        if (!playLayer) state.SkipWithError("the Play tap opened no level");
    }
    state.counters["longest_frame_ms"] = longest;
    // Counted from the title's first frame (0): seasons open at 60, levels at
    // 120, the shop at 180, the Play tap at 300.
    state.counters["longest_frame_at"] = longestAt;
    state.counters["first_frame_ms"] = first;
    state.counters["longest_from_play_ms"] = longestInPlay;
    state.counters["frames_over_8ms"] = over8 / std::max(1.0, double(state.iterations()));
}

void windowSizes(benchmark::internal::Benchmark* bench) {
    bench->Args({360, 640})->Args({720, 1280})->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlayAiming)->Apply(windowSizes);
BENCHMARK(BM_PlayBurstAndDrop)->Apply(windowSizes)->Iterations(5);
BENCHMARK(BM_RouteTitleToPlay)->Apply(windowSizes)->Iterations(3);
BENCHMARK(BM_PlayOpeningLongestFrame)->Args({720, 1280})->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
