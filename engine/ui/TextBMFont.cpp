/*
 * Draws text through a Label it holds: text and font changes go to the label, and its size is
 * copied back so the widget's box fits the text.
 */
#include "engine/ui/TextBMFont.h"

namespace engine {

TextBMFont* TextBMFont::create() {
    TextBMFont* text = makeAutoreleased<TextBMFont>();
    text->init();
    return text;
}

TextBMFont* TextBMFont::create(const std::string& value, const std::string& fontFile) {
    TextBMFont* text = create();
    // Both setters use the label that init made, so create has to run first.
    text->setFntFile(fontFile);
    text->setString(value);
    return text;
}

bool TextBMFont::init() {
    if (!Widget::init())
        return false;
    label = Label::create();
    label->setAnchorPoint(Vec2(0, 0));
    return true;
}

bool TextBMFont::setFntFile(const std::string& fontFile) {
    const bool ok = label->setBMFontFilePath(fontFile);
    setContentSize(label->getContentSize());
    return ok;
}

void TextBMFont::setString(const std::string& value) {
    label->setString(value);
    setContentSize(label->getContentSize());
}

void TextBMFont::draw(Renderer* renderer, const Mat4& transform) {
    // The label is not a child node, so its colour, opacity and order are copied from the widget
    // at each draw.
    label->setColor(getColor());
    label->setOpacity(getOpacity());
    label->setGlobalZOrder(getGlobalZOrder());
    label->draw(renderer, transform);
}

}  // namespace engine
