/*
 * Defines plain value types that are copied freely and own nothing. Rect is built from a Vec2
 * origin and a Size, and its edge getters derive the far sides on each call, so containsPoint and
 * intersection work from the same edges. Nothing enforces a positive width or height.
 */
#pragma once
// Small value types shared by the whole engine: points, sizes, rectangles, colours.

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Exact float comparison with no tolerance: results of different calculations may differ by
    // rounding, and a NaN coordinate equals nothing, itself included.
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // Inclusive of the left and bottom edges, exclusive of the right and top ones.
    bool containsPoint(Vec2 p) const {
        // With half-open edges, neighbours never both claim a point: x = 10 is outside a rectangle
        // spanning 0 to 10 and inside one starting at 10. A negative size contains nothing, and
        // neither does a NaN point, since its comparisons are false.
        return p.x >= getMinX() && p.x < getMaxX() && p.y >= getMinY() && p.y < getMaxY();
    }
    // The overlap of two rectangles; empty (zero size) when they do not meet.
    Rect intersection(const Rect& o) const;
};

inline Rect Rect::intersection(const Rect& o) const {
    float x0 = std::fmax(getMinX(), o.getMinX());
    float y0 = std::fmax(getMinY(), o.getMinY());
    float x1 = std::fmin(getMaxX(), o.getMaxX());
    float y1 = std::fmin(getMaxY(), o.getMaxY());
    // Rectangles that only share an edge count as not meeting. Without this return, separate ones
    // would yield a negative size.
    if (x1 <= x0 || y1 <= y0)
        return Rect(x0, y0, 0.0f, 0.0f);
    // For (0, 0, 10, 10) and (6, 4, 10, 10) the corners are (6, 4) and (10, 10), giving (6, 4, 4,
    // 6).
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Defaults to white, unlike FloatColor, which starts as fully transparent black.
struct RgbColor {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(RgbColor o) const { return r == o.r && g == o.g && b == o.b; }
};

struct RgbaColor {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(RgbaColor o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

struct FloatColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

}  // namespace engine
