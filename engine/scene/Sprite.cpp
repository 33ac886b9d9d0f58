/*
 * Draws a texture, or a part of it, either as one quad or as a convex polygon cut from that quad.
 * Setting a texture sets the texture rect, which in turn sets the content size, so a smaller rect
 * must be set after the texture. On each draw the quad is rebuilt from the current size, colour
 * and opacity, and the polygon path then takes its colour and texture coordinates from that quad.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {

Sprite* Sprite::create(const std::string& pathOrName) {
    Texture* texture = nodeServices().textureCache->getOrLoad(pathOrName);
    if (!texture)
        return nullptr;
    return createWithTexture(texture);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = makeAutoreleased<Sprite>();
    sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::create() {
    return makeAutoreleased<Sprite>();
}

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    program = ShaderProgram::getBuiltin();
}

void Sprite::setTexture(Texture* value) {
    texture = value;
    // A null texture leaves the rect and the content size as they were; draw then submits nothing.
    if (value) {
        setTextureRect(Rect(0, 0, value->getContentSize().width, value->getContentSize().height));
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect = rect;
    setContentSize(rect.size);
}

void Sprite::setFlippedY(bool flipped) {
    flippedY = flipped;
}

void Sprite::setDrawnPolygon(std::vector<Vec2> polygon) {
    drawnPolygon = std::move(polygon);
    polygonIndices.clear();
    // Every triangle starts at point 0, so n points give n - 2 triangles: four points give 0, 1, 2
    // and 0, 2, 3. Fewer than three points give no indices, and draw falls back to the whole quad.
    for (size_t k = 2; k < drawnPolygon.size(); ++k) {
        polygonIndices.push_back(0);
        polygonIndices.push_back(static_cast<uint16_t>(k - 1));
        polygonIndices.push_back(static_cast<uint16_t>(k));
    }
}

// Divides by the texture's size, so a texture must be set; draw checks that first.
void Sprite::updateQuad() {
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float tw = texture->getContentSize().width;
    const float th = texture->getContentSize().height;
    // Texture rows: v = 0 is the picture's first row (its top for loaded pictures).
    float u0 = textureRect.getMinX() / tw, u1 = textureRect.getMaxX() / tw;
    float vTop = textureRect.getMinY() / th, vBottom = textureRect.getMaxY() / th;
    // For a rect covering the whole texture, vTop 0 and vBottom 1 trade places, so the first row
    // lands at the bottom edge.
    if (flippedY)
        std::swap(vTop, vBottom);

    const RgbColor c = getColor();
    const uint8_t a = getOpacity();
    // Premultiplied textures need premultiplied vertex colours for opacity to fade evenly.
    const RgbaColor tint{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                         static_cast<uint8_t>(c.b * a / 255), a};
    quad.bl = {{0, 0, 0}, tint, {u0, vBottom}};
    quad.tl = {{0, h, 0}, tint, {u0, vTop}};
    quad.br = {{w, 0, 0}, tint, {u1, vBottom}};
    quad.tr = {{w, h, 0}, tint, {u1, vTop}};
}

void Sprite::draw(Renderer* renderer, const Mat4& transform) {
    if (!texture || !program)
        return;
    updateQuad();
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    // The size check also keeps the divisions by w and h below from dividing by zero.
    if (drawnPolygon.size() < 3 || w <= 0.0f || h <= 0.0f) {
        command.init(getGlobalDrawOrder(), texture->getName(), program, blend, &quad, 1, transform);
        command.opaqueTexture = texture->isOpaque();
        renderer->addCommand(&command);
        return;
    }
    // Each point takes the colour and the texture coordinates the quad has there.
    const TexCoord low = quad.bl.texCoord;
    // Two opposite corners are enough to interpolate from, and any flip is already in them. A
    // point at a quarter of the width gets low.u plus a quarter of the u span.
    const TexCoord high = quad.tr.texCoord;
    polygonVertices.clear();
    for (const Vec2& point : drawnPolygon) {
        const float s = point.x / w;
        const float t = point.y / h;
        polygonVertices.push_back({{point.x, point.y, 0.0f},
                                   quad.bl.color,
                                   {low.u + (high.u - low.u) * s, low.v + (high.v - low.v) * t}});
    }
    TriangleDrawCommand::Triangles triangles;
    triangles.verts = polygonVertices.data();
    triangles.indices = polygonIndices.data();
    triangles.vertCount = static_cast<int>(polygonVertices.size());
    triangles.indexCount = static_cast<int>(polygonIndices.size());
    polygonCommand.init(getGlobalDrawOrder(), texture->getName(), program, blend, triangles,
                        transform);
    polygonCommand.opaqueTexture = texture->isOpaque();
    renderer->addCommand(&polygonCommand);
}

}  // namespace engine
