/*
 * Gathers shifted copies of polygon corners into chunks, then queues one draw command for each
 * chunk that has indices. append asks roomFor for a chunk before copying, so the corners of one
 * call are never split between two chunks.
 */
#include "render/TriangleBatch.h"

#include "engine/base/Mat4.h"
#include "engine/render/Renderer.h"

using namespace engine;

std::pair<std::vector<Vertex>*, std::vector<uint16_t>*> TriangleBatch::roomFor(size_t corners) {
    if (chunks.empty() || chunks.back().vertices.size() + corners > Renderer::kMaxBatchVertices)
        chunks.emplace_back();
    // These point into an element of chunks, so a later call that adds a chunk may invalidate
    // them.
    return {&chunks.back().vertices, &chunks.back().indices};
}

void TriangleBatch::append(const Vertex* corners, int count, const uint16_t* cornerIndices,
                           int indexCount, Vec2 by) {
    auto [vertices, indices] = roomFor(static_cast<size_t>(count));
    // Read before the corners are added: with 40 vertices already in the chunk, corner index 2 is
    // stored as 42.
    const uint16_t first = static_cast<uint16_t>(vertices->size());
    for (int k = 0; k < count; ++k) {
        Vertex corner = corners[k];
        corner.position.x += by.x;
        corner.position.y += by.y;
        vertices->push_back(corner);
    }
    for (int k = 0; k < indexCount; ++k)
        indices->push_back(static_cast<uint16_t>(first + cornerIndices[k]));
}

void TriangleBatch::submit(Renderer* renderer) const {
    for (const Chunk& chunk : chunks) {
        if (chunk.indices.empty())
            continue;
        TriangleDrawCommand command;
        command.init(
            0.0f, texture, program, blend,
            {chunk.vertices.data(), chunk.indices.data(), static_cast<int>(chunk.vertices.size()),
             static_cast<int>(chunk.indices.size())},
            Mat4::identity());
        command.inputs = inputs;
        renderer->addCommand(&command);
    }
}
