/*
 * Builds a complete engine around process-wide singletons and drives it by hand. The constructor
 * installs the platform, then sets up file lookup, then gives the director a view; stepping and
 * touches go straight to the director. The destructor undoes this, ending the director before the
 * caches are emptied and the platform is replaced. Since the singletons are shared, two instances
 * must not overlap.
 */
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "fz/animation.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/log.h"
#include "fz/random.h"
#include "fz/ref.h"
#include "fz/texture.h"
#include "fz/view.h"

#ifndef FZ_DEFAULT_RESOURCE_ROOT
#define FZ_DEFAULT_RESOURCE_ROOT "."
#endif

namespace fz::headless {

namespace {

std::string makeTemporaryDirectory() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/fizzlepop-run-XXXXXX";
    if (!mkdtemp(pattern)) {
        log("cannot create a temporary writable directory");
        return "";
    }
    return std::string(pattern) + "/";
}

void resetFileUtils() {
    FileUtils& files = FileUtils::getInstance();
    files.setSearchPaths({});
    files.setSearchPathAlias("res", "");
    files.setWritablePath("");
    files.setResourceRoot("./");
    files.purgeCachedEntries();
}

void resetTextureKey() {
    for (int part = 0; part < 4; ++part) TextureCache::getInstance().setDecryptKeyPart(part, 0);
}

}  // namespace

std::string Runtime::defaultResourceRoot() { return FZ_DEFAULT_RESOURCE_ROOT; }

Runtime::Runtime() : Runtime(Options()) {}

Runtime::Runtime(const Options& options) {
    writablePath_ = options.writablePath;
    if (writablePath_.empty()) {
        writablePath_ = makeTemporaryDirectory();
        // Only a directory made here is owned and later deleted; a path from the caller is left
        // alone.
        ownsWritablePath_ = !writablePath_.empty();
    }

    Platform platform;
    // The platform gets pointers to members, and the quit callback captures this, so the object
    // must stay in place until the destructor installs an empty platform.
    platform.graphics = &graphics_;
    platform.audio = &audio_;
    platform.frameSize = options.frameSize;
    platform.writablePath = writablePath_;
    platform.quit = [this] { ++quitRequests_; };
    Platform::install(platform);

    FileUtils& files = FileUtils::getInstance();
    resetFileUtils();
    files.setResourceRoot(options.resourceRoot.empty() ? defaultResourceRoot() : options.resourceRoot);
    if (options.addResSearchPath) files.addSearchPath("res");
    files.setWritablePath(writablePath_);
    // Keeps the path in the form FileUtils reports, so both agree on it.
    writablePath_ = files.getWritablePath();

    DisplayView* view = DisplayView::createWithRect(
        "Fizzlepop", Rect(0, 0, options.frameSize.width, options.frameSize.height));
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setDisplayView(view);
}

Runtime::~Runtime() {
    Director::getInstance()->end();
    AutoreleasePool::current().clear();
    AnimationCache::getInstance().removeAll();
    SpriteFrameCache::getInstance().removeAllSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    // Clears the pool again for objects that emptying the caches may have put there.
    AutoreleasePool::current().clear();
    resetTextureKey();
    resetFileUtils();
    Random::clearScript();
    Platform::install(Platform());
    if (ownsWritablePath_) {
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(writablePath_, ignored);
    }
}

void Runtime::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
}

void Runtime::advance(float seconds, float dt) {
    // A zero dt would divide by zero below.
    if (dt <= 0.0f || seconds <= 0.0f) return;
    // The small allowance keeps 1.0 s at 1/60 s from becoming 61 frames.
    int frames = static_cast<int>(std::ceil(static_cast<double>(seconds) / dt - 1e-4));
    step(frames, dt);
}

void Runtime::touchDown(const Vec2& p, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, p); }

void Runtime::touchMove(const Vec2& p, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, p); }

void Runtime::touchUp(const Vec2& p, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, p); }

// Both events arrive with no frame between them, so nothing that needs a frame step happens while
// the finger is down.
void Runtime::tap(const Vec2& p, int id) {
    touchDown(p, id);
    touchUp(p, id);
}

void Runtime::pressBack() { Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(KeyCode::BACK); }

}  // namespace fz::headless
