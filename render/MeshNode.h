#pragma once
// What the two mesh nodes of a piece image share (ItemRender, the picture's fan, and
// AlphaItemRender, an edge mask's diamond): an indexed triangle mesh drawn with the built-in
// program, and the command that submits it. The renderer copies the mesh when it is submitted.

#include <cstdint>
#include <memory>

#include "engine/base/RefCounted.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

class MeshNode : public engine::Node {
public:
    const engine::Vertex* getVertices() const { return vertices.get(); }
    const uint16_t* getIndices() const { return indices.get(); }
    int getVertexCount() const { return vertexCount; }
    int getIndexCount() const { return indexCount; }

protected:
    MeshNode();

    // A new autoreleased T; null when the built-in shader program is not available.
    template <typename T>
    static T* createMesh() {
        T* node = engine::makeAutoreleased<T>();
        return node->program ? node : nullptr;
    }

    // Makes room for `vertexCapacity` vertices and `indexCapacity` indices (kept when there is).
    void reserveMesh(int vertexCapacity, int indexCapacity);
    // Drops the mesh.
    void clearMesh();
    // Submits the mesh with `textureName` and `blend` under `transform`.
    void submitMesh(engine::Renderer* renderer, const engine::Mat4& transform, unsigned textureName,
                    engine::BlendFunc blend);

    engine::TriangleDrawCommand drawCommand;
    std::unique_ptr<engine::Vertex[]> vertices;
    std::unique_ptr<uint16_t[]> indices;
    int vertexCount = 0;
    int indexCount = 0;
    engine::ShaderProgram* program = nullptr;  // built-in, kept by its own cache

private:
    int vertexCapacity = 0;
    int indexCapacity = 0;
};
