#pragma once
// The first layer of a piece image: the part of the puzzle picture one piece may cover (its cell
// plus a triangle half a cell deep beyond every inner side), drawn as one triangle fan that
// replaces what the target holds. The edge masks drawn over it cut the jigsaw outline.
// The board's pieces are drawn by PieceImageBatch, many in one draw, from the fan meshCorners
// makes; a node draws one piece image on its own, the plain form the batch must match pixel for
// pixel.

#include <cstdint>
#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"
#include "render/MeshNode.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

class ItemRender : public MeshNode {
public:
    // Corners of the largest mesh (a board of one piece: the cell rectangle, every corner twice).
    static constexpr int kMaxVertices = 8;

    // A node with no mesh; null when the built-in shader program is not available.
    static ItemRender* create();
    ItemRender();
    ~ItemRender() override;

    // Builds the mesh of the cell in `column` (0 = left) and `row` (0 = top) of a `gridSize` x
    // `gridSize` cut of `picture`, holds the picture and places the node at (cellWidth,
    // cellHeight), the cell centre of a target twice the cell size.
    void setParam(int column, int row, int gridSize, engine::Texture* picture);

    // The corners setParam makes for that cell of a picture of `pictureSize`, from the cell
    // centre and textured with the picture in place, into `corners` (room for kMaxVertices):
    // how many there are, a fan from the first.
    static int meshCorners(int column, int row, int gridSize, engine::Size pictureSize,
                           engine::Vertex* corners);
    // One such corner, at (x, y) from the cell centre (y up).
    static engine::Vertex meshCorner(int column, int row, int gridSize, engine::Size pictureSize,
                                     float x, float y);

    // Submits the mesh (nothing before setParam).
    void draw(engine::Renderer* renderer, const engine::Mat4& transform) override;

    float getCellCenterX() const { return cellCenterX; }
    float getCellCenterY() const { return cellCenterY; }
    float getCellWidth() const { return cellWidth; }
    float getCellHeight() const { return cellHeight; }
    engine::Texture* getPicture() const { return picture.get(); }

private:
    float cellCenterX = 0.0f;  // picture pixels from the picture's left edge
    float cellCenterY = 0.0f;  // picture pixels from the picture's top edge
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    engine::RefPtr<engine::Texture> picture;
};
