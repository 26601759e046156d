// Text labels drawn with a TrueType/OpenType font file.
#pragma once

#include <string>

#include "fz/node.h"
#include "fz/platform.h"
#include "fz/texture.h"

namespace fz {

class Label : public Node {
public:
    // Anchor (0.5, 0.5). The font file is resolved through the search paths.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& color);
    void setColor(const Color3B& color) override;
    void setFontSize(float size);
    float getFontSize() const { return style_.fontSize; }
    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setDimensions(float width, float height);

    // The content size follows the text (set whenever text or style change).
    void draw(Renderer& renderer, const Transform& transform, uint8_t opacity) override;

protected:
    Label();
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign);

private:
    // Renders the text again; called only when text or style changed.
    void refreshTexture();

    std::string text_;
    TextStyle style_;
    Texture2D* texture_ = nullptr;
};

}  // namespace fz
