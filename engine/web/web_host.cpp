#include "fz/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "fz/application.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/platform.h"
#include "fz/view.h"
#include "fz/web_audio.h"
#include "fz/web_graphics.h"

namespace fz::web {

namespace {

using fz::sdl::ScriptedTouch;

// A stalled page (a hidden tab, a debugger) must not jump the game ahead,
// and a slow device must not fall ever further behind: whole steps beyond
// these are dropped.
constexpr double kLongestGap = 0.25;  // seconds
constexpr int kMostStepsPerFrame = 4;

// Tells the page how a frame went (the loading screen, the benchmark).
EM_JS(void, fzFrameDone, (double milliseconds, int steps, int drew), {
    if (Module.fzFrameDone) Module.fzFrameDone(milliseconds, steps, drew);
});

bool readScript(const std::string& path, std::vector<ScriptedTouch>& script) {
    std::ifstream file(path);
    if (!file) {
        fz::log("web: input script \"%s\": cannot read it", path.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (fz::sdl::parseInputScript(text.str(), script, error)) return true;
    fz::log("web: input script \"%s\": %s", path.c_str(), error.c_str());
    return false;
}

class Host {
public:
    Host(const WebHostOptions& options, std::vector<ScriptedTouch> script, std::function<void()> atEnd)
        : options_(options), script_(std::move(script)), atEnd_(std::move(atEnd)) {}

    bool start(const std::function<void()>& startCall) {
        if (!graphics_.open()) return false;
        warnOfOtherShape();
        installPlatform();
        FileUtils& files = FileUtils::getInstance();
        files.setResourceRoot(kResourceRoot);
        files.setWritablePath(kSaveFolder);
        if (!launch(startCall)) return false;
        emscripten_request_animation_frame_loop(&Host::onAnimationFrame, this);
        return true;
    }

    void touch(int phase, float x, float y) {
        if (scripted()) return;  // a replay takes no other touches
        DisplayView* view = Director::getInstance()->getDisplayView();
        if (!view) return;
        Vec2 location = view->screenToDesign(Vec2(x, y));
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        switch (phase) {
            case 0: events->dispatchTouchBegan(0, location); break;
            case 1: events->dispatchTouchMoved(0, location); break;
            case 2: events->dispatchTouchEnded(0, location); break;
            default: events->dispatchTouchCancelled(0, location); break;
        }
        Director::getInstance()->markDirty();
    }

    // Escape stands for a phone's back key, as on the desktop.
    void back() {
        if (scripted()) return;
        Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(KeyCode::BACK);
        Director::getInstance()->markDirty();
    }

    void resize() {
        if (!graphics_.fitCanvas()) return;
        DisplayView* view = Director::getInstance()->getDisplayView();
        Platform::get().frameSize = graphics_.cssSize();
        if (view) view->setFrameSize(graphics_.cssSize());
        Director::getInstance()->markDirty();
    }

    // Hidden or left, the game saves as a phone's app does in the background.
    void visibility(bool hidden) {
        if (hidden == background_ || scripted()) return;
        background_ = hidden;
        Application* application = Application::getInstance();
        if (!application) return;
        if (hidden) {
            application->applicationDidEnterBackground();
        } else {
            application->applicationWillEnterForeground();
            Director::getInstance()->markDirty();
            lastTime_ = 0.0;  // the time away is not played
        }
    }

private:
    bool scripted() const { return options_.host.isScripted(); }

    // A script played in a window of another shape lays the play out
    // otherwise, so its touches land elsewhere; the page cannot resize itself.
    void warnOfOtherShape() const {
        const fz::sdl::HostOptions& host = options_.host;
        Size page = graphics_.cssSize();
        if (host.width <= 0 || host.height <= 0 || page.width <= 0 || page.height <= 0) return;
        if (std::fabs(page.width / page.height - static_cast<float>(host.width) / static_cast<float>(host.height)) < 0.01f)
            return;
        fz::log("web: the script was played in a %dx%d window; this page is %.0fx%.0f, so its touches may land elsewhere",
                host.width, host.height, static_cast<double>(page.width), static_cast<double>(page.height));
    }

    void installPlatform() {
        Platform platform;
        platform.graphics = &graphics_;
        platform.audio = &audio_;
        platform.frameSize = graphics_.cssSize();
        platform.writablePath = kSaveFolder;
        // The canvas fills the page: the game gets what the page has.
        platform.openWindow = [this](const std::string&, const Size&) { return graphics_.cssSize(); };
        Platform::install(platform);
    }

    bool launch(const std::function<void()>& startCall) {
        startCall();
        Application* application = Application::getInstance();
        if (!application) {
            fz::log("web: the start call made no application object");
            return false;
        }
        application->initContextAttributes();
        if (!application->applicationDidFinishLaunching() || !Director::getInstance()->getDisplayView()) {
            fz::log("web: the application did not finish launching");
            return false;
        }
        return true;
    }

    static EM_BOOL onAnimationFrame(double now, void* self) { return static_cast<Host*>(self)->frame(now) ? EM_TRUE : EM_FALSE; }

    // Whole steps of game time for the time since the last frame, so that
    // a 90 or 120 Hz screen plays at the speed of a 60 Hz one.
    int stepsDue(double now) {
        if (scripted()) return options_.stepsPerFrame;
        const double step = Director::getInstance()->getAnimationInterval();
        double gap = lastTime_ > 0.0 ? std::min((now - lastTime_) / 1000.0, kLongestGap) : step;
        lastTime_ = now;
        owed_ += gap;
        // A hair of tolerance: frame times of a 60 Hz screen scatter around 1/60 s.
        int steps = std::min(static_cast<int>(std::floor(owed_ / step + 0.05)), kMostStepsPerFrame);
        owed_ = std::max(owed_ - steps * step, steps == kMostStepsPerFrame ? 0.0 : -0.5 * step);
        return steps;
    }

    bool frame(double now) {
        if (background_) return true;
        double began = emscripten_get_now();
        Director* director = Director::getInstance();
        int steps = stepsDue(now);
        const auto step = static_cast<float>(director->getAnimationInterval());
        std::size_t presented = graphics_.framesPresented();
        bool going = true;
        for (int i = 0; i < steps && going; ++i) {
            ++framesRun_;
            deliverScript();
            bool last = options_.host.frames > 0 && framesRun_ >= options_.host.frames;
            // Only the frame's last step draws: the screen shows one picture a frame.
            director->setDrawing(i + 1 == steps || last);
            director->mainLoop(step);
            if (last) going = finish();
        }
        director->setDrawing(true);
        fzFrameDone(emscripten_get_now() - began, steps, graphics_.framesPresented() != presented ? 1 : 0);
        return going;
    }

    void deliverScript() {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        while (nextScripted_ < script_.size() && script_[nextScripted_].frame <= framesRun_) {
            const ScriptedTouch& touch = script_[nextScripted_++];
            switch (touch.phase) {
                case ScriptedTouch::Phase::DOWN: events->dispatchTouchBegan(0, touch.location); break;
                case ScriptedTouch::Phase::MOVE: events->dispatchTouchMoved(0, touch.location); break;
                case ScriptedTouch::Phase::UP: events->dispatchTouchEnded(0, touch.location); break;
                case ScriptedTouch::Phase::BACK: events->dispatchKeyReleased(KeyCode::BACK); break;
            }
            Director::getInstance()->markDirty();
        }
    }

    // The end of a scripted run: its report, then what the game writes on
    // going to the background, as the desktop does on quitting.
    bool finish() {
        if (atEnd_) atEnd_();
        if (Application* application = Application::getInstance()) application->applicationDidEnterBackground();
        return false;
    }

    WebHostOptions options_;
    std::vector<ScriptedTouch> script_;
    std::function<void()> atEnd_;
    std::size_t nextScripted_ = 0;
    int framesRun_ = 0;
    double lastTime_ = 0.0;
    double owed_ = 0.0;
    bool background_ = false;
    WebGraphics graphics_;
    WebAudio audio_;
};

// The one run of the page; it lives until the page closes.
std::unique_ptr<Host>& theHost() {
    static std::unique_ptr<Host> host;
    return host;
}

}  // namespace

bool startWebHost(const WebHostOptions& options, const std::function<void()>& startCall,
                  const std::function<void()>& atEnd) {
    std::vector<ScriptedTouch> script;
    if (!options.host.inputPath.empty() && !readScript(options.host.inputPath, script)) return false;
    theHost() = std::make_unique<Host>(options, std::move(script), atEnd);
    return theHost()->start(startCall);
}

}  // namespace fz::web

// Called by the page's script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void fz_web_touch(int phase, float x, float y) {
    if (auto& host = fz::web::theHost()) host->touch(phase, x, y);
}

EMSCRIPTEN_KEEPALIVE void fz_web_back() {
    if (auto& host = fz::web::theHost()) host->back();
}

EMSCRIPTEN_KEEPALIVE void fz_web_resize() {
    if (auto& host = fz::web::theHost()) host->resize();
}

EMSCRIPTEN_KEEPALIVE void fz_web_visibility(int hidden) {
    if (auto& host = fz::web::theHost()) host->visibility(hidden != 0);
}

}
