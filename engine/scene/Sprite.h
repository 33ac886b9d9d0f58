#pragma once
// A textured rectangle the size of its texture (or of a part of it), anchored at its centre.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class ShaderProgram;

class Sprite : public Node {
public:
    // A sprite of a picture loaded through the texture cache; null (logged) when it cannot load.
    static Sprite* create(const std::string& pathOrName);
    static Sprite* createWithTexture(Texture* texture);
    // A sprite with no texture, drawing nothing until it gets one.
    static Sprite* create();

    // Shows the whole of `texture` and takes its size as content size.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture.get(); }
    // Shows only `rect` (pixels, origin top-left of the picture) of the texture.
    void setTextureRect(const Rect& rect);
    // Mirrors the picture top to bottom (render textures need it: their first row is the bottom).
    void setFlippedY(bool flipped);
    void setBlendFunc(BlendFunc value) { blend = value; }
    BlendFunc getBlendFunc() const { return blend; }
    // Draws only `polygon` of the rectangle: a convex polygon in the sprite's own coordinates
    // (from (0, 0) to its content size), its points in order, each showing the texture the
    // rectangle shows there. For pictures transparent outside it, which then look the same and
    // fill fewer pixels. Empty (the default) draws the whole rectangle.
    void setDrawnPolygon(std::vector<Vec2> polygon);
    const std::vector<Vec2>& getDrawnPolygon() const { return drawnPolygon; }

    void draw(Renderer* renderer, const Mat4& transform) override;

    Sprite();

protected:
    void updateQuad();

private:
    RefPtr<Texture> texture;
    Rect textureRect;
    bool flippedY = false;
    BlendFunc blend = BlendFunc::alphaPremultiplied();
    ShaderProgram* program = nullptr;  // built-in, kept by its own cache
    VertexQuad quad;
    QuadDrawCommand command;
    std::vector<Vec2> drawnPolygon;
    std::vector<Vertex> polygonVertices;
    std::vector<uint16_t> polygonIndices;  // a fan from the first point
    TriangleDrawCommand polygonCommand;
};

}  // namespace engine
