/*
 * Builds bubble sprites and keeps picture, kind and colour flag in step. The create functions go
 * through initWithType, which picks the picture by kind; changeTo makes the same switch on a
 * living bubble and then redraws the candy it carries. Candy and poison are child sprites at the
 * centre, so they move with the bubble. The cell is held by one adopted reference, given back when
 * it is replaced or the bubble is destroyed.
 */
#include "board/bubble.h"

#include <cmath>

#include "board/bubble_pictures.h"
#include "board/row_col.h"
#include "fz/random.h"

namespace {

const fz::Rect kBubbleRect(0, 0, 61, 61);
const fz::Vec2 kBubbleCentre(30.5f, 30.5f);
constexpr float kDiameter = 61.0f;

bool isColorType(BUBBLE_TYPE type) { return type >= BUBBLE_COLOR_1 && type <= BUBBLE_COLOR_7; }

}  // namespace

BUBBLE_TYPE randomBubbleColor() {
    // Single precision on purpose: at the top of rand()'s range the product
    // rounds up to 7, which the remainder folds back to the first colour.
    float scaled = static_cast<float>(fz::Random::next()) * board::kRandomScale * 7.0f;
    int t = static_cast<int>(scaled);
    return static_cast<BUBBLE_TYPE>(t % 7 + 1);
}

Bubble* Bubble::create(BUBBLE_TYPE type) {
    auto* bubble = new Bubble();
    if (!bubble->initWithType(type)) {
        // Not yet handed to autorelease, so a failed bubble is deleted directly.
        delete bubble;
        return nullptr;
    }
    bubble->autorelease();
    return bubble;
}

Bubble* Bubble::create(BUBBLE_TYPE type, bool hasCandy, bool hasPoison) {
    Bubble* bubble = create(type);
    if (hasCandy) bubble->addCandy();
    if (hasPoison) {
        bubble->poison = fz::Sprite::create("bubble/poison.png");
        bubble->poison->setPosition(kBubbleCentre);
        bubble->addChild(bubble->poison);
    }
    return bubble;
}

Bubble* Bubble::createRandom() { return create(randomBubbleColor()); }

Bubble::~Bubble() {
    if (rowCol) rowCol->release();
}

bool Bubble::init() { return fz::Sprite::init(); }

bool Bubble::initWithType(BUBBLE_TYPE type) {
    if (!initWithFile(bubbleImageNames[type], kBubbleRect)) return false;
    bType = type;
    isColor = isColorType(type);
    return true;
}

void Bubble::changeTo(BUBBLE_TYPE type) {
    bType = type;
    setTexture(bubbleImageNames[type]);
    setTextureRect(kBubbleRect);
    isColor = isColorType(type);
    showCandyOfOwnKind();
}

void Bubble::addCandy() {
    // The candy is a Bubble too, but carries none itself, so its own showCandyOfOwnKind returns at
    // once.
    candy = create(BUBBLE_CANDY);
    candy->setPosition(kBubbleCentre);
    addChild(candy);
    showCandyOfOwnKind();
}

// The candy stays a candy (its kind is BUBBLE_CANDY); only its picture
// follows the bubble that carries it.
void Bubble::showCandyOfOwnKind() {
    if (!candy) return;
    candy->setTexture(candyImageNames[bType]);
    candy->setTextureRect(kBubbleRect);
}

void Bubble::setRowCol(RowCol* cell) {
    // Handing over the cell already held must change nothing: releasing it first could destroy the
    // very cell that is then stored.
    if (cell == rowCol) return;
    if (rowCol) rowCol->release();
    rowCol = cell;
}

bool Bubble::isCollisonWith(Bubble* other) const {
    const fz::Vec2& a = getPosition();
    const fz::Vec2& b = other->getPosition();
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= kDiameter;
}
