#pragma once
// A 4 x 4 column-major matrix for node transforms and projections.

#include "engine/base/Types.h"

namespace engine {

struct Mat4 {
    // m[column * 4 + row]
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return Mat4(); }
    // Orthographic projection mapping [left, right] x [bottom, top] to clip space.
    static Mat4 ortho(float left, float right, float bottom, float top);

    Mat4 operator*(const Mat4& o) const;
    // Transforms the point (x, y, z, 1).
    Vec3 transformPoint(float x, float y, float z) const;
    Vec2 transformPoint(Vec2 p) const {
        Vec3 r = transformPoint(p.x, p.y, 0.0f);
        return {r.x, r.y};
    }
    // The axis-aligned box around `rect` transformed (its four corners).
    Rect transformRect(const Rect& rect) const;
    // The inverse of an affine transform (no projection part). A transform that flattens the
    // plane has none: its "inverse" maps every point to NaN.
    Mat4 inverseAffine() const;
};

}  // namespace engine
