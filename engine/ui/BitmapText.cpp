/*
 * Wraps a label in a widget: font and text go to the label, and its resulting size becomes the
 * widget's content size. The label is made in init, which must run before the setters or draw.
 */
#include "engine/ui/BitmapText.h"

namespace engine {

BitmapText* BitmapText::create() {
    BitmapText* text = makeAutoreleased<BitmapText>();
    text->init();
    return text;
}

BitmapText* BitmapText::create(const std::string& value, const std::string& fontFile) {
    BitmapText* text = create();
    text->setFontFile(fontFile);
    text->setString(value);
    return text;
}

bool BitmapText::init() {
    if (!Widget::init())
        return false;
    label = Label::create();
    label->setAnchorPoint(Vec2(0, 0));
    return true;
}

bool BitmapText::setFontFile(const std::string& fontFile) {
    const bool ok = label->setFontFile(fontFile);
    setContentSize(label->getContentSize());
    return ok;
}

void BitmapText::setString(const std::string& value) {
    label->setString(value);
    setContentSize(label->getContentSize());
}

// The label is not added as a child, so it gets its colour, opacity and order here.
void BitmapText::draw(Renderer* renderer, const Mat4& transform) {
    label->setColor(getColor());
    label->setOpacity(getOpacity());
    label->setGlobalDrawOrder(getGlobalDrawOrder());
    label->draw(renderer, transform);
}

}  // namespace engine
