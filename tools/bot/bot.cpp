#include "bot.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "fz/application.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/layer.h"
#include "fz/log.h"
#include "fz/view.h"
#include "fz/random.h"
#include "globals.h"
#include "numbers/number.h"
#include "play/game_over.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"
#include "shell/run_state.h"
#include "shot_planner.h"
#include "written_point.h"

extern "C" void fizzlepop_start(void* nativeEnvironment);

namespace bot {

namespace {

// A pop-up slides in for about half a second before its buttons are where
// they will stay; a tap that missed is tried again after a while.
constexpr int kPopupSettleFrames = 45;
constexpr int kPopupRetryFrames = 60;
// Frames the finger rests between the press and the release of a shot.
constexpr int kReleaseFrames = 1;

fz::Scene* runningScene() { return fz::Director::getInstance()->getRunningScene(); }

bool resultShown() {
    fz::Scene* scene = runningScene();
    if (!scene) return false;
    for (fz::Node* child : scene->getChildren())
        if (dynamic_cast<GameOver*>(child)) return true;
    return false;
}

// A pop-up over the play scene: a grey layer beside the play layer.
fz::Node* popupOverPlay() {
    fz::Scene* scene = runningScene();
    if (!scene) return nullptr;
    for (fz::Node* child : scene->getChildren())
        if (child != playLayer && child->isVisible() && dynamic_cast<fz::LayerColor*>(child)) return child;
    return nullptr;
}

fz::Button* findCloseButton(fz::Node* node) {
    for (fz::Node* child : node->getChildren()) {
        if (auto* button = dynamic_cast<fz::Button*>(child))
            if (button->getName() == "close" && button->isEnabled()) return button;
        if (fz::Button* found = findCloseButton(child)) return found;
    }
    return nullptr;
}

class Session {
public:
    Session(fz::headless::Runtime& runtime, const PlayRequest& request)
        : runtime_(runtime), record_(request.record), afterFrame_(request.afterFrame) {}

    int frames() const { return frames_; }
    const std::string& script() const { return script_; }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            runtime_.step();
            ++frames_;
            if (afterFrame_) afterFrame_();
        }
    }

    void down(const fz::Vec2& p) { touch("down", p, &fz::headless::Runtime::touchDown); }
    void move(const fz::Vec2& p) { touch("move", p, &fz::headless::Runtime::touchMove); }
    void up(const fz::Vec2& p) { touch("up", p, &fz::headless::Runtime::touchUp); }

private:
    using TouchCall = void (fz::headless::Runtime::*)(const fz::Vec2&, int);

    // Delivered before the next frame runs, as the desktop delivers a script.
    void touch(const char* phase, const fz::Vec2& point, TouchCall call) {
        fz::Vec2 p = asWritten(point);
        if (record_) script_ += fz::stringFormat("%d %s %.2f %.2f\n", frames_ + 1, phase, p.x, p.y);
        (runtime_.*call)(p, 0);
    }

    fz::headless::Runtime& runtime_;
    bool record_;
    const std::function<void()>& afterFrame_;
    int frames_ = 0;
    std::string script_;
};

// The game takes an aim, and the bubble in the cannon sits where the
// planner traces from (a swap or the move up from the waiter has ended).
bool readyToAim(const PlayLayer* layer) {
    return layer && layer->acceptsAim() && layer->swapCount == 0 && layer->readyBubble->getNumberOfRunningActions() == 0;
}

fz::Vec2 worldOf(const fz::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

class Player {
public:
    Player(const PlayRequest& request, Session& session)
        : request_(request), session_(session), planner_(request.policy, request.seed, request.aimSpreadDegrees,
                                                          request.noSwapShare) {}

    void play(PlayReport& report) {
        while (session_.frames() < request_.frameLimit) {
            if (resultShown()) return;
            if (fz::Node* popup = popupOverPlay()) {
                handlePopup(popup);
            } else if (readyToAim(playLayer) && (!request_.holdFire || !request_.holdFire())) {
                if (request_.beforeShot) request_.beforeShot();
                shoot(report);
                continue;
            }
            session_.step();
        }
        report.gaveUp = true;
    }

private:
    void handlePopup(fz::Node* popup) {
        if (popup != seenPopup_) {
            seenPopup_ = popup;
            popupSince_ = session_.frames();
            return;
        }
        if (session_.frames() - popupSince_ < kPopupSettleFrames) return;
        fz::Button* close = findCloseButton(popup);
        fz::Vec2 at = close ? worldOf(close) : fz::Vec2(visibleSize.width / 2, visibleSize.height / 2);
        session_.down(at);
        session_.up(at);
        popupSince_ = session_.frames() + kPopupRetryFrames - kPopupSettleFrames;
    }

    void shoot(PlayReport& report) {
        PlayLayer* layer = playLayer;
        ShotPlan plan = planner_.plan(*layer);
        if (plan.swap) {
            fz::Vec2 cannon = worldOf(layer->cannon);
            session_.down(cannon);
            session_.up(cannon);
            ++report.swaps;
            session_.step();
            while (playLayer == layer && layer->swapCount != 0 && session_.frames() < request_.frameLimit)
                session_.step();
            if (!readyToAim(playLayer)) return;
            plan = planner_.plan(*layer, false);
        }
        if (request_.onShot) request_.onShot(plan);
        int shotsBefore = layer->shotCount;
        session_.down(plan.touch);
        session_.move(plan.touch);
        checkPrediction(*layer, plan, report);
        session_.step(kReleaseFrames);
        session_.up(plan.touch);
        session_.step();
        if (playLayer == layer && layer->shotCount < shotsBefore) ++report.shotsUsed;
    }

    static void checkPrediction(const PlayLayer& layer, const ShotPlan& plan, PlayReport& report) {
        bool aims = !layer.pathList.empty();
        if (aims != plan.aims || (aims && layer.pathList.back()->point != plan.landing)) {
            ++report.mispredictions;
        }
    }

    const PlayRequest& request_;
    Session& session_;
    ShotPlanner planner_;
    fz::Node* seenPopup_ = nullptr;
    int popupSince_ = 0;
};

// The screen the bot plays on, in pixels: the phone's shape.
constexpr int kPlayedWidth = 720;
constexpr int kPlayedHeight = 1280;

// A play finds no saves of an earlier one and only its own level file, and
// a display view as the runtime first made it (ending the director drops it).
void startAfresh(fz::headless::Runtime& runtime, const PlayRequest& request) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.writablePath(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    fz::FileUtils& files = fz::FileUtils::getInstance();
    std::string dir = runtime.writablePath() + "levelsout/";
    files.createDirectory(dir);
    files.writeStringToFile(DataManager::encodeData(request.levelText.c_str()),
                            fz::stringFormat("%s%d.b", dir.c_str(), request.level));
    files.purgeCachedEntries();
    launchOptions().playLevel = request.level - 1;
    fz::Director* director = fz::Director::getInstance();
    if (director->getDisplayView()) return;
    fz::DisplayView* view =
        fz::DisplayView::createWithRect("Fizzlepop", fz::Rect(0, 0, kPlayedWidth, kPlayedHeight));
    view->setDesignResolutionSize(720, 1280, fz::ResolutionPolicy::FIXED_WIDTH);
    director->setDisplayView(view);
}

// The play's layout follows the screen's shape, so a replay must know it.
std::string scriptHeader(const PlayRequest& request, const PlayReport& report) {
    return fz::stringFormat(
        "# fizzlepop-tool level play, policy %s\n# the bot saw: %s\nseed %u\nlevel %d\nframes %d\nsize %dx%d\n",
        policyName(request.policy), summaryLine(report).c_str(), request.seed, request.level, report.frames,
        kPlayedWidth, kPlayedHeight);
}

}  // namespace

bool parsePolicy(const std::string& name, Policy& out) {
    if (name == "best") out = Policy::BEST;
    else if (name == "human") out = Policy::HUMAN;
    else if (name == "random") out = Policy::RANDOM;
    else return false;
    return true;
}

const char* policyName(Policy policy) {
    switch (policy) {
        case Policy::BEST: return "best";
        case Policy::HUMAN: return "human";
        case Policy::RANDOM: return "random";
    }
    return "?";
}

// A recorded play lasts until the result screen has shown its stars, so
// that a replay of the script shows them too.
constexpr int kFramesAfterResult = 150;

namespace {

// Each play writes the save store (synced to disk) and its level file; in
// memory that costs nothing, which matters for thousands of plays.
std::string memoryDirectory() {
    char pattern[] = "/dev/shm/fizzlepop-bot-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
}

fz::headless::Runtime::Options runtimeOptions(const std::string& writablePath) {
    fz::headless::Runtime::Options options;
    options.writablePath = writablePath;  // empty: the runtime makes one of its own
    return options;
}

}  // namespace

Bot::Bot()
    : ownDirectory_(memoryDirectory()),
      runtime_(std::make_unique<fz::headless::Runtime>(runtimeOptions(ownDirectory_))) {}

Bot::~Bot() {
    runtime_.reset();
    std::error_code ignored;
    if (!ownDirectory_.empty()) std::filesystem::remove_all(ownDirectory_, ignored);
}

PlayReport Bot::play(const PlayRequest& request) {
    PlayReport report;
    fz::LogSink previousSink = fz::setLogSink([&report](const std::string& line) { report.log.push_back(line); });
    RunState::reset();
    startAfresh(*runtime_, request);
    {
        // The desktop program seeds right before the game's start call; no
        // scripted value may stand in for a draw.
        fz::Random::clearScript();
        fz::Random::seed(request.seed);
        fizzlepop_start(nullptr);
        std::unique_ptr<fz::Application> app(fz::Application::getInstance());
        app->applicationDidFinishLaunching();
        // Nothing is looked at: frames only advance the game.
        fz::Director::getInstance()->setDrawing(false);

        Session session(*runtime_, request);
        Player player(request, session);
        player.play(report);
        if (request.record && !report.gaveUp) session.step(kFramesAfterResult);
        report.result = lastLevelResult();
        report.frames = session.frames();
        if (request.record) report.script = scriptHeader(request, report) + session.script();
        fz::Director::getInstance()->end();
        runtime_->step();
    }
    RunState::reset();
    fz::setLogSink(previousSink);
    return report;
}

PlayReport playLevel(const PlayRequest& request) {
    Bot bot;
    return bot.play(request);
}

std::string summaryLine(const PlayReport& report) { return describeLevelResult(report.result); }

}  // namespace bot
