/*
 * Loads up to three pictures through the texture cache and, on each draw, picks one from the
 * widget's bright and highlighted state. Only the normal picture sets the content size; the others
 * are stretched over that same box.
 */
#include "engine/ui/Button.h"

#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {
namespace {

// An empty name is "no picture"; the cache logs a file it could not load.
Texture* loadPicture(const std::string& name) {
    if (name.empty())
        return nullptr;
    return nodeServices().textureCache->getOrLoad(name);
}

}  // namespace

Button* Button::create() {
    Button* button = makeAutoreleased<Button>();
    button->init();
    return button;
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* button = create();
    button->loadPictures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init())
        return false;
    setTouchEnabled(true);
    return true;
}

void Button::loadPictures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadNormalPicture(normal);
    loadPressedPicture(pressed);
    loadDisabledPicture(disabled);
}

void Button::loadNormalPicture(const std::string& name) {
    // The name is kept even when the picture fails to load. In that case, or for an empty name,
    // the content size stays as it was.
    normalFile = name;
    normalTexture = loadPicture(name);
    if (normalTexture)
        setContentSize(normalTexture->getContentSize());
}

void Button::loadPressedPicture(const std::string& name) {
    pressedFile = name;
    pressedTexture = loadPicture(name);
}

void Button::loadDisabledPicture(const std::string& name) {
    disabledFile = name;
    disabledTexture = loadPicture(name);
}

Texture* Button::getCurrentTexture() const {
    // Not being bright wins over being highlighted. A missing disabled or pressed picture falls
    // back to the normal one.
    if (!isBright())
        return disabledTexture ? disabledTexture.get() : normalTexture.get();
    if (isHighlighted() && pressedTexture)
        return pressedTexture.get();
    return normalTexture.get();
}

void Button::draw(Renderer* renderer, const Mat4& transform) {
    const Size& size = getContentSize();
    // The zoom depends on the state and not on the pictures, so a button without a pressed picture
    // still grows, to 1.1 times its size.
    const float zoom =
        (isBright() && isHighlighted() && pressedZoomEnabled) ? 1.0f + kPressedZoom : 1.0f;
    submitPicture(renderer, transform, getCurrentTexture(), Rect(0, 0, size.width, size.height),
                  zoom, quad, command);
}

}  // namespace engine
