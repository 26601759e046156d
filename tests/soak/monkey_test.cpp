// A monkey plays the whole game in-process: pseudo-random taps, holds,
// drags, swipes and double taps, aimed at random points, at fixed button
// spots and at whatever is visible on screen. Every run is bounded by frames
// and seeded, so a fault it finds replays exactly. Under the sanitizer build
// a use-after-free aborts the run; the live-object count catches leaks; the
// scene log proves the monkey got past the title.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "editor/edit_layer.h"
#include "fz/application.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/headless.h"
#include "fz/layer.h"
#include "fz/random.h"
#include "fz/ref.h"
#include "fz/texture.h"
#include "globals.h"
#include "numbers/number.h"
#include "play/game_over.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"
#include "shell/level_second_scene.h"

extern "C" void fizzlepop_start(void* nativeEnvironment);

namespace {

constexpr float W = 720;
constexpr float H = 1280;

// Spots of buttons the screens put at fixed places (design points, y up).
const std::vector<fz::Vec2> kButtonSpots = {
    {360, 690},              // title Start, season card
    {90, 1230},              // back (selection screens, shop)
    {674.5f, 1240},          // play scene pause
    {360, 240},              // shop Play
    {140, 940}, {290, 940},  // first level buttons of a page
    {440, 765}, {590, 590},
    {240, 490}, {360, 490}, {480, 490},  // title switches
    {200, 430}, {360, 430}, {520, 430},  // result and pause menu rows
    {360, 160},              // cannon
    {100, 60}, {200, 60}, {300, 60},  // prop buttons
};

struct TouchEvent {
    enum Kind { DOWN, MOVE, UP } kind;
    fz::Vec2 point;
    int id;
};

// Gestures are queued as touch events per frame offset; the monkey delivers
// each frame's events before stepping that frame, as a host would.
class Monkey {
public:
    Monkey(fz::headless::Runtime& runtime, unsigned seed) : runtime_(runtime), rng_(seed) {}

    void stepFrame() {
        if (pending_.empty()) planGesture();
        if (!pending_.empty()) {
            for (const TouchEvent& e : pending_.front()) deliver(e);
            pending_.pop_front();
        }
        runtime_.step();
    }

private:
    using Frame = std::vector<TouchEvent>;

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniformF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    fz::Vec2 jitter(fz::Vec2 p) { return fz::Vec2(p.x + uniformF(-8, 8), p.y + uniformF(-8, 8)); }

    void deliver(const TouchEvent& e) {
        switch (e.kind) {
            case TouchEvent::DOWN: runtime_.touchDown(e.point, e.id); break;
            case TouchEvent::MOVE: runtime_.touchMove(e.point, e.id); break;
            case TouchEvent::UP: runtime_.touchUp(e.point, e.id); break;
        }
    }

    Frame& at(std::size_t offset) {
        while (pending_.size() <= offset) pending_.emplace_back();
        return pending_[offset];
    }

    fz::Vec2 target() {
        int pick = uniform(0, 9);
        if (pick < 4) {
            Spots spots = visibleSpots();
            const std::vector<fz::Vec2>& from = !spots.buttons.empty() && pick < 2 ? spots.buttons : spots.all;
            if (!from.empty()) return jitter(from[uniform(0, static_cast<int>(from.size()) - 1)]);
        }
        if (pick < 7) return jitter(kButtonSpots[uniform(0, static_cast<int>(kButtonSpots.size()) - 1)]);
        return fz::Vec2(uniformF(0, W), uniformF(0, H));
    }

    void planGesture() {
        switch (uniform(0, 9)) {
            case 0: case 1: case 2: tap(0, target(), 0); break;
            case 3: doubleTap(target()); break;
            case 4: case 5: holdAndDrag(target()); break;
            case 6: swipe(target()); break;
            case 7: twoFingers(); break;
            default: idle(); break;
        }
    }

    void tap(std::size_t offset, fz::Vec2 p, int id) {
        at(offset).push_back({TouchEvent::DOWN, p, id});
        at(offset + uniform(0, 2)).push_back({TouchEvent::UP, p, id});
    }
    void doubleTap(fz::Vec2 p) {
        tap(0, p, 0);
        tap(static_cast<std::size_t>(uniform(3, 6)), p, 0);
    }
    void holdAndDrag(fz::Vec2 from) {
        const int frames = uniform(5, 90);
        const fz::Vec2 to(uniformF(0, W), uniformF(0, H));
        at(0).push_back({TouchEvent::DOWN, from, 0});
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / frames;
            at(i).push_back({TouchEvent::MOVE, from + (to - from) * t, 0});
        }
        at(frames + 1).push_back({TouchEvent::UP, to, 0});
    }
    void swipe(fz::Vec2 from) {
        const float dx = uniform(0, 1) ? uniformF(150, 500) : -uniformF(150, 500);
        const int frames = uniform(2, 6);
        at(0).push_back({TouchEvent::DOWN, from, 0});
        for (int i = 1; i <= frames; ++i) at(i).push_back({TouchEvent::MOVE, from + fz::Vec2(dx * i / frames, 0), 0});
        at(frames).push_back({TouchEvent::UP, from + fz::Vec2(dx, 0), 0});
    }
    // A second finger lands while the first still holds.
    void twoFingers() {
        const fz::Vec2 first = target();
        const fz::Vec2 second = target();
        at(0).push_back({TouchEvent::DOWN, first, 0});
        at(2).push_back({TouchEvent::DOWN, second, 1});
        at(4).push_back({TouchEvent::UP, uniform(0, 1) ? first : second, uniform(0, 1)});
        at(6).push_back({TouchEvent::UP, first, 0});
        at(6).push_back({TouchEvent::UP, second, 1});
    }
    void idle() { at(static_cast<std::size_t>(uniform(10, 150))); }

    struct Spots {
        std::vector<fz::Vec2> all;
        std::vector<fz::Vec2> buttons;
    };

    // Centres of the visible, button-sized nodes of the running scene that
    // no full-screen overlay covers.
    static Spots visibleSpots() {
        Spots spots;
        if (fz::Scene* scene = fz::Director::getInstance()->getRunningScene()) collectSpots(scene, spots);
        return spots;
    }
    static void collectSpots(fz::Node* node, Spots& spots) {
        if (!node->isVisible()) return;
        const fz::Size& size = node->getContentSize();
        if (dynamic_cast<fz::LayerColor*>(node) && size.width >= W && size.height >= H) spots = Spots();
        if (size.width >= 30 && size.height >= 30 && size.width <= 400 && size.height <= 400) {
            fz::Vec2 centre = node->convertToWorldSpace(fz::Vec2(size.width / 2, size.height / 2));
            if (centre.x >= 0 && centre.x <= W && centre.y >= 0 && centre.y <= H) {
                spots.all.push_back(centre);
                if (dynamic_cast<fz::Button*>(node)) spots.buttons.push_back(centre);
            }
        }
        for (fz::Node* child : node->getChildren()) collectSpots(child, spots);
    }

    fz::headless::Runtime& runtime_;
    std::mt19937 rng_;
    std::deque<Frame> pending_;
};

std::string typeName(const fz::Node* node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 ? name.get() : typeid(*node).name();
}

// What the running scene shows: its first child's type, plus the result
// screen when it lies over the play scene.
std::string currentScreen() {
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return "";
    for (fz::Node* child : scene->getChildren())
        if (dynamic_cast<GameOver*>(child)) return "GameOver";
    return typeName(scene->getChildren().front());
}

// The shared globals as a fresh program starts with them.
void resetGameGlobals() {
    playLayer = nullptr;
    isSound = true;
    isMusic = true;
    visibleSize = fz::Size();
    current_game_level = 0;
    game_first_level = 0;
    game_second_level = 0;
    addBubbleNumber = false;
    showArrow = false;
    doubleCoins = false;
    hasPreLoad = false;
    hasPreLoadPlayScence = false;
    launchOptions() = LaunchOptions();
}

struct MonkeyRun {
    const char* name;
    unsigned seed;
    int frames;
    int coins;            // < 0: the store's own starting coins
    LaunchOptions launch;
    std::size_t minScreens;  // distinct screens the monkey has to reach
};

std::ostream& operator<<(std::ostream& out, const MonkeyRun& run) { return out << run.name; }

struct Outcome {
    std::set<std::string> screens;
    // "frame:screen" at every change of screen, to replay a failure by eye.
    std::string timeline;
    long liveBefore = 0;
    long liveAfter = 0;
    // Frames the play scene spent shooting without coming back to aiming.
    int longestShot = 0;
    std::string lastScreen;
};

// The play scene must leave a shot behind within this many frames: a bubble
// flies, bursts and drops in well under two seconds.
constexpr int kLongestShotFrames = 600;

void trackShot(int& framesShooting, int& longest) {
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    const bool shooting = playLayer && scene && !scene->getChildren().empty() &&
                          scene->getChildren().front() == playLayer && playLayer->state == GAME_SHOOTING;
    framesShooting = shooting ? framesShooting + 1 : 0;
    if (framesShooting > longest) longest = framesShooting;
}

void recordScreen(Outcome& outcome, int frame) {
    const std::string screen = currentScreen();
    if (screen.empty()) return;
    if (outcome.screens.insert(screen).second || outcome.lastScreen != screen)
        outcome.timeline += std::to_string(frame) + ":" + screen + " ";
    outcome.lastScreen = screen;
}

Outcome play(const MonkeyRun& run) {
    Outcome outcome;
    resetGameGlobals();
    DataManager::resetForTests();
    fz::Random::seed(run.seed);
    outcome.liveBefore = fz::Ref::liveObjectCount();
    {
        fz::headless::Runtime runtime;
        launchOptions() = run.launch;
        if (run.coins >= 0) DataManager::getInstance()->setMyCoins(run.coins);
        fizzlepop_start(nullptr);
        std::unique_ptr<fz::Application> app(fz::Application::getInstance());
        EXPECT_TRUE(app->applicationDidFinishLaunching());

        Monkey monkey(runtime, run.seed);
        int framesShooting = 0;
        for (int frame = 0; frame < run.frames; ++frame) {
            monkey.stepFrame();
            recordScreen(outcome, frame);
            trackShot(framesShooting, outcome.longestShot);
            if (!fz::Director::getInstance()->getRunningScene()) break;
        }
        {fz::Scene* sc = fz::Director::getInstance()->getRunningScene();
        if (auto* l2 = dynamic_cast<LevelSecondScene*>(sc->getChildren().front()))
            printf("DEBUG page=%d moving=%d ts=%f,%f strip=%f season=%d best=%d\n", l2->page, l2->isMoving, l2->touchStart.x, l2->touchStart.y, l2->pageStrip->getPositionX(), game_first_level, DataManager::getInstance()->getBestLevel());}
        if (playLayer) printf("DEBUG play state=%d shots=%d/%d children=%zu candy=%d/%d\n", playLayer->state, playLayer->shotCount, playLayer->shotTotal, playLayer->getChildrenCount(), playLayer->candyCount, playLayer->candyTotal);
        fz::Director::getInstance()->end();
        runtime.step();
    }
    DataManager::resetForTests();
    Number::destroyInstance();
    resetGameGlobals();
    outcome.liveAfter = fz::Ref::liveObjectCount();
    return outcome;
}

LaunchOptions editorLaunch() {
    LaunchOptions options;
    options.editor = true;
    return options;
}

LaunchOptions levelLaunch(int level) {
    LaunchOptions options;
    options.playLevel = level;
    return options;
}

class MonkeyTest : public ::testing::TestWithParam<MonkeyRun> {};

TEST_P(MonkeyTest, SurvivesWithoutLeaksOrStuckShots) {
    const MonkeyRun& run = GetParam();
    Outcome outcome = play(run);
    const std::string& screens = outcome.timeline;
    EXPECT_GE(outcome.screens.size(), run.minScreens) << "screens reached: " << screens;
    EXPECT_EQ(outcome.liveAfter, outcome.liveBefore) << "objects leaked or freed twice; screens: " << screens;
    EXPECT_LE(outcome.longestShot, kLongestShotFrames) << "a shot never settled";
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, MonkeyTest,
    ::testing::Values(MonkeyRun{"title_1", 1, 4000, -1, {}, 4}, MonkeyRun{"title_2", 2, 4000, -1, {}, 4},
                      MonkeyRun{"title_3", 3, 4000, -1, {}, 4}, MonkeyRun{"title_4", 4, 4000, -1, {}, 4},
                      MonkeyRun{"rich", 5, 5000, 50000, {}, 4}, MonkeyRun{"rich_2", 6, 5000, 50000, {}, 4},
                      MonkeyRun{"level", 7, 4000, 50000, levelLaunch(0), 2},
                      MonkeyRun{"editor", 8, 3000, -1, editorLaunch(), 2}),
    [](const ::testing::TestParamInfo<MonkeyRun>& info) { return std::string(info.param.name); });

}  // namespace
