#include "screens/CircleIndex.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kFont = "fonts/puzzle.fnt";
constexpr float kCompactScale = 0.6f;  // of the 48 px font: the height of a row of dots, roughly

std::string pageNumber(int index, int count) {
    return "page " + std::to_string(index + 1) + " / " + std::to_string(count);
}

}  // namespace

CircleIndex* CircleIndex::create(int count, const std::string& dot, const std::string& selected,
                                 float width) {
    CircleIndex* index = engine::makeAutoreleased<CircleIndex>();
    index->initWith(count, dot, selected, width);
    return index;
}

// The counted references release both textures.
CircleIndex::~CircleIndex() = default;

void CircleIndex::initWith(int count, const std::string& dot, const std::string& selected,
                           float width) {
    dotCount = count;
    if (count <= 1)
        return;
    engine::TextureCache* cache = engine::nodeServices().textureCache;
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
    if (width > 0 && total > width) {
        compact = engine::Label::createWithFont(kFont, pageNumber(0, count));
        compact->setName(kCompactName);
        // The widest text it will show ("page 27 / 27") sets the scale, so it does not change
        // from page to page.
        compact->setString(pageNumber(count - 1, count));
        const float wide = compact->getContentSize().width * kCompactScale;
        compact->setScale(wide > width && wide > 0 ? kCompactScale * width / wide : kCompactScale);
        compact->setString(pageNumber(0, count));
        addChild(compact);
        return;
    }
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
    if (compact && index >= 0 && index < dotCount)
        compact->setString(pageNumber(index, dotCount));
    if (dotCount <= 1 || !dotTexture)
        return;
    for (int i = 0; i < dotCount; ++i) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(getChildByTag(i)))
            sprite->setTexture(i == index ? selectedTexture.get() : dotTexture.get());
    }
}
