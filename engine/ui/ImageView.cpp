#include "engine/ui/ImageView.h"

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
    setContentSize(texture->getContentSize());
    return true;
}

void ImageView::draw(Renderer* renderer, const Mat4& transform) {
    const Size& size = getContentSize();
    submitPicture(renderer, transform, texture.get(), Rect(0, 0, size.width, size.height), 1.0f,
                  quad, command);
}

}  // namespace engine
