/*
 * Keeps digit series by name and turns a value into a row of digit sprites. A series has to be
 * registered through loadNumber before convert can find it; convert then splits the value into
 * digits, sizes a container and positions the sprites in it. The map holds one reference to each
 * series, given back on replacement or destruction.
 */
#include "numbers/number.h"

#include <vector>

#include "fz/log.h"
#include "fz/node.h"
#include "fz/sprite.h"
#include "numbers/number_series.h"

Number* Number::sharedNumber = nullptr;

Number* Number::getInstance() {
    if (!sharedNumber) {
        sharedNumber = new Number();
        if (!sharedNumber->init()) destroyInstance();
    }
    return sharedNumber;
}

void Number::destroyInstance() {
    delete sharedNumber;
    sharedNumber = nullptr;
}

Number::~Number() { releaseAllSeries(); }

void Number::releaseAllSeries() {
    for (auto& entry : seriesByName) entry.second->release();
    seriesByName.clear();
}

bool Number::init() { return true; }

bool Number::loadNumber(const char* name, const char* format, int start) {
    NumberSeries* series = NumberSeries::create();
    series->loadNumber(format, start);
    // The new series is autoreleased, so this reference is what keeps it alive in the map.
    series->retain();
    auto found = seriesByName.find(name);
    if (found != seriesByName.end()) {
        found->second->release();
        found->second = series;
    } else {
        seriesByName.emplace(name, series);
    }
    return true;
}

namespace {

// Digit sprites, ones digit first; digits without a picture are left out.
std::vector<fz::Sprite*> addDigits(fz::Node* container, const NumberSeries& series, int value, float& sum) {
    std::vector<fz::Sprite*> digits;
    sum = 0.0f;
    // The test comes after the body so that 0 still gives one digit; 407 gives 7, 0, 4.
    do {
        if (fz::SpriteFrame* frame = series.at(value % 10)) {
            fz::Sprite* digit = fz::Sprite::createWithSpriteFrame(frame);
            container->addChild(digit);
            sum += digit->getContentSize().width;
            digits.push_back(digit);
        }
        value /= 10;
    } while (value != 0);
    return digits;
}

// Every digit is placed by the average width, not its own, so a string of
// unequal digits keeps even spacing.
void placeDigits(const std::vector<fz::Sprite*>& digits, float sum, _gravity gravity) {
    if (digits.empty()) return;
    float n = static_cast<float>(digits.size());
    float width = sum / n;
    // Index 0 is the ones digit, so x falls as k grows. Three digits with a sum of 60 have width
    // 20: GRAVITY_RIGHT puts them at 60, 40, 20, the other values at 50, 30, 10.
    for (std::size_t k = 0; k < digits.size(); ++k) {
        float x;
        if (gravity == GRAVITY_RIGHT) {
            x = (n - static_cast<float>(k)) * width;
        } else {
            float c = n * 0.5f - 0.5f - static_cast<float>(k);
            x = c * width + sum * 0.5f;
        }
        digits[k]->setPosition(x, 0.0f);
    }
}

float digitHeight(const NumberSeries& series) {
    // The height of digit 0 stands for the whole series; without that picture the container gets
    // height 0 even if other digits are drawn.
    fz::SpriteFrame* zero = series.at(0);
    if (!zero) return 0.0f;
    return fz::Sprite::createWithSpriteFrame(zero)->getContentSize().height;
}

}  // namespace

fz::Node* Number::convert(const char* name, int value, _gravity gravity) {
    fz::Node* container = fz::Node::create();
    auto found = seriesByName.find(name);
    if (found == seriesByName.end()) {
        fz::log("Number: no digit series \"%s\" is registered", name);
        return container;
    }
    if (value < 0) {
        fz::log("Number: cannot draw the negative value %d", value);
        return container;
    }
    const NumberSeries& series = *found->second;
    float sum = 0.0f;
    // Fills sum as well, which both the container size and the placement below depend on.
    std::vector<fz::Sprite*> digits = addDigits(container, series, value, sum);
    container->setContentSize(fz::Size(sum, digitHeight(series)));
    placeDigits(digits, sum, gravity);
    return container;
}
