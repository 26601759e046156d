// Button widgets: normal/pressed/disabled pictures, an optional title, and
// touch events. A button claims a touch that begins inside its bounding box
// (swallowing it) and reports began, moved, ended (released inside) or
// cancelled (released outside).
#pragma once

#include <functional>
#include <string>

#include "fz/label.h"
#include "fz/node.h"
#include "fz/sprite.h"

namespace fz {

class EventListenerTouchOneByOne;

class Button : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // Empty names leave that state without a picture of its own (the normal
    // picture is shown instead). Anchor (0.5, 0.5).
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void addTouchEventListener(const TouchCallback& callback);

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontSize(float size);
    void setTitleFontName(const std::string& fontFile);
    void setTitleColor(const Color3B& color);
    Label* getTitleLabel() const { return title_; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isHighlighted() const { return pressed_; }
    // Touches only reach a visible, enabled button whose ancestors are visible.
    bool hitTest(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const Transform& transform, uint8_t opacity) override;

protected:
    Button();
    bool initWithTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);

private:
    void updateLook();

    Sprite* normalSprite_ = nullptr;
    Sprite* pressedSprite_ = nullptr;
    Sprite* disabledSprite_ = nullptr;
    Label* title_ = nullptr;
    std::string titleFont_ = "fonts/Comic Sans MS.ttf";
    float titleFontSize_ = 20.0f;
    TouchCallback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool enabled_ = true;
    bool pressed_ = false;
};

}  // namespace fz
