// The ten digit pictures of one bitmap number style.
#pragma once

#include <bitset>

#include "fz/ref.h"
#include "fz/ref_list.h"
#include "fz/texture.h"

class NumberSeries : public fz::Ref {
public:
    static NumberSeries* create();
    NumberSeries() = default;
    ~NumberSeries() override;

    // Forgets any frames held before.
    virtual bool init();
    // Takes the frames named format % start .. format % (start + 9) from the
    // sprite-frame cache. A name the cache lacks leaves that digit without a
    // picture (the cache has logged it).
    void loadNumber(const char* format, int start);
    // The frame of digit `index`, or null when that digit has no picture.
    fz::SpriteFrame* at(int index) const;

    // Frames in digit order, each retained; missing digits leave no entry.
    fz::RefList<fz::SpriteFrame> frames;

private:
    static constexpr int kDigits = 10;
    // Which digits found a frame, so that `frames` stays indexable when one
    // is missing.
    std::bitset<kDigits> loaded_;
};
