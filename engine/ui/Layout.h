#pragma once
// A container widget: a content size anchored at its bottom-left corner, an optional solid
// background colour with its own opacity, and optional clipping of its children to its box by a
// scissor rectangle (nested clipping layouts clip to the overlap of their boxes).

#include "engine/render/DrawCommand.h"
#include "engine/ui/Widget.h"

namespace engine {

class Layout : public Widget {
public:
    enum class BackgroundKind { None, Solid };
    // Scissor rectangles are the only clipping this engine has: the box is axis-aligned in the
    // target, so a rotated layout clips to its bounding box.
    enum class ClippingType { SCISSOR };

    static Layout* create();
    Layout();
    bool init() override;

    // ---- background -----------------------------------------------------------------------------
    void setBackgroundKind(BackgroundKind type) { backGroundColorType = type; }
    BackgroundKind getBackgroundKind() const { return backGroundColorType; }
    // Sets the colour; a layout without a background gets a solid one.
    void setBackgroundColor(RgbColor color);
    RgbColor getBackgroundColor() const { return backGroundColor; }
    void setBackgroundOpacity(uint8_t value) { backGroundColorOpacity = value; }
    uint8_t getBackGroundColorOpacity() const { return backGroundColorOpacity; }

    // ---- clipping -------------------------------------------------------------------------------
    void setClippingEnabled(bool value) { clippingEnabled = value; }
    bool isClippingEnabled() const { return clippingEnabled; }
    void setClippingType(ClippingType type) { clippingType = type; }
    ClippingType getClippingType() const { return clippingType; }

    void visit(Renderer* renderer, const Mat4& parentTransform) override;
    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    BackgroundKind backGroundColorType = BackgroundKind::None;
    RgbColor backGroundColor{255, 255, 255};
    uint8_t backGroundColorOpacity = 255;
    bool clippingEnabled = false;
    ClippingType clippingType = ClippingType::SCISSOR;

    VertexQuad backGroundQuad;
    QuadDrawCommand backGroundCommand;
    CallbackDrawCommand beginClipCommand;
    CallbackDrawCommand endClipCommand;
};

}  // namespace engine
