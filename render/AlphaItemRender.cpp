#include "render/AlphaItemRender.h"

#include <algorithm>
#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr RgbaColor kOpaqueWhite{255, 255, 255, 255};

}  // namespace

AlphaItemRender* AlphaItemRender::create() {
    return createMesh<AlphaItemRender>();
}

AlphaItemRender::AlphaItemRender() {
    // The position is the diamond's centre, and a turn turns it about that centre.
    setAnchorPoint(Vec2(0, 0));
}

AlphaItemRender::~AlphaItemRender() = default;

BlendFunc AlphaItemRender::blendForKind(int kind) {
    switch (kind) {
        case kEdgeKeepTransparent:
        case kEdgeMirroredKeepTransparent:
            return {BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha};
        case kEdgeFlat:
            return {BlendFactor::Zero, BlendFactor::One};
        default:
            return {BlendFactor::Zero, BlendFactor::SourceAlpha};
    }
}

void AlphaItemRender::diamondCorners(const Edge& edge, Size size, Vertex* corners) {
    const float w = size.width;
    const float h = size.height;
    // The mask's corners go onto the diamond's corners, so its main diagonal (top-left to
    // bottom-right) lies on the piece side.
    corners[0] = {Vec3{0, h / 2, 0}, kOpaqueWhite, TexCoord{0, 0}};
    corners[1] = {Vec3{w / 2, 0, 0}, kOpaqueWhite, TexCoord{1, 0}};
    corners[2] = {Vec3{0, -h / 2, 0}, kOpaqueWhite, TexCoord{1, 1}};
    corners[3] = {Vec3{-w / 2, 0, 0}, kOpaqueWhite, TexCoord{0, 1}};
    if (edge.kind == kEdgeMirroredKeepTransparent || edge.kind == kEdgeMirroredKeepOpaque) {
        // Mirrored across the main diagonal.
        std::swap(corners[1].texCoord, corners[3].texCoord);
    }
}

void AlphaItemRender::draw(Renderer* renderer, const Mat4& transform) {
    if (!edge.mask)
        return;
    reserveMesh(kDiamondCorners, kDiamondIndexCount);
    vertexCount = kDiamondCorners;
    diamondCorners(edge, getContentSize(), vertices.get());
    indexCount = kDiamondIndexCount;
    std::copy(kDiamondIndices, kDiamondIndices + kDiamondIndexCount, indices.get());

    submitMesh(renderer, transform, edge.mask->getName(), blendForKind(edge.kind));
}
