#pragma once
// The vertex record every draw command uses: 24 bytes of position, colour and texture coordinate.

#include <cstdint>

#include "engine/base/Types.h"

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

// Source and destination blend factors (GL enums).
struct BlendFunc {
    unsigned src = 1;       // GL_ONE
    unsigned dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Premultiplied colour over what is there: the default for sprites and labels.
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x0303}; }
    // Straight (not premultiplied) alpha over what is there.
    static constexpr BlendFunc alphaNonPremultiplied() { return {0x0302, 0x0303}; }
    // Replace the target, alpha included.
    static constexpr BlendFunc replace() { return {1, 0}; }
};

}  // namespace engine
