#include "fz/view.h"

#include "fz/director.h"
#include "fz/platform.h"

namespace fz {

namespace {
ContextAttributes& contextAttributes() {
    static ContextAttributes attributes;
    return attributes;
}
}  // namespace

DisplayView* DisplayView::createWithRect(const std::string& title, const Rect& frame, float /*frameZoom*/) {
    auto* view = new DisplayView();
    view->title_ = title;
    Size requested = frame.size;
    const Platform& platform = Platform::get();
    view->frameSize_ = platform.openWindow ? platform.openWindow(title, requested) : requested;
    view->recompute();
    view->autorelease();
    return view;
}

void DisplayView::setContextAttributes(const ContextAttributes& attributes) { contextAttributes() = attributes; }

const ContextAttributes& DisplayView::getContextAttributes() { return contextAttributes(); }

void DisplayView::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    recompute();
}

void DisplayView::setDesignResolutionSize(float width, float height, ResolutionPolicy /*policy*/) {
    // FIXED_WIDTH is the only policy; the requested height only matters
    // until a frame size is known.
    requestedDesign_ = Size(width, height);
    recompute();
}

// The layouts are drawn for at least the requested design height; a screen
// shorter than that (a tablet, a wide window) keeps the whole design area,
// scaled to the screen's height and centred between side bars, rather than
// pushing the lower rows of the layout under each other.
void DisplayView::recompute() {
    viewportX_ = 0.0f;
    if (requestedDesign_.width <= 0.0f || frameSize_.width <= 0.0f) {
        designSize_ = requestedDesign_.width > 0.0f ? requestedDesign_ : frameSize_;
        scale_ = 1.0f;
    } else {
        scale_ = frameSize_.width / requestedDesign_.width;
        designSize_ = Size(requestedDesign_.width, static_cast<float>(static_cast<int>(frameSize_.height / scale_)));
        if (designSize_.height < requestedDesign_.height) {
            designSize_ = requestedDesign_;
            scale_ = frameSize_.height / requestedDesign_.height;
            viewportX_ = (frameSize_.width - designSize_.width * scale_) / 2.0f;
        }
    }
    Director::getInstance()->markDirty();
}

Rect DisplayView::getViewport() const {
    return Rect(viewportX_, 0.0f, designSize_.width * scale_, designSize_.height * scale_);
}

Vec2 DisplayView::screenToDesign(const Vec2& pixel) const {
    return Vec2((pixel.x - viewportX_) / scale_, designSize_.height - pixel.y / scale_);
}

}  // namespace fz
