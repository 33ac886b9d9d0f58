#include "engine/base/Mat4.h"

#include <algorithm>
#include <limits>

namespace engine {

Mat4 Mat4::ortho(float left, float right, float bottom, float top) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -1.0f;
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    return r;
}

Rect Mat4::transformRect(const Rect& rect) const {
    const Vec2 corners[4] = {transformPoint(Vec2(rect.getMinX(), rect.getMinY())),
                             transformPoint(Vec2(rect.getMaxX(), rect.getMinY())),
                             transformPoint(Vec2(rect.getMinX(), rect.getMaxY())),
                             transformPoint(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

Vec3 Mat4::transformPoint(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

Mat4 Mat4::inverseAffine() const {
    // Only the 2D part matters for the engine's transforms: invert the upper-left 2 x 2 block
    // and the translation; z passes through.
    float a = m[0], b = m[4], c = m[1], d = m[5];
    float det = a * d - b * c;
    Mat4 r;
    if (det == 0.0f) {
        // A transform that flattens the plane (a scale of 0) has no inverse: every point maps to
        // no place at all (NaN), which no box contains, so a node scaled to nothing is never hit.
        for (float& value : r.m) value = std::numeric_limits<float>::quiet_NaN();
        return r;
    }
    float inv = 1.0f / det;
    r.m[0] = d * inv;
    r.m[4] = -b * inv;
    r.m[1] = -c * inv;
    r.m[5] = a * inv;
    float tx = m[12], ty = m[13];
    r.m[12] = -(r.m[0] * tx + r.m[4] * ty);
    r.m[13] = -(r.m[1] * tx + r.m[5] * ty);
    r.m[14] = -m[14];
    return r;
}

}  // namespace engine
