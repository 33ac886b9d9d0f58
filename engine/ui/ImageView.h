#pragma once
// A widget showing one picture over its content size, anchored at its centre. Loading a picture
// makes the content size the picture's size; a picture that cannot load shows nothing.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

namespace engine {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name);

    // Shows the picture `name` (a content name or an absolute path); false when it cannot load,
    // in which case the view shows nothing and keeps its size.
    bool loadTexture(const std::string& name);
    const std::string& getTextureFile() const { return textureFile; }
    Texture* getTexture() const { return texture.get(); }

    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    RefPtr<Texture> texture;
    std::string textureFile;
    VertexQuad quad;
    QuadDrawCommand command;
};

}  // namespace engine
