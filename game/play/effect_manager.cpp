#include "play/effect_manager.h"

#include "fz/action.h"
#include "fz/label.h"
#include "fz/log.h"

#include "globals.h"
#include "numbers/number.h"
#include "play/play_layer.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
constexpr float kRiseTime = 0.8f;

// Both texts live in the board node so they scroll with the board.
void riseAndVanish(fz::Node* text, const fz::Vec2& position, fz::ActionInterval* rise) {
    text->setPosition(position);
    playLayer->bar->addChild(text);
    text->runAction(fz::Sequence::create(rise, fz::RemoveSelf::create()));
}

}  // namespace

void EffectManager::showScoreEffect(fz::Vec2 position, int points) {
    fz::Node* number = Number::getInstance()->convert("score_number", points, GRAVITY_CENTER);
    riseAndVanish(number, position, fz::EaseSineInOut::create(fz::MoveBy::create(kRiseTime, fz::Vec2(0, 20))));
}

void EffectManager::showComboEffect(fz::Vec2 position) {
    fz::Label* banner =
        fz::Label::createWithTTF(fz::stringFormat("COMBO x %d\n", playLayer->comboCount), kFont, 40);
    riseAndVanish(banner, position, fz::MoveBy::create(kRiseTime, fz::Vec2(0, 60)));
}
