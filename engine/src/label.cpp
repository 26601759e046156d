/*
 * Shows text as one textured quad that the graphics backend renders from the string and its style.
 * The setters for text and style store a changed value and call refreshTexture, which drops the
 * old texture, asks for a new one and takes the content size from it. When there is no backend or
 * rendering fails, the size is estimated and draw does nothing for want of a texture.
 */
#include "fz/label.h"

#include <algorithm>
#include <set>

#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/renderer.h"

namespace fz {

namespace {

// Without a graphics backend nothing can measure glyphs; a rough size keeps
// layouts that centre on a label's size sensible.
Size estimateTextSize(const std::string& text, const TextStyle& style) {
    std::size_t longestLine = 0, current = 0, lines = text.empty() ? 0 : 1;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        // Count code points, not bytes.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++current;
        longestLine = std::max(longestLine, current);
    }
    // A dimension above zero is taken as given. Otherwise two lines of 2 and 3 characters at size
    // 20 give 0.55 * 20 * 3 = 33 wide and 1.25 * 20 * 2 = 50 high.
    float width = style.dimensions.width > 0 ? style.dimensions.width : 0.55f * style.fontSize * longestLine;
    float height = style.dimensions.height > 0 ? style.dimensions.height : 1.25f * style.fontSize * lines;
    return Size(width, height);
}

// Every label of the game uses one font; a missing file is said once.
std::string resolveFont(const std::string& fontFile) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (!fullPath.empty()) return fullPath;
    static std::set<std::string> reported;
    if (reported.insert(fontFile).second) log("Label: font \"%s\" not found", fontFile.c_str());
    // Hands back the name as given, so a missing font does not make initWithTTF fail.
    return fontFile;
}

}  // namespace

Label::Label() = default;

Label::~Label() {
    if (texture_) texture_->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    if (label->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
        label->autorelease();
        return label;
    }
    // Not autoreleased yet, so it is deleted directly.
    delete label;
    return nullptr;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    // The style is filled in directly and not through the setters, so the text is rendered once
    // instead of once per value.
    style_.fontFile = resolveFont(fontFile);
    style_.fontSize = fontSize;
    style_.dimensions = dimensions;
    style_.hAlign = hAlign;
    style_.vAlign = vAlign;
    refreshTexture();
    return true;
}

void Label::refreshTexture() {
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    GraphicsBackend* graphics = Platform::get().graphics;
    if (!graphics) {
        setContentSize(estimateTextSize(text_, style_));
        markDirty();
        return;
    }
    BackendTexture made;
    if (graphics->createTextTexture(text_, style_, Director::getInstance()->getDisplayLayout(), made)) {
        texture_ = Texture2D::create(made, std::string());
        // The label keeps its own reference, matched by the releases above and in the destructor.
        // If create gave nothing, the label still has a size.
        if (texture_) texture_->retain();
        setContentSize(Size(static_cast<float>(made.width), static_cast<float>(made.height)));
    } else {
        // Empty text gets a zero size here, where the estimate would return any fixed dimensions.
        setContentSize(text_.empty() ? Size() : estimateTextSize(text_, style_));
    }
    markDirty();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    refreshTexture();
}

void Label::setTextColor(const Color4B& color) {
    // This colour is part of the style, so a change renders the glyphs again; alpha is dropped.
    // setColor tints the finished texture instead.
    Color3B rgb(color.r, color.g, color.b);
    if (rgb == style_.color) return;
    style_.color = rgb;
    refreshTexture();
}

// Tinting happens when drawing; the text itself is not rendered again.
void Label::setColor(const Color3B& color) { Node::setColor(color); }

void Label::setFontSize(float size) {
    if (size == style_.fontSize) return;
    style_.fontSize = size;
    refreshTexture();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, style_.vAlign); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == style_.hAlign && vAlign == style_.vAlign) return;
    style_.hAlign = hAlign;
    style_.vAlign = vAlign;
    refreshTexture();
}

void Label::setDimensions(float width, float height) {
    if (Size(width, height) == style_.dimensions) return;
    style_.dimensions = Size(width, height);
    refreshTexture();
}

void Label::draw(Renderer& renderer, const Transform& transform, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const Size& size = getContentSize();
    Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                       transform.apply(Vec2(size.width, size.height)), transform.apply(Vec2(0, size.height))};
    const Color3B& c = getColor();
    // The source rectangle is in texture pixels while the corners come from the content size, so
    // the quad stretches the whole texture over the label.
    Rect whole(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
    renderer.drawQuad(texture_, corners, whole, Color4B(c.r, c.g, c.b, opacity));
}

}  // namespace fz
