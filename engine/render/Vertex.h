#pragma once
// The vertex record every draw command uses: 24 bytes of position, colour and texture coordinate.

#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// Position x, y, z (floats), colour r, g, b, a (bytes), texture coordinate u, v (floats).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors{0, 0, 0, 0};
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex record is 24 bytes");

// Four corners of a quad: bottom-left, top-left, bottom-right, top-right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tl;
    V3F_C4B_T2F br;
    V3F_C4B_T2F tr;
};

// Source and destination blend factors (GL enums).
struct BlendFunc {
    unsigned src = 1;      // GL_ONE
    unsigned dst = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Premultiplied colour over what is there: the default for sprites and labels.
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x0303}; }
    // Straight (not premultiplied) alpha over what is there.
    static constexpr BlendFunc alphaNonPremultiplied() { return {0x0302, 0x0303}; }
    // Replace the target, alpha included.
    static constexpr BlendFunc disable() { return {1, 0}; }
};

}  // namespace engine
