/*
 * Draws one cached picture over the widget's box, either stretched as a single quad or cut into
 * nine pieces. loadTexture takes the content size from the picture; a size set afterwards is what
 * the picture is stretched to. The inset is read on each draw, so changing it needs no reload.
 */
#include "engine/ui/ImageView.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {

ImageView* ImageView::create() {
    ImageView* view = makeAutoreleased<ImageView>();
    view->init();
    return view;
}

ImageView* ImageView::create(const std::string& name) {
    ImageView* view = create();
    view->loadTexture(name);
    return view;
}

bool ImageView::loadTexture(const std::string& name) {
    textureFile = name;
    // The cache logs the file it could not load.
    texture = name.empty() ? nullptr : nodeServices().textureCache->getOrLoad(name);
    if (!texture)
        return false;
    // Reached only with a picture loaded, so a failed load drops the old picture but keeps the old
    // size.
    setContentSize(texture->getContentSize());
    return true;
}

void ImageView::draw(Renderer* renderer, const Mat4& transform) {
    const Size& size = getContentSize();
    if (sliceInset <= 0.0f || !texture) {
        submitPicture(renderer, transform, texture.get(), Rect(0, 0, size.width, size.height), 1.0f,
                      quad, command);
        return;
    }
    const Size picture = texture->getContentSize();
    // The inset is capped at half the box and half the picture, so opposite corners never overlap.
    // In a box 30 wide, an inset of 20 becomes 15 and the middle column has no width.
    const float ix = std::min({sliceInset, size.width / 2, picture.width / 2});
    const float iy = std::min({sliceInset, size.height / 2, picture.height / 2});
    // Column and row edges (rows from the bottom), and the texture coordinates at each side of a
    // piece (v = 0 is the picture's top row); a stretched piece samples the middle texel's centre
    // all along, so that no neighbour blends in.
    const float xs[4] = {0, ix, size.width - ix, size.width};
    // For an inset of 10, a box 100 wide and a picture 40 wide, the columns break at 0, 10, 90 and
    // 100, and the corners sample u from 0 to 0.25 and from 0.75 to 1.
    const float ys[4] = {0, iy, size.height - iy, size.height};
    const float us[3][2] = {{0, ix / picture.width}, {0.5f, 0.5f}, {1 - ix / picture.width, 1}};
    const float vs[3][2] = {{1, 1 - iy / picture.height}, {0.5f, 0.5f}, {iy / picture.height, 0}};
    const RgbColor c = getColor();
    const uint8_t a = getOpacity();
    const RgbaColor tint{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                         static_cast<uint8_t>(c.b * a / 255), a};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Pieces are stored row by row from the bottom left, so slices[4] is the middle.
            VertexQuad& piece = slices[row * 3 + column];
            const float x0 = xs[column], x1 = xs[column + 1];
            const float y0 = ys[row], y1 = ys[row + 1];
            const float u0 = us[column][0], u1 = us[column][1];
            const float v0 = vs[row][0], v1 = vs[row][1];
            piece.bl = {{x0, y0, 0}, tint, {u0, v0}};
            piece.tl = {{x0, y1, 0}, tint, {u0, v1}};
            piece.br = {{x1, y0, 0}, tint, {u1, v0}};
            piece.tr = {{x1, y1, 0}, tint, {u1, v1}};
        }
    }
    // All nine pieces share one texture and go out in a single command.
    command.init(getGlobalDrawOrder(), texture->getName(), ShaderProgram::getBuiltin(),
                 BlendFunc::alphaPremultiplied(), slices, 9, transform);
    command.opaqueTexture = texture->isOpaque();
    renderer->addCommand(&command);
}

}  // namespace engine
