#include "play/hidden_candy_marker.h"

#include <algorithm>

#include "fz/label.h"
#include "fz/log.h"
#include "fz/sprite.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
const char* const kBadgePicture = "bubble/candy_above.png";
const char* const kArrowPicture = "bubble/candy_above_arrow.png";
// Candies closer than this share one arrow (the board's columns are 61
// apart, odd rows half a column aside).
constexpr float kArrowShare = 30.0f;
constexpr float kArrowsBelowEdge = 12.0f;
constexpr float kBadgeBelowEdge = 48.0f;
// The badge stays whole on screen: half its width plus a margin.
constexpr float kBadgeHalfRoom = 70.0f;
constexpr float kScreenWidth = 720.0f;
// Where the count sits on the badge picture (120 x 48).
constexpr float kCountX = 95.0f;
constexpr float kCountY = 24.0f;

// The x of one arrow for each run of candies lying close together.
std::vector<float> arrowPlaces(std::vector<float> xs) {
    std::sort(xs.begin(), xs.end());
    std::vector<float> places;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= xs.size(); ++i) {
        if (i < xs.size() && xs[i] - xs[i - 1] < kArrowShare) continue;
        places.push_back((xs[first] + xs[i - 1]) / 2);
        first = i;
    }
    return places;
}

}  // namespace

HiddenCandyMarker* HiddenCandyMarker::create(float topEdgeY) {
    auto* marker = new HiddenCandyMarker();
    if (!marker->initWithEdge(topEdgeY)) {
        delete marker;
        return nullptr;
    }
    marker->autorelease();
    return marker;
}

bool HiddenCandyMarker::initWithEdge(float topEdgeY) {
    if (!fz::Node::init()) return false;
    setPosition(0, topEdgeY);
    badge_ = fz::Sprite::create(kBadgePicture);
    badge_->setPositionY(-kBadgeBelowEdge);
    addChild(badge_);
    countLabel_ = fz::Label::createWithTTF("0", kFont, 30);
    countLabel_->setPosition(kCountX, kCountY);
    badge_->addChild(countLabel_);
    setVisible(false);
    return true;
}

void HiddenCandyMarker::show(const std::vector<float>& candyXs) {
    if (candyXs == shownXs_) return;
    shownXs_ = candyXs;
    shownCount_ = static_cast<int>(candyXs.size());
    setVisible(shownCount_ > 0);
    if (shownCount_ == 0) return;
    float sum = 0.0f;
    for (float x : candyXs) sum += x;
    float middle = std::clamp(sum / shownCount_, kBadgeHalfRoom, kScreenWidth - kBadgeHalfRoom);
    badge_->setPositionX(middle);
    countLabel_->setString(fz::stringFormat("%d", shownCount_));
    placeArrows(candyXs);
}

// Arrows are kept once made and only hidden, so showing new candies makes
// no sprites after the first few.
void HiddenCandyMarker::placeArrows(const std::vector<float>& candyXs) {
    std::vector<float> places = arrowPlaces(candyXs);
    while (arrows_.size() < places.size()) {
        fz::Sprite* arrow = fz::Sprite::create(kArrowPicture);
        addChild(arrow);
        arrows_.push_back(arrow);
    }
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
        arrows_[i]->setVisible(i < places.size());
        if (i < places.size()) arrows_[i]->setPosition(places[i], -kArrowsBelowEdge);
    }
}
