#pragma once
// A push button: a normal, a pressed and a disabled picture (an empty name means none), the
// pressed one shown while a finger holds the button, the disabled one when it is not bright.
// With the pressed zoom on (the default) the picture also grows a little while held. The button
// draws its pictures itself, so its children are only what the game adds to it.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

namespace engine {

class Button : public Widget {
public:
    // The zoom while pressed (when switched on): the picture is drawn at 1 + this of its size.
    static constexpr float kPressedZoom = 0.1f;

    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;

    // Replaces the three pictures; the content size becomes the normal picture's size.
    void loadPictures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadNormalPicture(const std::string& name);
    void loadPressedPicture(const std::string& name);
    void loadDisabledPicture(const std::string& name);
    const std::string& getNormalFile() const { return normalFile; }
    const std::string& getPressedFile() const { return pressedFile; }
    const std::string& getDisabledFile() const { return disabledFile; }

    // Whether the picture zooms while pressed (by kPressedZoom).
    void setPressedZoomEnabled(bool value) { pressedZoomEnabled = value; }
    bool isPressedZoomEnabled() const { return pressedZoomEnabled; }

    // The picture drawn now (null when the button has none for its state).
    Texture* getCurrentTexture() const;

    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    RefPtr<Texture> normalTexture;
    RefPtr<Texture> pressedTexture;
    RefPtr<Texture> disabledTexture;
    std::string normalFile;
    std::string pressedFile;
    std::string disabledFile;
    bool pressedZoomEnabled = true;
    VertexQuad quad;
    QuadDrawCommand command;
};

}  // namespace engine
