#include "fz/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "fz/animation.h"
#include "fz/application.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/file_utils.h"
#include "fz/frame_clock.h"
#include "fz/log.h"
#include "fz/platform.h"
#include "fz/ref.h"
#include "fz/sdl_audio.h"
#include "fz/sdl_graphics.h"
#include "fz/texture.h"
#include "fz/view.h"
#include "fz/warm_memory.h"

namespace fz::sdl {

namespace {

constexpr int kBackgroundWaitMs = 250;

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string takeSdlString(char* text) {
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

bool readScript(const std::string& path, std::vector<ScriptedTouch>& script) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "fizzlepop: --input %s: cannot read it\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (parseInputScript(text.str(), script, error)) return true;
    std::fprintf(stderr, "fizzlepop: --input %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// The backends outlive every run: textures released late (by caches torn
// down at exit) must still find a backend to hand them back to.
SdlGraphics& sharedGraphics() {
    static SdlGraphics graphics;
    return graphics;
}

SdlAudio& sharedAudio() {
    static SdlAudio audio;
    return audio;
}

bool isWindowless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Without a display SDL falls back to a driver that shows nothing; a run
// that nobody asked to be windowless would then play unseen for ever.
bool checkDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!isWindowless(driver) || (asked && *asked)) return true;
    std::fputs("fizzlepop: cannot open a display (no X11 or Wayland display found); run under a virtual X server "
               "(xvfb-run), or set SDL_VIDEODRIVER=offscreen to run without a window\n",
               stderr);
    return false;
}

bool rendererExists(const std::string& name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return true;
    }
    return false;
}

bool checkRenderer(const std::string& renderer) {
    if (renderer.empty() || renderer == "auto" || rendererExists(renderer)) return true;
    std::string names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0) names += std::string(names.empty() ? "" : ", ") + info.name;
    }
    std::fprintf(stderr, "fizzlepop: --renderer %s: no such renderer (there are: auto, %s)\n", renderer.c_str(),
                 names.c_str());
    return false;
}

// SDL and its image and font libraries, started and stopped together.
class SdlLibraries {
public:
    // kExitOk, or the exit code of what failed.
    int start(const std::string& renderer) {
        warm_memory::install();
        if (!renderer.empty() && renderer != "auto")
            SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, renderer.c_str(), SDL_HINT_OVERRIDE);
        // The software renderer would otherwise send every frame through a CPU
        // OpenGL implementation, doubling its cost; the environment may override.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Touches arrive as finger events; mouse presses are turned into
        // touches by the host itself.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // A phone's back key goes to the game, which goes back one screen.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0 &&
            SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            fz::log("sdl: cannot start: %s", SDL_GetError());
            return kExitFailure;
        }
        sdl_ = true;
        if (!checkRenderer(renderer)) return kExitUsage;
        if (!checkDisplay()) return kExitFailure;
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        if (TTF_Init() != 0) {
            fz::log("sdl: cannot start the font library: %s", TTF_GetError());
            return kExitFailure;
        }
        ttf_ = true;
        return kExitOk;
    }
    ~SdlLibraries() {
        if (ttf_) TTF_Quit();
        if (!sdl_) return;
        IMG_Quit();
        SDL_Quit();
    }

private:
    bool sdl_ = false;
    bool ttf_ = false;
};

class Host {
public:
    Host(const HostOptions& options, std::vector<ScriptedTouch> script)
        : options_(options), script_(std::move(script)), graphics_(sharedGraphics()), audio_(sharedAudio()) {}

    int run(const std::function<void()>& startCall, const std::function<void()>& atEnd) {
        SdlLibraries libraries;
        if (int failed = libraries.start(options_.renderer)) return failed;
        paced_ = !options_.fast && options_.screenshotPath.empty() && !isWindowless(SDL_GetCurrentVideoDriver());
        installPlatform();
        setUpFiles();
        if (!lockDataFolder()) return kExitFailure;
        audio_.open();
        int result = launch(startCall) ? loop() : kExitFailure;
        if (atEnd) atEnd();
        if (!writeRecording() && result == kExitOk) result = kExitFailure;
        if (!writeFrameTimes() && result == kExitOk) result = kExitFailure;
        tearDown();
        return result;
    }

private:
    void installPlatform() {
        Platform platform;
        platform.graphics = &graphics_;
        platform.audio = &audio_;
        platform.frameSize = Size(options_.width > 0 ? options_.width : 360, options_.height > 0 ? options_.height : 640);
        platform.writablePath = writablePath();
        platform.openWindow = [this](const std::string& title, const Size& requested) {
            return openWindow(title, requested);
        };
        platform.quit = [this] { quit_ = true; };
        Platform::install(platform);
    }

    std::string writablePath() const {
        if (!options_.dataDir.empty()) return withSlash(options_.dataDir);
        std::string pref = takeSdlString(SDL_GetPrefPath("Fizzlepop", "fizzlepop"));
        if (pref.empty()) fz::log("sdl: no per-user data folder (%s); saving beside the program", SDL_GetError());
        return withSlash(pref.empty() ? "./" : pref);
    }

    void setUpFiles() {
        FileUtils& files = FileUtils::getInstance();
        std::string base = takeSdlString(SDL_GetBasePath());
        files.setResourceRoot(base.empty() ? "./" : base);
        if (!options_.resDir.empty()) files.setSearchPathAlias("res", withSlash(options_.resDir));
        files.setWritablePath(Platform::get().writablePath);
    }

    // Two games on one data folder would each write their whole progress
    // over the other's.
    bool lockDataFolder() {
        std::string problem;
        if (FileUtils::getInstance().lockWritableDirectory(problem)) return true;
        std::fprintf(stderr, "fizzlepop: %s; only one game can use it at a time\n", problem.c_str());
        return false;
    }

    Size openWindow(const std::string& title, const Size& requested) {
        int width = options_.width > 0 ? options_.width : static_cast<int>(requested.width);
        int height = options_.height > 0 ? options_.height : static_cast<int>(requested.height);
        if (!graphics_.window() && !graphics_.openWindow(title, width, height)) return Size(width, height);
        openedWidth_ = width;
        openedHeight_ = height;
        Size frame = graphics_.windowSize();
        Platform::get().frameSize = frame;
        return frame;
    }

    bool launch(const std::function<void()>& startCall) {
        startCall();
        Application* application = Application::getInstance();
        if (!application) {
            fz::log("sdl: the start call made no application object");
            return false;
        }
        application->initContextAttributes();
        if (!application->applicationDidFinishLaunching()) {
            fz::log("sdl: the application did not finish launching");
            return false;
        }
        if (!graphics_.window() || !Director::getInstance()->getDisplayView()) {
            fz::log("sdl: the application opened no display view");
            return false;
        }
        return true;
    }

    int loop() {
        Director* director = Director::getInstance();
        FrameClock clock(director->getAnimationInterval());
        clock.restart(nowSeconds());
        while (pollEvents()) {
            if (!director->isAnimating() && !options_.isScripted()) {
                waitInBackground();
                clock.restart(nowSeconds());
                continue;
            }
            int steps = paced_ ? clock.takeDueSteps(nowSeconds()) : 1;
            if (steps == 0) {
                sleepUntil(clock.nextDue());
                continue;
            }
            double started = nowSeconds();
            bool ended = runSteps(steps);
            noteFrameTime(started);
            if (ended) return screenshotResult();
            // Asleep before the window system is asked again: it is then
            // asked once a frame, just before the frame its input goes into.
            if (paced_) sleepUntil(clock.nextDue());
        }
        return kExitOk;
    }

    // Runs `steps` steps of the game and draws once, after the last; a
    // script's frames count steps, so a replay does the same at any pace.
    // True when the run's last frame has been run.
    bool runSteps(int steps) {
        Director* director = Director::getInstance();
        const auto step = static_cast<float>(director->getAnimationInterval());
        for (int i = 0; i < steps; ++i) {
            int frame = framesRun_ + 1;
            deliverScript(frame);
            bool last = options_.frames > 0 && frame >= options_.frames;
            if (last && !options_.screenshotPath.empty()) {
                graphics_.requestScreenshot(options_.screenshotPath);
                director->markDirty();  // the last frame is drawn even if nothing changed
            }
            director->setDrawing(last || i + 1 == steps);
            director->mainLoop(step);
            audio_.pauseWhileSilent();
            framesRun_ = frame;
            if (last) return true;
        }
        director->setDrawing(true);
        return false;
    }

    void noteFrameTime(double started) {
        if (!options_.frameTimesPath.empty()) frameTimes_.emplace_back(framesRun_, 1000.0 * (nowSeconds() - started), started);
    }

    bool writeFrameTimes() const {
        if (options_.frameTimesPath.empty()) return true;
        std::ofstream out(options_.frameTimesPath, std::ios::trunc);
        char line[48];
        for (const auto& [frame, ms, at] : frameTimes_) {
            std::snprintf(line, sizeof line, "%d %.3f %.6f\n", frame, ms, at);
            out << line;
        }
        out.close();
        if (out) return true;
        std::fprintf(stderr, "fizzlepop: --frame-times %s: cannot write it\n", options_.frameTimesPath.c_str());
        return false;
    }

    int screenshotResult() const {
        if (options_.screenshotPath.empty() || graphics_.screenshotSaved()) return kExitOk;
        if (graphics_.isScreenshotPending()) fz::log("sdl: the last frame was not drawn; no screenshot taken");
        return kExitFailure;
    }

    // SDL_Delay sleeps whole milliseconds only, which makes 61 frames a second
    // of 60; the standard library's sleep is precise to a fraction of one.
    static void sleepUntil(double when) {
        double remaining = when - nowSeconds();
        if (remaining > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
    }

    // The game is stopped in the background, but a window uncovered meanwhile
    // must not go on showing what covered it: it is drawn again, whole.
    void waitInBackground() {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kBackgroundWaitMs)) handleEvent(event);
        audio_.pauseWhileSilent();
        if (!exposedInBackground_) return;
        exposedInBackground_ = false;
        Director::getInstance()->drawScene();
        AutoreleasePool::current().clear();
    }

    // False once the program should end. The window system is asked once a
    // frame: each SDL_PollEvent would ask it again.
    bool pollEvents() {
        SDL_PumpEvents();
        SDL_Event event;
        while (!quit_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
        return !quit_;
    }

    void handleEvent(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
            case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
            case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    mouseButton(event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
                    windowTouch(ScriptedTouch::Phase::MOVE, event.motion.x, event.motion.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(event.type, event.tfinger); break;
            case SDL_KEYUP:
                // Escape stands for the phone's back key, which SDL names AC_BACK.
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                    dispatch(ScriptedTouch::Phase::BACK, lastTouch_);
                break;
            default: break;
        }
    }

    void handleWindowEvent(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                graphics_.repaintAll();
                resize(window.data1, window.data2);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                repaintWhole();
                if (!Director::getInstance()->isAnimating()) exposedInBackground_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: enterForeground(); break;
            default: break;
        }
    }

    void resize(int width, int height) {
        DisplayView* view = Director::getInstance()->getDisplayView();
        if (!view || width <= 0 || height <= 0) return;
        Size frame(static_cast<float>(width), static_cast<float>(height));
        Platform::get().frameSize = frame;
        view->setFrameSize(frame);
        Director::getInstance()->markDirty();
    }

    // Scripted runs ignore focus: a window manager taking focus away must not
    // freeze a run that should give the same picture every time.
    void enterBackground() {
        if (background_ || options_.isScripted()) return;
        background_ = true;
        cancelTouch();
        Application::getInstance()->applicationDidEnterBackground();
    }

    void enterForeground() {
        if (!background_) return;
        background_ = false;
        Application::getInstance()->applicationWillEnterForeground();
        repaintWhole();  // without a window manager nothing says what was drawn over it meanwhile
    }

    void repaintWhole() {
        graphics_.repaintAll();
        Director::getInstance()->markDirty();
    }

    void mouseButton(bool down, int x, int y) {
        if (!down && !mouseDown_) return;
        if (down) cancelTouch();  // its release went to another window
        mouseDown_ = down;
        windowTouch(down ? ScriptedTouch::Phase::DOWN : ScriptedTouch::Phase::UP, static_cast<float>(x),
                    static_cast<float>(y));
    }

    // A touch still held when the window loses it ends as cancelled, so no
    // button stays pressed.
    void cancelTouch() {
        if (!mouseDown_ && !fingerDown_) return;
        mouseDown_ = fingerDown_ = false;
        Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(0, lastTouch_);
        Director::getInstance()->markDirty();
    }

    // Only the first finger down is followed: the game knows single touches.
    void finger(Uint32 type, const SDL_TouchFingerEvent& event) {
        if (type == SDL_FINGERDOWN && fingerDown_) return;
        if (type != SDL_FINGERDOWN && (!fingerDown_ || event.fingerId != finger_)) return;
        fingerDown_ = type != SDL_FINGERUP;
        finger_ = event.fingerId;
        Size window = graphics_.windowSize();
        auto phase = type == SDL_FINGERDOWN ? ScriptedTouch::Phase::DOWN
                     : type == SDL_FINGERUP ? ScriptedTouch::Phase::UP
                                            : ScriptedTouch::Phase::MOVE;
        windowTouch(phase, event.x * window.width, event.y * window.height);
    }

    void windowTouch(ScriptedTouch::Phase phase, float x, float y) {
        DisplayView* view = Director::getInstance()->getDisplayView();
        if (view) dispatch(phase, view->screenToDesign(Vec2(x, y)));
    }

    void deliverScript(int frame) {
        while (nextScripted_ < script_.size() && script_[nextScripted_].frame <= frame) {
            const ScriptedTouch& touch = script_[nextScripted_++];
            dispatch(touch.phase, touch.location);
        }
    }

    // A recorded touch is delivered at the point its script line gives back,
    // so the replay sees the very same numbers.
    static float asWritten(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        return std::strtof(text, nullptr);
    }

    void dispatch(ScriptedTouch::Phase phase, const Vec2& where) {
        Vec2 location = where;
        if (!options_.recordPath.empty()) {
            location = Vec2(asWritten(where.x), asWritten(where.y));
            ScriptedTouch touch;
            touch.frame = framesRun_ + 1;
            touch.phase = phase;
            touch.location = location;
            recorded_.push_back(touch);
        }
        lastTouch_ = location;
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        switch (phase) {
            case ScriptedTouch::Phase::DOWN: events->dispatchTouchBegan(0, location); break;
            case ScriptedTouch::Phase::MOVE: events->dispatchTouchMoved(0, location); break;
            case ScriptedTouch::Phase::UP: events->dispatchTouchEnded(0, location); break;
            case ScriptedTouch::Phase::BACK: events->dispatchKeyReleased(KeyCode::BACK); break;
        }
        Director::getInstance()->markDirty();
    }

    bool writeRecording() const {
        if (options_.recordPath.empty()) return true;
        ScriptHeader header;
        header.hasSeed = true;
        header.seed = options_.seed;
        header.level = options_.level;
        header.frames = framesRun_;
        header.width = openedWidth_;
        header.height = openedHeight_;
        std::ofstream out(options_.recordPath, std::ios::binary | std::ios::trunc);
        out << formatInputScript(header, recorded_);
        out.close();
        if (out) return true;
        std::fprintf(stderr, "fizzlepop: --record %s: cannot write it\n", options_.recordPath.c_str());
        return false;
    }

    void tearDown() {
        // Quitting (the window closed, SIGTERM, which SDL turns into a quit)
        // passes through the background first, as on a phone, so whatever
        // screen is showing the game writes what changed.
        if (Application* application = Application::getInstance()) application->applicationDidEnterBackground();
        // Ending the director destroys the running scenes, whose destructors save.
        Director::getInstance()->end();
        delete Application::getInstance();
        AnimationCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
        SpriteFrameCache::getInstance().removeAllSpriteFrames();
        AutoreleasePool::current().clear();
        audio_.close();
        graphics_.shutdown();
    }

    HostOptions options_;
    std::vector<ScriptedTouch> script_;
    std::size_t nextScripted_ = 0;
    int framesRun_ = 0;
    std::vector<ScriptedTouch> recorded_;
    std::vector<std::tuple<int, double, double>> frameTimes_;  // frame number, milliseconds
    SdlGraphics& graphics_;
    SdlAudio& audio_;
    bool quit_ = false;
    bool paced_ = true;
    int openedWidth_ = 0, openedHeight_ = 0;
    bool background_ = false;
    bool exposedInBackground_ = false;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    Vec2 lastTouch_;
};

}  // namespace

SdlGraphics& hostGraphics() { return sharedGraphics(); }

int runHost(const HostOptions& options, const std::function<void()>& startCall,
            const std::function<void()>& atEnd) {
    std::string error;
    if (!checkHostPaths(options, error)) {
        std::fprintf(stderr, "fizzlepop: %s\n", error.c_str());
        return kExitUsage;
    }
    std::vector<ScriptedTouch> script;
    if (!options.inputPath.empty() && !readScript(options.inputPath, script)) return kExitUsage;
    Host host(options, std::move(script));
    return host.run(startCall, atEnd);
}

}  // namespace fz::sdl
