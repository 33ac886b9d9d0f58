#pragma once
// The vertex record every draw command uses: 24 bytes of position, colour and texture coordinate.

#include <cstdint>

#include "engine/base/Types.h"
#include "engine/render/BlendFunc.h"

namespace engine {

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// Position x, y, z (floats), colour r, g, b, a (bytes), texture coordinate u, v (floats).
struct Vertex {
    Vec3 position;
    RgbaColor color{0, 0, 0, 0};
    TexCoord texCoord;
};
static_assert(sizeof(Vertex) == 24, "the vertex record is 24 bytes");

// Four corners of a quad: bottom-left, top-left, bottom-right, top-right.
struct VertexQuad {
    Vertex bl;
    Vertex tl;
    Vertex br;
    Vertex tr;
};

}  // namespace engine
