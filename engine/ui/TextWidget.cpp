/*
 * Holds a Label, forwards text and font to it, and takes over its measured size after each change,
 * because Widget::hitTest reads the widget's own content size.
 */
#include "engine/ui/TextWidget.h"

namespace engine {

TextWidget* TextWidget::create() {
    TextWidget* text = makeAutoreleased<TextWidget>();
    text->init();
    return text;
}

TextWidget* TextWidget::create(const std::string& value, const std::string& fontFile) {
    TextWidget* text = create();
    text->setFontFile(fontFile);
    text->setString(value);
    return text;
}

bool TextWidget::init() {
    if (!Widget::init())
        return false;
    label = Label::create();
    label->setAnchorPoint(Vec2(0, 0));
    return true;
}

bool TextWidget::setFontFile(const std::string& fontFile) {
    const bool ok = label->setFontFile(fontFile);
    // The size is copied whether or not the font loaded, so the box matches what the label now
    // measures.
    setContentSize(label->getContentSize());
    return ok;
}

void TextWidget::setString(const std::string& value) {
    label->setString(value);
    setContentSize(label->getContentSize());
}

// The label takes the widget's look and transform here, as it is not a child.
void TextWidget::draw(Renderer* renderer, const Mat4& transform) {
    label->setColor(getColor());
    label->setOpacity(getOpacity());
    label->setGlobalDrawOrder(getGlobalDrawOrder());
    label->draw(renderer, transform);
}

}  // namespace engine
