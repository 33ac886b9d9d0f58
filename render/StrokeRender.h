#pragma once
// Copies a finished piece shape into the piece's final image with a 2-pixel rim of its own edge
// colours: four copies shifted left, right, up and down, then the unshifted copy on top.

#include "engine/base/RefPtr.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

class StrokeRender : public engine::Node {
public:
    // How far the shifted copies move, in pixels.
    static constexpr float kRimWidth = 2.0f;
    // Quad 0 is the template, 1 to 4 the shifted copies, 5 the unshifted copy.
    static constexpr int kQuadCount = 6;

    // A node around `texture` (held while the node lives); null when `texture` is null or the
    // built-in shader program is not available.
    static StrokeRender* create(engine::Texture* texture);
    explicit StrokeRender(engine::Texture* texture);
    ~StrokeRender() override;

    // Fills the quads and submits the five copies at the node's origin.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform) override;

    engine::Texture* getTexture() const { return texture.get(); }
    const engine::VertexQuad* getQuads() const { return quads; }

private:
    engine::RefPtr<engine::Texture> texture;
    // Read by the renderer when it executes the commands, after draw returns.
    engine::VertexQuad quads[kQuadCount];
    engine::QuadDrawCommand quadCommands[kQuadCount - 1];
    engine::ShaderProgram* program = nullptr;  // built-in, kept by its own cache
};
