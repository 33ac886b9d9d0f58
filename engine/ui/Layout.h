#pragma once
// A container widget: a content size anchored at its bottom-left corner, an optional solid
// background colour with its own opacity, and optional clipping of its children to its box by a
// scissor rectangle (nested clipping layouts clip to the overlap of their boxes).

#include "engine/render/RenderCommand.h"
#include "engine/ui/Widget.h"

namespace engine {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };
    // Scissor rectangles are the only clipping this engine has: the box is axis-aligned in the
    // target, so a rotated layout clips to its bounding box.
    enum class ClippingType { SCISSOR };

    static Layout* create();
    Layout();
    bool init() override;

    // ---- background -----------------------------------------------------------------------------
    void setBackGroundColorType(BackGroundColorType type) { backGroundColorType = type; }
    BackGroundColorType getBackGroundColorType() const { return backGroundColorType; }
    // Sets the colour; a layout without a background gets a solid one.
    void setBackGroundColor(Color3B color);
    Color3B getBackGroundColor() const { return backGroundColor; }
    void setBackGroundColorOpacity(uint8_t value) { backGroundColorOpacity = value; }
    uint8_t getBackGroundColorOpacity() const { return backGroundColorOpacity; }

    // ---- clipping -------------------------------------------------------------------------------
    void setClippingEnabled(bool value) { clippingEnabled = value; }
    bool isClippingEnabled() const { return clippingEnabled; }
    void setClippingType(ClippingType type) { clippingType = type; }
    ClippingType getClippingType() const { return clippingType; }

    void visit(Renderer* renderer, const Mat4& parentTransform) override;
    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    BackGroundColorType backGroundColorType = BackGroundColorType::NONE;
    Color3B backGroundColor{255, 255, 255};
    uint8_t backGroundColorOpacity = 255;
    bool clippingEnabled = false;
    ClippingType clippingType = ClippingType::SCISSOR;

    V3F_C4B_T2F_Quad backGroundQuad;
    QuadCommand backGroundCommand;
    CustomCommand beginClipCommand;
    CustomCommand endClipCommand;
};

}  // namespace engine
