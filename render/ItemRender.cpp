#include "render/ItemRender.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

using namespace engine;

namespace {

constexpr RgbaColor kOpaqueWhite{255, 255, 255, 255};

}  // namespace

ItemRender* ItemRender::create() {
    return createMesh<ItemRender>();
}

ItemRender::ItemRender() = default;

ItemRender::~ItemRender() = default;

void ItemRender::setParam(int column, int row, int gridSize, Texture* pictureIn) {
    clearMesh();
    if (!pictureIn || gridSize <= 0) {
        ENGINE_LOG_WARN("pieces", "piece mesh needs a picture and a grid size above 0 (got %s, %d)",
                        pictureIn ? "a picture" : "none", gridSize);
        picture.reset();
        return;
    }
    const Size size = pictureIn->getContentSize();
    cellWidth = size.width / static_cast<float>(gridSize);
    cellHeight = size.height / static_cast<float>(gridSize);
    cellCenterX = (static_cast<float>(column) + 0.5f) * cellWidth;
    cellCenterY = (static_cast<float>(row) + 0.5f) * cellHeight;
    picture = pictureIn;
    setPosition(cellWidth, cellHeight);

    reserveMesh(kMaxVertices, (kMaxVertices - 2) * 3);
    vertexCount = meshCorners(column, row, gridSize, size, vertices.get());
    // A fan from the first corner.
    indexCount = (vertexCount - 2) * 3;
    for (int k = 0; k + 2 < vertexCount; ++k) {
        indices[k * 3] = 0;
        indices[k * 3 + 1] = static_cast<uint16_t>(k + 1);
        indices[k * 3 + 2] = static_cast<uint16_t>(k + 2);
    }
}

Vertex ItemRender::meshCorner(int column, int row, int gridSize, Size pictureSize, float x,
                              float y) {
    const float W = pictureSize.width;
    const float H = pictureSize.height;
    const float centreX = (static_cast<float>(column) + 0.5f) * (W / static_cast<float>(gridSize));
    const float centreY = (static_cast<float>(row) + 0.5f) * (H / static_cast<float>(gridSize));
    Vertex corner;
    corner.position = Vec3{x, y, 0.0f};
    corner.color = kOpaqueWhite;
    // Textured with the picture in place.
    // NOTE: the clamp only removes float rounding at the picture's edges (1.0000001); the
    // extension never leaves the picture.
    corner.texCoord.u = std::clamp((centreX + x) / W, 0.0f, 1.0f);
    corner.texCoord.v = std::clamp((centreY - y) / H, 0.0f, 1.0f);
    return corner;
}

int ItemRender::meshCorners(int column, int row, int gridSize, Size pictureSize, Vertex* corners) {
    const float W = pictureSize.width;
    const float H = pictureSize.height;
    const float cellWidth = W / static_cast<float>(gridSize);
    const float cellHeight = H / static_cast<float>(gridSize);
    const float centreX = (static_cast<float>(column) + 0.5f) * cellWidth;
    const float centreY = (static_cast<float>(row) + 0.5f) * cellHeight;
    int count = 0;
    // One corner at (x, y) from the cell centre.
    auto append = [&](float x, float y) {
        corners[count++] = meshCorner(column, row, gridSize, pictureSize, x, y);
    };
    const float hw = cellWidth / 2;
    const float hh = cellHeight / 2;
    // Clockwise with y up: top, right, bottom, left. A side is flat when the half-cell extension
    // beyond it would leave the picture, which is exactly when it lies on the border.
    if ((centreY - cellHeight) / H < 0) {
        append(-hw, hh);
        append(hw, hh);
    } else {
        append(0, cellHeight);
    }
    if ((centreX + cellWidth) / W > 1) {
        append(hw, hh);
        append(hw, -hh);
    } else {
        append(cellWidth, 0);
    }
    if ((centreY + cellHeight) / H > 1) {
        append(hw, -hh);
        append(-hw, -hh);
    } else {
        append(0, -cellHeight);
    }
    if ((centreX - cellWidth) / W < 0) {
        append(-hw, -hh);
        append(-hw, hh);
    } else {
        append(-cellWidth, 0);
    }
    return count;
}

void ItemRender::draw(Renderer* renderer, const Mat4& transform) {
    if (!picture || vertexCount == 0)
        return;
    // Replace what the target holds, alpha included: the masks then scale it.
    submitMesh(renderer, transform, picture->getName(), BlendFunc::replace());
}
