// A monkey plays the whole game in-process: pseudo-random taps, holds,
// drags, swipes, double taps, second fingers and trips to the background,
// aimed at random points, at the buttons each screen is known to have and at
// whatever is visible and not covered by a pop-up. Every run is bounded by
// frames and seeded, so a fault it finds replays exactly. Under the
// sanitizer build a use-after-free aborts the run; the live-object count
// catches leaks; the opening, shots and button-less pop-ups must end; the
// screen log proves the monkey got past the title.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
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
#include "globals.h"
#include "numbers/number.h"
#include "shell/run_state.h"
#include "play/game_over.h"
#include "play/play_layer.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"
#include "shell/level_first_scene.h"
#include "shell/level_second_scene.h"
#include "shell/start_scene.h"

extern "C" void fizzlepop_start(void* nativeEnvironment);

namespace {

constexpr float W = 720;
constexpr float H = 1280;

fz::Node* runningLayer() {
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

const fz::Vec2 kPauseSpot{674.5f, 1240};

GameOver* resultScreen() {
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (fz::Node* child : scene->getChildren())
        if (auto* result = dynamic_cast<GameOver*>(child)) return result;
    return nullptr;
}

// Spots of buttons the screens put at fixed places (design points, y up).
const std::vector<fz::Vec2> kButtonSpots = {
    {360, 690},                          // title Start, season card
    {90, 1230},                          // back (selection screens, shop)
    kPauseSpot,
    {360, 240},                          // shop Play
    {140, 940}, {290, 940},              // first level buttons of a page
    {240, 490}, {360, 490}, {480, 490},  // title switches
    {360, 840}, {360, 640}, {360, 440},  // pause menu: resume, restart, menu
    {240, 290}, {360, 290}, {480, 290},  // pause menu switches
    {360, 160},                          // cannon
};

// Touches, and the host sending the game to the background and back.
struct TouchEvent {
    enum Kind { DOWN, MOVE, UP, BACKGROUND, FOREGROUND } kind;
    fz::Vec2 point;
    int id;
};

// Gestures are queued as touch events per frame offset; the monkey delivers
// each frame's events before stepping that frame, as a host would.
class Monkey {
public:
    // `shotShare`: how often, in percent, the monkey shoots when it could.
    Monkey(fz::headless::Runtime& runtime, fz::Application& app, unsigned seed, int shotShare)
        : runtime_(runtime), app_(app), rng_(seed), shotShare_(shotShare) {}

    void stepFrame() {
        if (pending_.empty()) {
            planGesture();
            // A hand needs a moment between two gestures.
            at(pending_.size() + static_cast<std::size_t>(uniform(0, 20)));
        }
        if (!pending_.empty()) {
            for (const TouchEvent& e : pending_.front()) deliver(e);
            pending_.pop_front();
        }
        runtime_.step();
    }

    // A full-screen pop-up without a button on it: the player may only
    // tap it away.
    static bool coveredWithoutButtons() {
        const Spots spots = visibleSpots();
        return spots.covered && spots.buttons.empty();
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
            case TouchEvent::BACKGROUND: app_.applicationDidEnterBackground(); break;
            case TouchEvent::FOREGROUND: app_.applicationWillEnterForeground(); break;
        }
    }

    Frame& at(std::size_t offset) {
        while (pending_.size() <= offset) pending_.emplace_back();
        return pending_[offset];
    }

    fz::Vec2 pickFrom(const std::vector<fz::Vec2>& spots) {
        return jitter(spots[uniform(0, static_cast<int>(spots.size()) - 1)]);
    }

    fz::Vec2 target() {
        const int pick = uniform(0, 9);
        const Spots spots = visibleSpots();
        if (pick < 4) {
            const std::vector<fz::Vec2> named = spots.covered ? spots.buttons : screenSpots();
            if (!named.empty()) return pickFrom(named);
        }
        if (pick < 6 && !spots.all.empty())
            return pickFrom(pick < 5 && !spots.buttons.empty() ? spots.buttons : spots.all);
        if (pick < 8) return pickFrom(kButtonSpots);
        return fz::Vec2(uniformF(0, W), uniformF(0, H));
    }

    void planGesture() {
        if (inOpenPlay() && uniform(0, 99) < shotShare_) return playLayer->state == GAME_AIMING ? shoot() : wait(5, 20);
        switch (uniform(0, 9)) {
            case 0: case 1: case 2: tap(0, target(), 0); break;
            case 3: doubleTap(target()); break;
            case 4: case 5: holdAndDrag(target()); break;
            case 6: swipe(target()); break;
            case 7: uniform(0, 3) ? twoFingers() : strayTouches(); break;
            case 8: uniform(0, 9) ? idle() : pauseApp(); break;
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
    // Moves and lifts of fingers that never went down, as a host may send
    // after a touch began outside the window.
    void strayTouches() {
        const fz::Vec2 p = target();
        at(0).push_back({TouchEvent::MOVE, p, 3});
        at(1).push_back({TouchEvent::UP, p, 3});
    }
    // Holds above the cannon, wavers a little and lets go: a real shot.
    void shoot() {
        const fz::Vec2 from(uniformF(40, W - 40), uniformF(400, 1100));
        const int frames = uniform(2, 30);
        at(0).push_back({TouchEvent::DOWN, from, 0});
        for (int i = 1; i <= frames; ++i) at(i).push_back({TouchEvent::MOVE, jitter(from), 0});
        at(frames + 1).push_back({TouchEvent::UP, from, 0});
    }
    // The game leaves the screen for a moment, a finger possibly still down.
    void pauseApp() {
        const std::size_t away = static_cast<std::size_t>(uniform(2, 30));
        at(0).push_back({TouchEvent::BACKGROUND, {}, 0});
        at(away).push_back({TouchEvent::FOREGROUND, {}, 0});
    }
    void wait(int fewest, int most) { at(static_cast<std::size_t>(uniform(fewest, most))); }
    void idle() { wait(10, 150); }

    struct Spots {
        std::vector<fz::Vec2> all;
        std::vector<fz::Vec2> buttons;
        bool covered = false;  // a full-screen overlay lies over the screen
    };

    // The play scene runs with no pop-up over it.
    static bool inOpenPlay() { return playLayer && runningLayer() == playLayer && !visibleSpots().covered; }

    static fz::Vec2 centreOf(const fz::Node* node) {
        const fz::Size& size = node->getContentSize();
        return node->convertToWorldSpace(fz::Vec2(size.width / 2, size.height / 2));
    }
    static bool onScreen(fz::Vec2 p) { return p.x >= 0 && p.x <= W && p.y >= 0 && p.y <= H; }
    template <typename List>
    static void addCentres(const List& nodes, std::vector<fz::Vec2>& out) {
        for (const fz::Node* node : nodes)
            if (node && onScreen(centreOf(node))) out.push_back(centreOf(node));
    }

    // The buttons each screen is known to have.
    static std::vector<fz::Vec2> screenSpots() {
        std::vector<fz::Vec2> spots;
        fz::Node* layer = runningLayer();
        if (GameOver* result = resultScreen()) {
            addCentres(std::vector<fz::Node*>{result->replayButton, result->menuButton}, spots);
        } else if (auto* title = dynamic_cast<StartScene*>(layer)) {
            addCentres(std::vector<fz::Node*>{title->startButton}, spots);
        } else if (auto* seasons = dynamic_cast<LevelFirstScene*>(layer)) {
            addCentres(seasons->seasonButtons, spots);
            addCentres(std::vector<fz::Node*>{seasons->backButton}, spots);
        } else if (auto* levels = dynamic_cast<LevelSecondScene*>(layer)) {
            // The open levels; the locked ones are among the visible spots.
            for (std::size_t i = 0; i < levels->levelButtons.size(); ++i)
                if (LEVELS_PER_SEASON * game_first_level + static_cast<int>(i) <= levels->bestLevel)
                    addCentres(std::vector<fz::Node*>{levels->levelButtons[i]}, spots);
            addCentres(std::vector<fz::Node*>{levels->backButton}, spots);
        } else if (auto* shop = dynamic_cast<ShoppingScene*>(layer)) {
            addCentres(std::vector<fz::Node*>{shop->playSprite, shop->getSprite1, shop->getSprite2, shop->getSprite3,
                                              shop->backSprite},
                       spots);
        } else if (layer && layer == playLayer) {
            addCentres(std::vector<fz::Node*>{playLayer->cannon, playLayer->waiter}, spots);
            addCentres(playLayer->propList, spots);
            spots.push_back(kPauseSpot);
        } else if (dynamic_cast<EditLayer*>(layer)) {
            spots.insert(spots.end(), {{360, 30.5f}, {200, 30.5f}, {520, 30.5f}, {60, 30.5f}, {400, 91.5f},
                                       {660, 91.5f}});
        }
        return spots;
    }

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
        if (dynamic_cast<fz::LayerColor*>(node) && size.width >= W && size.height >= H) {
            spots = Spots();
            spots.covered = true;
        }
        const bool button = dynamic_cast<fz::Button*>(node) != nullptr;
        const bool buttonSized = size.width >= 30 && size.height >= 30 && size.width <= 400 && size.height <= 400;
        if ((button || buttonSized) && onScreen(centreOf(node))) {
            spots.all.push_back(centreOf(node));
            if (button) spots.buttons.push_back(centreOf(node));
        }
        for (fz::Node* child : node->getChildren()) collectSpots(child, spots);
    }

    fz::headless::Runtime& runtime_;
    fz::Application& app_;
    std::mt19937 rng_;
    int shotShare_;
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
    if (resultScreen()) return "GameOver";
    fz::Node* layer = runningLayer();
    return layer ? typeName(layer) : "";
}

struct MonkeyRun {
    std::string name;
    unsigned seed;
    int frames;
    int coins;            // < 0: the store's own starting coins
    int bestLevel;        // the furthest level open, as progress left it
    int shotShare;        // percent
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
    // The longest stretch of frames in the opening or in one shot.
    int longestPassingState = 0;
    int framesInState = 0;
    int trackedState = -1;
    int framesCovered = 0;
    int longestCovered = 0;
    std::string lastScreen;
};

// The opening scroll and a shot (flight, bursts, falls) each take a few
// seconds at most.
constexpr int kLongestPassingFrames = 600;
// A pop-up without buttons goes at a tap or by itself; the monkey taps
// several times a second.
constexpr int kLongestButtonlessOverlayFrames = 1200;

// Counts the frames the running play scene stays in the opening or in one
// shot; both end on their own, whatever the player does.
void trackPassingStates(Outcome& outcome) {
    const bool inPlay = playLayer && runningLayer() == playLayer;
    const int state = inPlay ? playLayer->state : -1;
    const bool passing = state == GAME_OPENING || state == GAME_SHOOTING;
    outcome.framesInState = passing && state == outcome.trackedState ? outcome.framesInState + 1 : 0;
    outcome.trackedState = state;
    if (outcome.framesInState > outcome.longestPassingState) outcome.longestPassingState = outcome.framesInState;
}

// Looked at every tenth frame: walking the scene is the costly part of a run.
void trackButtonlessOverlay(Outcome& outcome, int frame) {
    if (frame % 10 != 0) return;
    outcome.framesCovered = Monkey::coveredWithoutButtons() ? outcome.framesCovered + 10 : 0;
    if (outcome.framesCovered > outcome.longestCovered) outcome.longestCovered = outcome.framesCovered;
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
    RunState::reset();
    fz::Random::seed(run.seed);
    outcome.liveBefore = fz::Ref::liveObjectCount();
    {
        fz::headless::Runtime runtime;
        launchOptions() = run.launch;
        if (run.coins >= 0) DataManager::getInstance()->setMyCoins(run.coins);
        DataManager::getInstance()->setBestLevel(run.bestLevel);
        fizzlepop_start(nullptr);
        std::unique_ptr<fz::Application> app(fz::Application::getInstance());
        EXPECT_TRUE(app->applicationDidFinishLaunching());

        Monkey monkey(runtime, *app, run.seed, run.shotShare);
        for (int frame = 0; frame < run.frames; ++frame) {
            monkey.stepFrame();
            recordScreen(outcome, frame);
            trackPassingStates(outcome);
            trackButtonlessOverlay(outcome, frame);
        }
        fz::Director::getInstance()->end();
        runtime.step();
    }
    RunState::reset();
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

TEST_P(MonkeyTest, SurvivesWithoutLeaksOrStuckStates) {
    const MonkeyRun& run = GetParam();
    Outcome outcome = play(run);
    const std::string& screens = outcome.timeline;
    EXPECT_GE(outcome.screens.size(), run.minScreens) << "screens reached: " << screens;
    EXPECT_EQ(outcome.liveAfter, outcome.liveBefore) << "objects leaked or freed twice; screens: " << screens;
    EXPECT_LE(outcome.longestPassingState, kLongestPassingFrames) << "the opening or a shot never ended; " << screens;
    EXPECT_LE(outcome.longestCovered, kLongestButtonlessOverlayFrames)
        << "a pop-up without buttons stayed; " << screens;
}

// Runs from the title with more and more progress; two rich enough to buy
// every booster and prop; two that start in a level and mostly shoot, so
// levels end and the result screen gets its taps; two from the editor.
// MONKEY_SEEDS=N adds N more seeded runs (from MONKEY_SEED_BASE, default
// 1000) of every kind, for a longer soak by hand.
std::vector<MonkeyRun> monkeyRuns() {
    std::vector<MonkeyRun> runs = {
        {"fresh_save", 1, 10000, -1, 0, 40, {}, 4},
        {"everything_open", 2, 10000, -1, EDITOR_LAST_LEVEL, 50, {}, 4},
        {"rich", 3, 10000, 50000, 19, 50, {}, 4},
        {"rich_keen_shooter", 4, 10000, 50000, 19, 80, {}, 4},
        {"level_1", 5, 10000, 50000, 19, 90, levelLaunch(0), 3},
        {"level_5", 6, 10000, -1, 19, 90, levelLaunch(4), 3},
        {"editor", 7, 8000, -1, 0, 50, editorLaunch(), 2},
        {"editor_keen_shooter", 1114, 12000, -1, 14, 68, editorLaunch(), 2},
    };
    for (int i = 0; i < 6; ++i)
        runs.push_back({"progress_" + std::to_string(i), 100u + i, 10000, -1, 3 + 3 * i, 30 + 10 * i, {}, 4});
    const char* extra = std::getenv("MONKEY_SEEDS");
    const char* base = std::getenv("MONKEY_SEED_BASE");
    const int count = extra ? std::atoi(extra) : 0;
    for (int i = 0; i < count; ++i) {
        const LaunchOptions launch = i % 5 == 3 ? levelLaunch(i % 20) : i % 5 == 4 ? editorLaunch() : LaunchOptions();
        runs.push_back({"seed_" + std::to_string(i), (base ? std::atoi(base) : 1000u) + i, 12000, i % 2 ? 50000 : -1,
                        i % 20, 20 + (i * 7) % 75, launch, 1});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(monkeyRuns()),
                         [](const ::testing::TestParamInfo<MonkeyRun>& info) { return info.param.name; });

}  // namespace
