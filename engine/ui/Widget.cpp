/*
 * Turns touches into clicks and builds the quads that widgets draw. A press that passes
 * canTakeTaps and hitTest sets the highlight, moves update it, and a release fires the click
 * handler if the press still stands. Each phase is also passed up to the containing widgets, which
 * may call cancelPress to take the gesture over. Two flags, highlighted and pressCancelled, carry
 * the press from one phase to the next. The drawing helpers fill a quad and a command that the
 * caller supplies and submit them.
 */
#include "engine/ui/Widget.h"

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/ui/Layout.h"

namespace engine {

Widget* Widget::create() {
    Widget* widget = makeAutoreleased<Widget>();
    widget->init();
    return widget;
}

Widget::Widget() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Widget::~Widget() = default;

bool Widget::init() {
    return TouchNode::init();
}

// ---- touch ------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool value) {
    TouchNode::setTouchEnabled(value);
    // Dropping the highlight is enough here: a press under way loses its click in onTouchEnded,
    // which asks isTouchEnabled again.
    if (!value)
        highlighted = false;
}

void Widget::setEnabled(bool value) {
    enabled = value;
    if (!enabled)
        highlighted = false;
}

void Widget::cleanup() {
    TouchNode::cleanup();
    highlighted = false;
}

bool Widget::canTakeTaps() const {
    if (!isRunning() || !enabled)
        return false;
    if (!isVisible())
        return false;
    for (const Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible())
            return false;
        // Plain nodes have no enabled state, so only ancestors that are widgets are asked; one
        // disabled panel thus switches off the widgets inside it.
        if (auto* widget = dynamic_cast<const Widget*>(p); widget && !widget->isEnabled())
            return false;
    }
    return true;
}

bool Widget::hitTest(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    if (!Rect(0, 0, size.width, size.height).containsPoint(local))
        return false;
    return isInsideClippingAncestors(worldPoint);
}

bool Widget::isInsideClippingAncestors(Vec2 worldPoint) const {
    for (const Node* p = getParent(); p; p = p->getParent()) {
        auto* layout = dynamic_cast<const Layout*>(p);
        if (!layout || !layout->isClippingEnabled())
            continue;
        // Each clipping box is tested in its layout's own space. In a layout 300 wide, a point at
        // local x 320 is refused even if the widget itself reaches there.
        const Vec2 local = layout->convertToNodeSpace(worldPoint);
        const Size& size = layout->getContentSize();
        if (!Rect(0, 0, size.width, size.height).containsPoint(local))
            return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Both flags are cleared before the early returns, so a cancelled earlier press cannot swallow
    // the click of this one.
    highlighted = false;
    pressCancelled = false;
    if (!canTakeTaps())
        return false;
    if (!hitTest(touch->getLocation()))
        return false;
    // Set before the ancestors hear of the touch, so that a container calling cancelPress from
    // onChildTouch has the last word.
    highlighted = true;
    passTouchToAncestors(TouchPhase::Began, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    // After cancelPress the highlight stays off even if the finger returns, but the ancestors
    // still get the moves, which a scrolling container needs to follow the drag.
    if (!pressCancelled)
        highlighted = hitTest(touch->getLocation());
    passTouchToAncestors(TouchPhase::Moved, touch);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);  // a container's handling may remove this widget
    // The ancestors go first: a container may still cancel the press or hide this widget at the
    // release, and the click test below has to see that.
    passTouchToAncestors(TouchPhase::Ended, touch);
    // What was pressed may have been hidden, switched off or taken away before the release.
    const bool click =
        !pressCancelled && isTouchEnabled() && canTakeTaps() && hitTest(touch->getLocation());
    // The press is over before the handler runs, so a handler that asks isHighlighted gets false.
    highlighted = false;
    pressCancelled = false;
    if (click)
        fireClick();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    highlighted = false;
    pressCancelled = false;
    passTouchToAncestors(TouchPhase::Cancelled, touch);
}

void Widget::onChildTouch(TouchPhase, Widget*, Touch*) {}

void Widget::passTouchToAncestors(TouchPhase phase, Touch* touch) {
    // Goes from the nearest container outwards; plain nodes are passed over, and no widget can
    // stop the touch from reaching those further out.
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(p))
            widget->onChildTouch(phase, this, touch);
    }
}

void Widget::fireClick() {
    if (!clickHandler)
        return;
    // Both copies keep the handler and the widget alive while the handler removes either.
    RefPtr<Widget> keep(this);
    ClickHandler handler = clickHandler;
    handler(this);
}

// ---- drawing helpers --------------------------------------------------------------------------

void Widget::submitPicture(Renderer* renderer, const Mat4& transform, Texture* texture,
                           const Rect& area, float zoom, VertexQuad& quad,
                           QuadDrawCommand& command) const {
    if (!texture)
        return;
    // Scaling keeps the centre fixed: an area from x 10 with width 100 has its centre at 60, so
    // zoom 1.2 gives x0 = 0 and x1 = 120.
    const float cx = area.origin.x + area.size.width / 2;
    const float cy = area.origin.y + area.size.height / 2;
    const float x0 = cx - area.size.width * zoom / 2, x1 = cx + area.size.width * zoom / 2;
    const float y0 = cy - area.size.height * zoom / 2, y1 = cy + area.size.height * zoom / 2;
    const RgbColor c = getColor();
    const uint8_t a = getOpacity();
    // Textures are premultiplied, so the vertex colour is too.
    const RgbaColor tint{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                         static_cast<uint8_t>(c.b * a / 255), a};
    // v = 0 is the picture's top row.
    quad.bl = {{x0, y0, 0}, tint, {0, 1}};
    quad.tl = {{x0, y1, 0}, tint, {0, 0}};
    quad.br = {{x1, y0, 0}, tint, {1, 1}};
    quad.tr = {{x1, y1, 0}, tint, {1, 0}};
    command.init(getGlobalDrawOrder(), texture->getName(), ShaderProgram::getBuiltin(),
                 BlendFunc::alphaPremultiplied(), &quad, 1, transform);
    command.opaqueTexture = texture->isOpaque();
    // Only the address is handed over, and quad and command are the caller's storage, not locals
    // that would end with this call.
    renderer->addCommand(&command);
}

// Being static, this has no node to ask, so the colour and draw order come as arguments.
void Widget::submitSolid(Renderer* renderer, const Mat4& transform, const Rect& area,
                         RgbaColor color, float globalOrder, VertexQuad& quad,
                         QuadDrawCommand& command) {
    const float x0 = area.getMinX(), x1 = area.getMaxX();
    const float y0 = area.getMinY(), y1 = area.getMaxY();
    // Colour channels are multiplied by alpha to suit the premultiplied blend: red 200 at alpha
    // 128 becomes 200 * 128 / 255 = 100.
    const RgbaColor tint{static_cast<uint8_t>(color.r * color.a / 255),
                         static_cast<uint8_t>(color.g * color.a / 255),
                         static_cast<uint8_t>(color.b * color.a / 255), color.a};
    quad.bl = {{x0, y0, 0}, tint, {0, 1}};
    quad.tl = {{x0, y1, 0}, tint, {0, 0}};
    quad.br = {{x1, y0, 0}, tint, {1, 1}};
    quad.tr = {{x1, y1, 0}, tint, {1, 0}};
    command.init(globalOrder, renderer->getWhiteTexture()->getName(), ShaderProgram::getBuiltin(),
                 BlendFunc::alphaPremultiplied(), &quad, 1, transform);
    // This describes the white texture, not the colour; a translucent colour still carries its
    // alpha in the tint.
    command.opaqueTexture = true;
    renderer->addCommand(&command);
}

}  // namespace engine
