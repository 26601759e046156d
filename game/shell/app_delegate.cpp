#include "shell/app_delegate.h"

#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/view.h"
#include "save/data_manager.h"
#include "shell/save_notice.h"
#include "shell/start_route.h"
#include "shell/texture_key.h"

namespace {

constexpr float DESIGN_WIDTH = 720.0f;
constexpr float DESIGN_HEIGHT = 1280.0f;

}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    fz::Director* director = fz::Director::getInstance();
    if (!director->getDisplayView()) {
        director->setDisplayView(fz::DisplayView::createWithRect("Fizzlepop", fz::Rect(0, 0, 360, 640), 1.0f));
    }
    director->getDisplayView()->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT,
                                                        fz::ResolutionPolicy::FIXED_WIDTH);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    // Before the first texture loads: packed pictures need the key.
    applyTextureKey(readTextureKeySetting());
    fz::FileUtils::getInstance().addSearchPath("res");
    installSaveProblemNotice();
    runRequestedStartScene();
    return true;
}

// A game in the background may be ended without any destructor running:
// whatever changed is written now.
void AppDelegate::applicationDidEnterBackground() {
    DataManager::getInstance()->saveData();
    fz::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() { fz::Director::getInstance()->startAnimation(); }

void AppDelegate::initContextAttributes() { fz::DisplayView::setContextAttributes({8, 8, 8, 8, 24, 8}); }
