#include "screens/CircleIndex.h"

#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

CircleIndex* CircleIndex::create(int count, const std::string& dot, const std::string& selected) {
    CircleIndex* index = engine::makeAutoreleased<CircleIndex>();
    index->initWith(count, dot, selected);
    return index;
}

// The counted references release both textures.
CircleIndex::~CircleIndex() = default;

void CircleIndex::initWith(int count, const std::string& dot, const std::string& selected) {
    dotCount = count;
    if (count <= 1)
        return;
    engine::TextureCache* cache = engine::Controller::getInstance()->getTextureCache();
    dotTexture = cache->getOrLoad(dot);
    selectedTexture = cache->getOrLoad(selected);
    if (!dotTexture || !selectedTexture) {
        // The cache has named the file; a row of invisible dots would only mislead.
        ENGINE_LOG_WARN("screens", "page dots: a dot picture is missing; no dots shown");
        dotTexture = nullptr;
        selectedTexture = nullptr;
        return;
    }
    const int r = dotTexture->getPixelWidth() / 2;
    // The row: `count` dots of width 2r with gaps between them, centred on the origin.
    const auto total = static_cast<float>(kDotGap * count - kDotGap + 2 * r * count);
    float x = static_cast<float>(r) - total / 2;
    for (int i = 0; i < count; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(dotTexture.get());
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        sprite->setTag(i);
        sprite->setPosition(x, 0);
        addChild(sprite);
        x += static_cast<float>(2 * r + kDotGap);
    }
}

void CircleIndex::setCurIndex(int index) {
    if (dotCount <= 1 || !dotTexture)
        return;
    for (int i = 0; i < dotCount; ++i) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(getChildByTag(i)))
            sprite->setTexture(i == index ? selectedTexture.get() : dotTexture.get());
    }
}
