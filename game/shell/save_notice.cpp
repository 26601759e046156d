/*
 * Shows a strip at the top of the screen when the save store reports a problem.
 * installSaveProblemNotice registers showOnceASceneRuns as the listener; that tries
 * showSaveProblemNotice, and while no scene is running it tries again through the scheduler. The
 * strip belongs to the scene it was added to and removes itself after 4.5 seconds.
 */
#include "shell/save_notice.h"

#include "fz/action.h"
#include "fz/director.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/scheduler.h"
#include "save/data_manager.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
constexpr float kFontSize = 30.0f;
constexpr float kMargin = 20.0f;
constexpr float kShownSeconds = 4.0f;
constexpr float kFadeSeconds = 0.5f;
// Above the pop-ups, which sit on the scene too.
constexpr int kNoticeOrder = 10000;
const char* const kRetryKey = "save-problem-notice";

// A problem found while the first scene is still pending shows on it.
void showOnceASceneRuns(const std::string& problem) {
    if (showSaveProblemNotice(problem)) return;
    // Only its address counts: together with kRetryKey it names the scheduled entry.
    static int target;
    fz::Director::getInstance()->getScheduler()->schedule(
        [problem](float) {
            fz::Director::getInstance()->getScheduler()->unschedule(kRetryKey, &target);
            showOnceASceneRuns(problem);
        },
        &target, 0.0f, 0, 0.0f, false, kRetryKey);
}

}  // namespace

void installSaveProblemNotice() { DataManager::getInstance()->setSaveProblemListener(showOnceASceneRuns); }

fz::Node* showSaveProblemNotice(const std::string& problem) {
    fz::Director* director = fz::Director::getInstance();
    fz::Scene* scene = director->getRunningScene();
    if (!scene) return nullptr;
    const fz::Size visible = director->getVisibleSize();
    const fz::Vec2 origin = director->getVisibleOrigin();
    // The 0 leaves the height open, so a long message wraps and the strip is sized from the
    // result: on a 720 wide screen the lines are up to 640 wide, and text 80 high gives a strip of
    // 120.
    fz::Label* text = fz::Label::createWithTTF("Progress could not be saved: " + problem, kFont, kFontSize,
                                               fz::Size(visible.width - 4 * kMargin, 0),
                                               fz::TextHAlignment::CENTER, fz::TextVAlignment::TOP);
    const float height = text->getContentSize().height + 2 * kMargin;
    // The grey of the game's shades, a little denser so the words stand out.
    fz::LayerColor* strip = fz::LayerColor::create(fz::Color4B(100, 100, 100, 220), visible.width, height);
    // Without this the fade would act on the strip alone and leave the words at full strength.
    strip->setCascadeOpacityEnabled(true);
    strip->setPosition(origin.x, origin.y + visible.height - height - kMargin);
    text->setPosition(visible.width / 2, height / 2);
    strip->addChild(text);
    scene->addChild(strip, kNoticeOrder);
    strip->runAction(fz::Sequence::create(fz::DelayTime::create(kShownSeconds), fz::FadeOut::create(kFadeSeconds),
                                          fz::RemoveSelf::create()));
    return strip;
}
