#pragma once
// A widget showing one picture over its content size, anchored at its centre. Loading a picture
// makes the content size the picture's size; a picture that cannot load shows nothing. A frame
// can be stored small and drawn in nine pieces (setSliceInset).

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
    // With an inset above 0, the picture fills the content size in nine pieces: its corners,
    // `inset` pixels square, at their own size, its edges stretched along their length and its
    // middle both ways, the stretched parts showing the picture's middle row and column. For a
    // frame whose edges and middle are alike along their length, which then looks as it would
    // drawn whole from a picture of the content size. 0 (the default) stretches the picture.
    void setSliceInset(float inset) { sliceInset = inset; }
    float getSliceInset() const { return sliceInset; }

    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    RefPtr<Texture> texture;
    std::string textureFile;
    float sliceInset = 0.0f;
    VertexQuad quad;
    VertexQuad slices[9];
    QuadDrawCommand command;
};

}  // namespace engine
