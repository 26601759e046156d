#include "play/effect_manager.h"

#include "fz/action.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/ref_list.h"

#include "globals.h"
#include "numbers/number.h"
#include "play/play_layer.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
// Marks a board child as a floating score; its tag holds the amount.
const char* const kScoreTextName = "scoreText";
const char* const kComboTextName = "comboText";
constexpr float kRiseTime = 0.8f;
constexpr float kScoreRise = 20.0f;
// Score texts closer than this would read as one string of digits.
constexpr float kClearance = 15.0f;

// Both texts live in the board node so they scroll with the board.
void riseAndVanish(fz::Node* text, const fz::Vec2& position, fz::ActionInterval* rise) {
    text->setPosition(position);
    playLayer->bar->addChild(text);
    text->runAction(fz::Sequence::create(rise, fz::RemoveSelf::create()));
}

fz::Node* makeScoreText(int points, const fz::Vec2& position) {
    fz::Node* number = Number::getInstance()->convert("score_number", points, GRAVITY_CENTER);
    number->setName(kScoreTextName);
    number->setTag(points);
    number->setPosition(position);
    return number;
}

// The room a score text needs from now to its end: its box, stretched by
// its rise and by the clearance. Two texts whose rooms do not meet never
// touch, whichever started first.
fz::Rect roomOf(const fz::Rect& box) {
    return fz::Rect(box.origin.x - kClearance, box.origin.y - kClearance - kScoreRise,
                    box.size.width + 2 * kClearance, box.size.height + 2 * (kClearance + kScoreRise));
}

// Texts that have finished rising have left the board.
void forgetFinishedScores(fz::RefList<fz::Node>& scores) {
    for (std::size_t i = scores.size(); i-- > 0;)
        if (!scores[i]->getParent()) scores.erase(i);
}

fz::Node* scoreTextInTheWay(const fz::RefList<fz::Node>& scores, const fz::Rect& box) {
    fz::Rect room = roomOf(box);
    for (fz::Node* text : scores)
        if (roomOf(text->getBoundingBox()).intersectsRect(room)) return text;
    return nullptr;
}

}  // namespace

// A score text that would meet one still floating takes its place, showing
// both amounts added up: a busy burst reads as a few growing sums, never as
// digits run together.
void EffectManager::showScoreEffect(fz::Vec2 position, int points) {
    fz::RefList<fz::Node>& scores = playLayer->floatingScores;
    forgetFinishedScores(scores);
    fz::Node* text = makeScoreText(points, position);
    while (fz::Node* other = scoreTextInTheWay(scores, text->getBoundingBox())) {
        points += other->getTag();
        position = other->getPosition();
        other->removeFromParent();
        scores.eraseObject(other);
        text = makeScoreText(points, position);
    }
    scores.pushBack(text);
    riseAndVanish(text, position, fz::EaseSineInOut::create(fz::MoveBy::create(kRiseTime, fz::Vec2(0, kScoreRise))));
}

int EffectManager::shownPoints(const fz::Node* node) {
    return node && node->getName() == kScoreTextName ? node->getTag() : -1;
}

// A new count replaces a banner still rising from the shot before, which
// would otherwise run into it.
void EffectManager::showComboEffect(fz::Vec2 position) {
    while (fz::Node* older = playLayer->bar->getChildByName(kComboTextName)) older->removeFromParent();
    fz::Label* banner =
        fz::Label::createWithTTF(fz::stringFormat("COMBO x %d\n", playLayer->comboCount), kFont, 40);
    banner->setName(kComboTextName);
    riseAndVanish(banner, position, fz::MoveBy::create(kRiseTime, fz::Vec2(0, 60)));
}
