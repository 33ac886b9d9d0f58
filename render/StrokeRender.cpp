#include "render/StrokeRender.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

using namespace engine;

namespace {

constexpr RgbaColor kOpaqueWhite{255, 255, 255, 255};

// Every copy is blended over what is there by its own alpha.
constexpr BlendFunc kCopyBlend = BlendFunc::alphaNonPremultiplied();

// Shifts of quads 1 to 4: left, right, up, down.
constexpr Vec2 kShifts[4] = {{-StrokeRender::kRimWidth, 0},
                             {StrokeRender::kRimWidth, 0},
                             {0, StrokeRender::kRimWidth},
                             {0, -StrokeRender::kRimWidth}};

// How far the outline polygons are grown beyond the outline, in pixels: more than any rounding
// of the rasteriser, so that no pixel the shape covers is left out.
constexpr float kOutlineMargin = 1.0f;

void shiftQuad(VertexQuad& quad, Vec2 by) {
    for (Vertex* corner : {&quad.bl, &quad.tl, &quad.br, &quad.tr}) {
        corner->position.x += by.x;
        corner->position.y += by.y;
    }
}

float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of `points`, counter-clockwise (monotone chain); repeated points drop out.
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3)
        return points;
    std::vector<Vec2> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Keeps the part of the convex polygon on the side of one axis-aligned line: x >= limit (axis 0,
// keepAbove), x <= limit (axis 0, !keepAbove), and likewise for y (axis 1).
std::vector<Vec2> clipPolygon(const std::vector<Vec2>& polygon, int axis, float limit,
                              bool keepAbove) {
    std::vector<Vec2> result;
    auto coordinate = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](Vec2 p) {
        return keepAbove ? coordinate(p) >= limit : coordinate(p) <= limit;
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[(i + 1) % polygon.size()];
        if (inside(a))
            result.push_back(a);
        if (inside(a) != inside(b)) {
            const float t = (limit - coordinate(a)) / (coordinate(b) - coordinate(a));
            result.push_back(a + (b - a) * t);
        }
    }
    return result;
}

// The one-pass rim: the vertex shader of the built-in program without the colour, and a fragment
// shader with the precision lines, the rim width in texels of the page and the bevel's strength
// filled in (%s, then %.9g twice and %#.9g twice, always with a decimal point).
constexpr const char* kOnePassVertexSource = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying highp vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_texCoord = a_texCoord;
}
)";
constexpr const char* kOnePassFragmentSource = R"(%s
varying highp vec2 v_texCoord;
uniform sampler2D u_texture;
const vec2 rim = vec2(%.9g, %.9g);
// How much the bevel lightens toward white and darkens, at its strongest (0 without one).
const float light = %#.9g;
const float dark = %#.9g;
// One copy blended over what is there by its own alpha, all four channels alike.
vec4 over(vec4 below, vec4 copy) {
    return copy * copy.a + below * (1.0 - copy.a);
}
void main() {
    // A copy shifted by s shows at this pixel what the page holds s before it.
    vec4 right = texture2D(u_texture, v_texCoord + vec2(rim.x, 0.0));
    vec4 left = texture2D(u_texture, v_texCoord - vec2(rim.x, 0.0));
    vec4 below = texture2D(u_texture, v_texCoord - vec2(0.0, rim.y));
    vec4 above = texture2D(u_texture, v_texCoord + vec2(0.0, rim.y));
    vec4 result = over(vec4(0.0), right);
    result = over(result, left);
    result = over(result, below);
    result = over(result, above);
    // The bevel: a band of the rim's width inside the shape where it ends toward the upper left
    // (lit) or toward the lower right (shaded); the colours are premultiplied.
    vec4 shape = texture2D(u_texture, v_texCoord);
    float lit = clamp(shape.a - min(left.a, above.a), 0.0, 1.0) * light;
    float shaded = clamp(shape.a - min(right.a, below.a), 0.0, 1.0) * dark;
    shape.rgb = mix(shape.rgb, vec3(shape.a), lit) * (1.0 - shaded);
    gl_FragColor = over(result, shape);
}
)";

// The bevel's strength: toward white on the lit edges, toward black on the shaded ones.
constexpr double kBevelLight = 0.5;
constexpr double kBevelDark = 0.3;

bool bevelShown = false;

// Appends the convex polygon of `count` `corners` (image pixels) as a fan at `at` in the target
// sampling the page at `source`.
void appendOnePassFan(const Vec2* corners, size_t count, Vec2 at, Vec2 source, Size pageSize,
                      std::vector<Vertex>& vertices, std::vector<uint16_t>& indices) {
    if (count < 3)
        return;
    const uint16_t first = static_cast<uint16_t>(vertices.size());
    for (size_t k = 0; k < count; ++k) {
        const Vec2 corner = corners[k];
        const TexCoord texCoord{(source.x + corner.x) / pageSize.width,
                                (source.y + corner.y) / pageSize.height};
        vertices.push_back({Vec3{at.x + corner.x, at.y + corner.y, 0}, kOpaqueWhite, texCoord});
    }
    for (size_t k = 1; k + 1 < count; ++k) {
        indices.push_back(first);
        indices.push_back(static_cast<uint16_t>(first + k));
        indices.push_back(static_cast<uint16_t>(first + k + 1));
    }
}

}  // namespace

ShaderProgram* StrokeRender::getOnePassProgram(int pageWidth, int pageHeight) {
    if (pageWidth <= 0 || pageHeight <= 0)
        return nullptr;
    const double rimU = kRimWidth / pageWidth, rimV = kRimWidth / pageHeight;
    char fragment[4096];
    std::snprintf(fragment, sizeof fragment, kOnePassFragmentSource,
                  ShaderProgram::kFragmentPrecision, rimU, rimV, bevelShown ? kBevelLight : 0.0,
                  bevelShown ? kBevelDark : 0.0);
    const std::string key = "render/one-pass-rim " + std::to_string(pageWidth) + "x" +
                            std::to_string(pageHeight) + (bevelShown ? " bevel" : "");
    return ShaderProgram::getKept(key, kOnePassVertexSource, fragment);
}

void StrokeRender::setBevelShown(bool shown) {
    bevelShown = shown;
}

bool StrokeRender::isBevelShown() {
    return bevelShown;
}

std::vector<Rect> StrokeRender::grownCover(const std::vector<Rect>& cover, float by,
                                           Size imageSize) {
    std::vector<Rect> grown;
    grown.reserve(cover.size());
    for (const Rect& r : cover) {
        float x0 = std::max(0.0f, r.getMinX() - by);
        float x1 = std::min(imageSize.width, r.getMaxX() + by);
        float y0 = std::max(0.0f, r.getMinY() - by);
        float y1 = std::min(imageSize.height, r.getMaxY() + by);
        if (!grown.empty()) {
            // Within the first's span on one axis, cut back to where it leaves the first on the
            // other (should it stick out on both sides, it stays whole: drawing twice only costs).
            const Rect& f = grown.front();
            if (y0 >= f.getMinY() && y1 <= f.getMaxY()) {
                if (x0 >= f.getMinX() && x1 > f.getMaxX()) {
                    x0 = std::max(x0, f.getMaxX());
                } else if (x1 <= f.getMaxX() && x0 < f.getMinX()) {
                    x1 = std::min(x1, f.getMinX());
                } else if (x0 >= f.getMinX() && x1 <= f.getMaxX()) {
                    continue;  // inside the first
                }
            } else if (x0 >= f.getMinX() && x1 <= f.getMaxX()) {
                if (y0 >= f.getMinY() && y1 > f.getMaxY()) {
                    y0 = std::max(y0, f.getMaxY());
                } else if (y1 <= f.getMaxY() && y0 < f.getMinY()) {
                    y1 = std::min(y1, f.getMinY());
                }
            }
        }
        if (x0 >= x1 || y0 >= y1)
            continue;
        grown.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
    }
    return grown;
}

void StrokeRender::appendOnePassCover(const std::vector<Rect>& cover, Size imageSize, Vec2 at,
                                      Vec2 source, Size pageSize, std::vector<Vertex>& vertices,
                                      std::vector<uint16_t>& indices) {
    for (const Rect& r : grownCover(cover, kRimWidth, imageSize)) {
        const Vec2 corners[4] = {{r.getMinX(), r.getMinY()},
                                 {r.getMaxX(), r.getMinY()},
                                 {r.getMaxX(), r.getMaxY()},
                                 {r.getMinX(), r.getMaxY()}};
        appendOnePassFan(corners, 4, at, source, pageSize, vertices, indices);
    }
}

void StrokeRender::appendOnePassOutline(const std::vector<Vec2>& outline, Size imageSize, Vec2 at,
                                        Vec2 source, Size pageSize, std::vector<Vertex>& vertices,
                                        std::vector<uint16_t>& indices) {
    constexpr float grow = kOutlineMargin + kRimWidth;
    std::vector<Vec2> corners;
    corners.reserve(outline.size() * 4);
    for (Vec2 corner : outline) {
        for (float dx : {-grow, grow}) {
            for (float dy : {-grow, grow}) corners.push_back(corner + Vec2(dx, dy));
        }
    }
    std::vector<Vec2> polygon = convexHull(std::move(corners));
    polygon = clipPolygon(polygon, 0, 0.0f, true);
    polygon = clipPolygon(polygon, 0, imageSize.width, false);
    polygon = clipPolygon(polygon, 1, 0.0f, true);
    polygon = clipPolygon(polygon, 1, imageSize.height, false);
    appendOnePassFan(polygon.data(), polygon.size(), at, source, pageSize, vertices, indices);
}

StrokeRender* StrokeRender::create(Texture* texture) {
    if (!texture) {
        ENGINE_LOG_WARN("pieces", "stroke node needs a texture");
        return nullptr;
    }
    StrokeRender* node = makeAutoreleased<StrokeRender>(texture);
    if (!node->program)
        return nullptr;
    return node;
}

StrokeRender::StrokeRender(Texture* textureIn)
    : texture(textureIn), program(ShaderProgram::getBuiltin()) {}

StrokeRender::~StrokeRender() = default;

void StrokeRender::setSourceRect(const Rect& value) {
    source = value;
}

void StrokeRender::setOutline(std::vector<Vec2> outline) {
    // Grown by the margin in every direction: the hull of its corners each moved by the margin
    // along both axes.
    std::vector<Vec2> corners;
    for (Vec2 corner : outline) {
        for (float dx : {-kOutlineMargin, kOutlineMargin}) {
            for (float dy : {-kOutlineMargin, kOutlineMargin})
                corners.push_back(corner + Vec2(dx, dy));
        }
    }
    outlineArea = convexHull(std::move(corners));
    coverRects.clear();
}

void StrokeRender::setCover(const std::vector<Rect>& cover) {
    coverRects = cover;
    outlineArea.clear();
}

void StrokeRender::draw(Renderer* renderer, const Mat4& transform) {
    if (!texture)
        return;
    if (!outlineArea.empty() || !coverRects.empty()) {
        drawAreaCopies(renderer, transform);
        return;
    }
    const Size textureSize = texture->getContentSize();
    const bool whole = source.size.width <= 0 || source.size.height <= 0;
    const float w = whole ? textureSize.width : source.size.width;
    const float h = whole ? textureSize.height : source.size.height;
    const float u0 = whole ? 0.0f : source.origin.x / textureSize.width;
    const float v0 = whole ? 0.0f : source.origin.y / textureSize.height;
    const float u1 = whole ? 1.0f : source.getMaxX() / textureSize.width;
    const float v1 = whole ? 1.0f : source.getMaxY() / textureSize.height;
    // Pixel for pixel and upright: the texture's first row (a render texture's bottom) at y = 0.
    VertexQuad& base = quads[0];
    base.bl = {Vec3{0, 0, 0}, kOpaqueWhite, TexCoord{u0, v0}};
    base.tl = {Vec3{0, h, 0}, kOpaqueWhite, TexCoord{u0, v1}};
    base.br = {Vec3{w, 0, 0}, kOpaqueWhite, TexCoord{u1, v0}};
    base.tr = {Vec3{w, h, 0}, kOpaqueWhite, TexCoord{u1, v1}};
    for (int i = 1; i < kQuadCount; ++i) quads[i] = base;
    for (int i = 0; i < 4; ++i) shiftQuad(quads[i + 1], kShifts[i]);

    const BlendFunc blend = kCopyBlend;
    // Same depth order for all five, so they run in submission order and the unshifted copy
    // ends on top.
    for (int i = 1; i < kQuadCount; ++i) {
        quadCommands[i - 1].init(getGlobalDrawOrder(), texture->getName(), program, blend,
                                 &quads[i], 1, transform);
        renderer->addCommand(&quadCommands[i - 1]);
    }
}

void StrokeRender::drawAreaCopies(Renderer* renderer, const Mat4& transform) {
    const Size textureSize = texture->getContentSize();
    const bool whole = source.size.width <= 0 || source.size.height <= 0;
    const Rect from = whole ? Rect(0, 0, textureSize.width, textureSize.height) : source;
    const float w = from.size.width;
    const float h = from.size.height;

    outlineVertices.clear();
    outlineIndices.clear();
    // A convex polygon of the copy moved by `shift`, as a fan.
    auto append = [&](const Vec2* corners, size_t count, Vec2 shift) {
        const uint16_t first = static_cast<uint16_t>(outlineVertices.size());
        for (size_t k = 0; k < count; ++k) {
            const Vec2 corner = corners[k];
            const TexCoord texCoord{(from.origin.x + corner.x - shift.x) / textureSize.width,
                                    (from.origin.y + corner.y - shift.y) / textureSize.height};
            outlineVertices.push_back({Vec3{corner.x, corner.y, 0}, kOpaqueWhite, texCoord});
        }
        for (size_t k = 1; k + 1 < count; ++k) {
            outlineIndices.push_back(first);
            outlineIndices.push_back(static_cast<uint16_t>(first + k));
            outlineIndices.push_back(static_cast<uint16_t>(first + k + 1));
        }
    };
    // The four shifted copies first, the unshifted one last, on top.
    const Vec2 shifts[kQuadCount - 1] = {kShifts[0], kShifts[1], kShifts[2], kShifts[3], {0, 0}};
    for (Vec2 shift : shifts) {
        // Inside the image, and inside the shifted source: what a whole copy drawn into a target
        // of the image's size would reach.
        const float x0 = std::max(0.0f, shift.x), x1 = std::min(w, w + shift.x);
        const float y0 = std::max(0.0f, shift.y), y1 = std::min(h, h + shift.y);
        if (!outlineArea.empty()) {
            std::vector<Vec2> polygon = outlineArea;
            for (Vec2& corner : polygon) corner += shift;
            polygon = clipPolygon(polygon, 0, x0, true);
            polygon = clipPolygon(polygon, 0, x1, false);
            polygon = clipPolygon(polygon, 1, y0, true);
            polygon = clipPolygon(polygon, 1, y1, false);
            if (polygon.size() >= 3)
                append(polygon.data(), polygon.size(), shift);
        }
        for (const Rect& r : coverRects) {
            const float left = std::max(x0, r.getMinX() + shift.x);
            const float right = std::min(x1, r.getMaxX() + shift.x);
            const float bottom = std::max(y0, r.getMinY() + shift.y);
            const float top = std::min(y1, r.getMaxY() + shift.y);
            if (left >= right || bottom >= top)
                continue;
            const Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
            append(corners, 4, shift);
        }
    }
    if (outlineIndices.empty())
        return;
    outlineCommand.init(
        getGlobalDrawOrder(), texture->getName(), program, kCopyBlend,
        {outlineVertices.data(), outlineIndices.data(), static_cast<int>(outlineVertices.size()),
         static_cast<int>(outlineIndices.size())},
        transform);
    renderer->addCommand(&outlineCommand);
}
