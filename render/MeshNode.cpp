/*
 * Keeps a mesh's vertex and index arrays for derived nodes to fill, reusing them while they are
 * large enough, and submits them as one draw command.
 */
#include "render/MeshNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

using namespace engine;

MeshNode::MeshNode() : program(ShaderProgram::getBuiltin()) {}

void MeshNode::reserveMesh(int vertexCapacityIn, int indexCapacityIn) {
    // Growing discards the old vertices and leaves vertexCount as it was, so reserve first, then
    // fill and set the counts.
    if (vertexCapacityIn > vertexCapacity) {
        vertices = std::make_unique<Vertex[]>(static_cast<size_t>(vertexCapacityIn));
        vertexCapacity = vertexCapacityIn;
    }
    if (indexCapacityIn > indexCapacity) {
        indices = std::make_unique<uint16_t[]>(static_cast<size_t>(indexCapacityIn));
        indexCapacity = indexCapacityIn;
    }
}

void MeshNode::clearMesh() {
    vertices.reset();
    indices.reset();
    vertexCount = indexCount = 0;
    // With a capacity left above zero, the next reserveMesh could skip allocating and leave the
    // array null.
    vertexCapacity = indexCapacity = 0;
}

void MeshNode::submitMesh(Renderer* renderer, const Mat4& transform, unsigned textureName,
                          BlendFunc blend) {
    drawCommand.init(0.0f, textureName, program, blend,
                     {vertices.get(), indices.get(), vertexCount, indexCount}, transform);
    renderer->addCommand(&drawCommand);
}
