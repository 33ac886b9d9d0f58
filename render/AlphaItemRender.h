#pragma once
// Applies one side of a piece to the piece image: lays the side's mask picture over a diamond
// centred on the node's position (one cell wide and high) and scales what the target holds by
// the mask's alpha (keep) or by one minus it (erase). A side without a mask draws nothing.
// PieceImageBatch draws the board's sides from the diamond, the placement and the blends given
// here, many in one draw; a node draws one side on its own, the plain form the batch must match
// pixel for pixel.

#include <cstdint>
#include <memory>

#include "engine/render/DrawCommand.h"
#include "engine/render/Vertex.h"
#include "render/Edge.h"
#include "render/MeshNode.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

class AlphaItemRender : public MeshNode {
public:
    // A node holding a flat edge; null when the built-in shader program is not available.
    static AlphaItemRender* create();
    AlphaItemRender();
    ~AlphaItemRender() override;

    // Copies the side's kind and mask reference (the mask is not retained).
    void setEdge(const Edge& value) { edge = value; }

    // The blend factors a kind draws with: the source never reaches the target, the destination
    // is multiplied by the mask's alpha or by one minus it.
    static engine::BlendFunc blendForKind(int kind);

    // The diamond draw builds: kDiamondCorners corners in the node's frame for a content size of
    // `size`, with the mask's texture coordinates for `edge`'s kind, and two triangles over them.
    static constexpr int kDiamondCorners = 4;
    static constexpr int kDiamondIndexCount = 6;
    static constexpr uint16_t kDiamondIndices[kDiamondIndexCount] = {0, 1, 2, 0, 2, 3};
    static void diamondCorners(const Edge& edge, engine::Size size, engine::Vertex* corners);

    // Builds the diamond from the content size and submits it.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform) override;

private:
    Edge edge;
};
