#include "render/StrokeRender.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

using namespace engine;

namespace {

constexpr RgbaColor kOpaqueWhite{255, 255, 255, 255};

// Shifts of quads 1 to 4: left, right, up, down.
constexpr Vec2 kShifts[4] = {{-StrokeRender::kRimWidth, 0},
                             {StrokeRender::kRimWidth, 0},
                             {0, StrokeRender::kRimWidth},
                             {0, -StrokeRender::kRimWidth}};

void shiftQuad(VertexQuad& quad, Vec2 by) {
    for (Vertex* corner : {&quad.bl, &quad.tl, &quad.br, &quad.tr}) {
        corner->position.x += by.x;
        corner->position.y += by.y;
    }
}

}  // namespace

StrokeRender* StrokeRender::create(Texture* texture) {
    if (!texture) {
        ENGINE_LOG_WARN("pieces", "stroke node needs a texture");
        return nullptr;
    }
    StrokeRender* node = makeAutoreleased<StrokeRender>(texture);
    if (!node->program)
        return nullptr;
    return node;
}

StrokeRender::StrokeRender(Texture* textureIn)
    : texture(textureIn), program(ShaderProgram::getBuiltin()) {}

StrokeRender::~StrokeRender() = default;

void StrokeRender::draw(Renderer* renderer, const Mat4& transform) {
    if (!texture)
        return;
    const Size size = texture->getContentSize();
    const float w = size.width;
    const float h = size.height;
    // Pixel for pixel and upright: the texture's first row (a render texture's bottom) at y = 0.
    VertexQuad& base = quads[0];
    base.bl = {Vec3{0, 0, 0}, kOpaqueWhite, TexCoord{0, 0}};
    base.tl = {Vec3{0, h, 0}, kOpaqueWhite, TexCoord{0, 1}};
    base.br = {Vec3{w, 0, 0}, kOpaqueWhite, TexCoord{1, 0}};
    base.tr = {Vec3{w, h, 0}, kOpaqueWhite, TexCoord{1, 1}};
    for (int i = 1; i < kQuadCount; ++i) quads[i] = base;
    for (int i = 0; i < 4; ++i) shiftQuad(quads[i + 1], kShifts[i]);

    const BlendFunc blend{BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
    // Same depth order for all five, so they run in submission order and the unshifted copy
    // ends on top.
    for (int i = 1; i < kQuadCount; ++i) {
        quadCommands[i - 1].init(getGlobalDrawOrder(), texture->getName(), program, blend,
                                 &quads[i], 1, transform);
        renderer->addCommand(&quadCommands[i - 1]);
    }
}
