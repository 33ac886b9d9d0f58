#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {

Layout* Layout::create() {
    Layout* layout = makeAutoreleased<Layout>();
    layout->init();
    return layout;
}

Layout::Layout() {
    setAnchorPoint(Vec2(0, 0));
}

bool Layout::init() {
    return Widget::init();
}

void Layout::setBackGroundColor(Color3B color) {
    backGroundColor = color;
    if (backGroundColorType == BackGroundColorType::NONE) {
        backGroundColorType = BackGroundColorType::SOLID;
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform) {
    if (!isVisible())
        return;
    if (!clippingEnabled) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    // The box in the units of the target being drawn (the screen's design units, or a render
    // texture's pixels), which the renderer maps to pixels and intersects with outer clips.
    const Mat4 transform = parentTransform * getNodeToParentTransform();
    const Size& size = getContentSize();
    const Vec2 corners[4] = {transform.transformPoint(Vec2(0, 0)),
                             transform.transformPoint(Vec2(size.width, 0)),
                             transform.transformPoint(Vec2(0, size.height)),
                             transform.transformPoint(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const Rect box(minX, minY, maxX - minX, maxY - minY);
    beginClipCommand.init(getGlobalZOrder(), [renderer, box] { renderer->pushScissor(box); });
    renderer->addCommand(&beginClipCommand);
    Widget::visit(renderer, parentTransform);
    endClipCommand.init(getGlobalZOrder(), [renderer] { renderer->popScissor(); });
    renderer->addCommand(&endClipCommand);
}

void Layout::draw(Renderer* renderer, const Mat4& transform) {
    if (backGroundColorType != BackGroundColorType::SOLID)
        return;
    const Size& size = getContentSize();
    const Color4B color{backGroundColor.r, backGroundColor.g, backGroundColor.b,
                        backGroundColorOpacity};
    submitSolid(renderer, transform, Rect(0, 0, size.width, size.height), color, getGlobalZOrder(),
                backGroundQuad, backGroundCommand);
}

}  // namespace engine
