/*
 * Answers a tap on a locked button with a shake, a sound and a short-lived hint plate. The button
 * moves in its parent's coordinates while the plate is added to the screen, so `home` and `where`
 * may belong to different spaces.
 */
#include "shell/locked_tap.h"

#include "fz/action.h"
#include "fz/label.h"
#include "fz/sprite.h"
#include "globals.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
// Lets a new tap stop the running shake without touching other actions on the button.
constexpr int kShakeTag = 0x10c4;
constexpr float kShake = 12;
constexpr float kHintSeconds = 1.6f;

// Side to side and back to `home`, where the button stands when still: a
// shake cut short by the next tap would otherwise leave it off its place.
void shake(fz::Node* button, const fz::Vec2& home) {
    button->stopActionByTag(kShakeTag);
    fz::Action* wobble = fz::Sequence::create(
        fz::MoveTo::create(0.05f, home + fz::Vec2(kShake, 0)), fz::MoveTo::create(0.1f, home - fz::Vec2(kShake, 0)),
        fz::MoveTo::create(0.1f, home + fz::Vec2(kShake, 0)), fz::MoveTo::create(0.05f, home));
    wobble->setTag(kShakeTag);
    button->runAction(wobble);
}

}  // namespace

void answerLockedTap(fz::Node* screen, fz::Node* button, const fz::Vec2& home, const std::string& hint,
                     const fz::Vec2& where) {
    shake(button, home);
    playEffectIfSound("audio/clickless.mp3");
    if (fz::Node* old = screen->getChildByName(LOCKED_HINT_NAME)) old->removeFromParentAndCleanup(true);
    fz::Sprite* plate = fz::Sprite::createWithSpriteFrameName("levelshint.png");
    plate->setName(LOCKED_HINT_NAME);
    plate->setPosition(where);
    fz::Label* line = fz::Label::createWithTTF(hint, kFont, 32);
    line->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(line);
    screen->addChild(plate);
    // The plate removes itself after 1.9 seconds, so the lookup by name finds one only if the last
    // tap was more recent.
    plate->runAction(fz::Sequence::create(fz::DelayTime::create(kHintSeconds), fz::FadeOut::create(0.3f),
                                          fz::RemoveSelf::create()));
}
