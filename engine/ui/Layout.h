#pragma once
// A container widget: a content size anchored at its bottom-left corner, an optional solid
// background colour with its own opacity, and optional clipping of its children to its box by a
// scissor rectangle (nested clipping layouts clip to the overlap of their boxes). Scissor
// rectangles are the only clipping this engine has: the box is axis-aligned in the target, so a
// rotated layout clips to its bounding box.

#include "engine/render/DrawCommand.h"
#include "engine/ui/Widget.h"

namespace engine {

class Layout : public Widget {
public:
    enum class BackgroundKind { None, Solid };

    static Layout* create();
    Layout();
    bool init() override;

    // ---- background -----------------------------------------------------------------------------
    void setBackgroundKind(BackgroundKind type) { backgroundKind = type; }
    BackgroundKind getBackgroundKind() const { return backgroundKind; }
    // Sets the colour; a layout without a background gets a solid one.
    void setBackgroundColor(RgbColor color);
    RgbColor getBackgroundColor() const { return backgroundColor; }
    void setBackgroundOpacity(uint8_t value) { backgroundOpacity = value; }
    uint8_t getBackgroundOpacity() const { return backgroundOpacity; }
    // With a width above 0, a solid background is drawn only along the box's edges, that wide:
    // for a layout whose middle an opaque child covers, so that the middle is not drawn twice.
    void setBackgroundFrame(float width) { backgroundFrame = width; }
    float getBackgroundFrame() const { return backgroundFrame; }

    // ---- clipping -------------------------------------------------------------------------------
    void setClippingEnabled(bool value) { clippingEnabled = value; }
    bool isClippingEnabled() const { return clippingEnabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform) override;
    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    BackgroundKind backgroundKind = BackgroundKind::None;
    RgbColor backgroundColor{255, 255, 255};
    uint8_t backgroundOpacity = 255;
    float backgroundFrame = 0.0f;
    bool clippingEnabled = false;

    VertexQuad backgroundQuad;
    QuadDrawCommand backgroundCommand;
    ClipDrawCommand beginClipCommand;
    ClipDrawCommand endClipCommand;
};

}  // namespace engine
