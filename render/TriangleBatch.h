#pragma once
// Triangles of one texture, program and blend gathered for one pass of the piece image batch, in
// chunks that the renderer's 16-bit indices can address, sent in the order they were gathered.
// A pass of a whole board is a few of these, whatever the number of pieces.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Vertex.h"

namespace engine {
class Renderer;
class ShaderProgram;
}  // namespace engine

// The fan of a convex polygon of up to eight corners, as indices: (count - 2) * 3 of them for
// `count` corners.
constexpr int kMaxFanCorners = 8;
constexpr uint16_t kFanIndices[(kMaxFanCorners - 2) * 3] = {0, 1, 2, 0, 2, 3, 0, 3, 4,
                                                            0, 4, 5, 0, 5, 6, 0, 6, 7};

class TriangleBatch {
public:
    // `inputsIn`, when given, must live as long as the batch.
    TriangleBatch(unsigned textureIn, engine::ShaderProgram* programIn, engine::BlendFunc blendIn,
                  const engine::ProgramInputs* inputsIn = nullptr)
        : texture(textureIn), program(programIn), blend(blendIn), inputs(inputsIn) {}

    // The chunk to append `corners` more corners to: the last one, or a new one when they would
    // not fit it.
    std::pair<std::vector<engine::Vertex>*, std::vector<uint16_t>*> roomFor(size_t corners);
    // Appends `count` corners moved by `by` and `indexCount` indices into them.
    void append(const engine::Vertex* corners, int count, const uint16_t* cornerIndices,
                int indexCount, engine::Vec2 by);
    // Queues one triangle command per chunk on `renderer`.
    void submit(engine::Renderer* renderer) const;

    const unsigned texture;
    engine::ShaderProgram* const program;
    const engine::BlendFunc blend;
    const engine::ProgramInputs* const inputs;

private:
    struct Chunk {
        std::vector<engine::Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    std::vector<Chunk> chunks;
};
