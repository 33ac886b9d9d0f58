/*
 * Runs the zoom as two mirrored animations joined by a tap. The thumbnail's centre and scale are
 * read once at the start, set the picture's first pose and are captured by value as the target of
 * the way back. The picture is a child of the dimming layer, so taking the layer off the screen
 * ends both.
 */
#include "screens/PictureZoom.h"

#include "engine/actions/Action.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

using engine::ImageView;
using engine::Layout;
using engine::Size;
using engine::Vec2;

Layout* showPictureZoom(engine::Scene* screen, engine::Node* thumbnail, const std::string& picture,
                        const char* layerName) {
    const Size thumbSize = thumbnail->getContentSize();
    // World coordinates serve as positions inside the layer because the layer sits at the screen's
    // origin; this relies on the screen itself being neither moved nor scaled.
    const Vec2 thumbCentre =
        thumbnail->convertToWorldSpace(Vec2(thumbSize.width / 2, thumbSize.height / 2));
    const float thumbScaleX = thumbnail->getScaleX();
    const float thumbScaleY = thumbnail->getScaleY();
    const Size size = screen->getContentSize();

    engine::nodeServices().textureCache->getOrLoadSquare(picture);
    ImageView* full = ImageView::create(picture);
    full->setAnchorPoint(Vec2(0.5f, 0.5f));
    full->setPosition(thumbCentre);
    // The start matches the thumbnail if both have the same content size: at scale 0.25, a picture
    // 640 wide starts 160 wide and grows to 640.
    full->setScale(thumbScaleX, thumbScaleY);
    // Until the zoom-in ends the picture ignores taps; the layer swallows them meanwhile.
    full->runAction(engine::Parallel::create(
        {engine::MoveTo::create(kPictureZoomSeconds, Vec2(size.width / 2, size.height / 2)),
         engine::Sequence::create(
             {engine::ScaleTo::create(kPictureZoomSeconds, 1.0f),
              engine::CallFunction::create([full] { full->setTouchEnabled(true); })})}));

    Layout* layer = Layout::create();
    layer->setName(layerName);
    layer->setContentSize(size);
    layer->setPosition(0, 0);
    layer->setTouchEnabled(true);
    layer->setBackgroundKind(Layout::BackgroundKind::Solid);
    layer->setBackgroundColor(engine::RgbColor{0, 0, 0});
    layer->setBackgroundOpacity(kPictureZoomDimming);
    layer->addChild(full);
    screen->addChild(layer);

    full->setClickHandler(
        [full, layer, thumbCentre, thumbScaleX, thumbScaleY](engine::RefCounted*) {
            // A second tap while the picture travels back does nothing.
            full->setTouchEnabled(false);
            // Move and scale last equally long, so the call after the scaling comes when the
            // picture is back in place.
            full->runAction(engine::Parallel::create(
                {engine::MoveTo::create(kPictureZoomSeconds, thumbCentre),
                 engine::Sequence::create(
                     {engine::ScaleTo::create(kPictureZoomSeconds, thumbScaleX, thumbScaleY),
                      engine::CallFunction::create([layer] {
                          // The call runs inside the picture's own action: keep the layer (and the
                          // picture) alive until the frame ends.
                          layer->retain();
                          // Balances the retain above, so the layer is not leaked.
                          layer->autorelease();
                          layer->removeFromParent();
                      })})}));
        });
    return layer;
}
