// The display view: the screen's frame size in pixels and the design
// resolution that maps it to points.
#pragma once

#include <string>

#include "fz/ref.h"
#include "fz/types.h"

namespace fz {

enum class ResolutionPolicy {
    // The design width is kept; the height follows the screen's aspect ratio.
    // A screen that would show less than the requested height keeps the
    // requested design size instead, fitted to the screen's height between
    // side bars.
    FIXED_WIDTH,
};

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class DisplayView : public Ref {
public:
    // Opens the window (on a backend that has one) with the given frame rectangle
    // in pixels; the platform may override the frame size (e.g. --size).
    static DisplayView* createWithRect(const std::string& title, const Rect& frame, float frameZoom = 1.0f);
    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& getContextAttributes();

    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    // FIXED_WIDTH: (design width, int(frame height / scale)), or the requested
    // design size on a screen too short for it.
    Size getVisibleSize() const { return designSize_; }
    // Where the design area lies in the frame, in pixels from the top left;
    // the frame beyond it (side bars on short screens) shows no scene.
    Rect getViewport() const;
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    const std::string& getTitle() const { return title_; }

    // Screen pixels (origin top left) to design points (origin bottom left).
    Vec2 screenToDesign(const Vec2& pixel) const;

private:
    DisplayView() = default;
    void recompute();
    std::string title_;
    Size frameSize_;
    Size requestedDesign_;
    Size designSize_;
    float scale_ = 1.0f;
    float viewportX_ = 0.0f;  // the left side bar's width in pixels
};

}  // namespace fz
