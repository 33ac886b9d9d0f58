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

void Layout::setBackgroundColor(RgbColor color) {
    backgroundColor = color;
    if (backgroundKind == BackgroundKind::None) {
        backgroundKind = BackgroundKind::Solid;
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
    const Size& size = getContentSize();
    const Rect box = (parentTransform * getNodeToParentTransform())
                         .transformRect(Rect(0, 0, size.width, size.height));
    beginClipCommand.initBegin(getGlobalDrawOrder(), box);
    renderer->addCommand(&beginClipCommand);
    Widget::visit(renderer, parentTransform);
    endClipCommand.initEnd(getGlobalDrawOrder());
    renderer->addCommand(&endClipCommand);
}

void Layout::draw(Renderer* renderer, const Mat4& transform) {
    if (backgroundKind != BackgroundKind::Solid)
        return;
    const Size& size = getContentSize();
    const RgbaColor color{backgroundColor.r, backgroundColor.g, backgroundColor.b,
                          backgroundOpacity};
    const float edge = std::min({backgroundFrame, size.width / 2, size.height / 2});
    if (edge <= 0.0f) {
        submitSolid(renderer, transform, Rect(0, 0, size.width, size.height), color,
                    getGlobalDrawOrder(), backgroundQuad, backgroundCommand);
        return;
    }
    // The four edges; the renderer copies each quad as it is submitted.
    const Rect edges[4] = {Rect(0, 0, size.width, edge),
                           Rect(0, size.height - edge, size.width, edge),
                           Rect(0, edge, edge, size.height - 2 * edge),
                           Rect(size.width - edge, edge, edge, size.height - 2 * edge)};
    for (const Rect& r : edges) {
        submitSolid(renderer, transform, r, color, getGlobalDrawOrder(), backgroundQuad,
                    backgroundCommand);
    }
}

}  // namespace engine
