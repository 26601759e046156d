/*
 * Stores the frames found for ten consecutive numbers without gaps, together with one bit per
 * digit; loadNumber fills both in step, and at uses the bits to turn a digit into a position in
 * the list.
 */
#include "numbers/number_series.h"

#include "fz/log.h"

NumberSeries* NumberSeries::create() { return fz::createAutoreleased<NumberSeries>(); }

NumberSeries::~NumberSeries() = default;

bool NumberSeries::init() {
    fz::RefList<fz::SpriteFrame> empty;
    empty.reserve(kDigits);
    frames.swap(empty);
    loaded_.reset();
    return true;
}

void NumberSeries::loadNumber(const char* format, int start) {
    auto& cache = fz::SpriteFrameCache::getInstance();
    for (int digit = 0; digit < kDigits; ++digit) {
        fz::SpriteFrame* frame = cache.getSpriteFrameByName(fz::stringFormat(format, start + digit));
        if (!frame) continue;
        frames.pushBack(frame);
        loaded_.set(digit);
    }
}

fz::SpriteFrame* NumberSeries::at(int index) const {
    if (index < 0 || index >= kDigits || !loaded_.test(index)) return nullptr;
    std::size_t position = 0;
    // Counts the loaded digits below index: if only 3 is missing, digit 5 sits at position 4.
    for (int digit = 0; digit < index; ++digit) position += loaded_.test(digit);
    return frames.at(position);
}
