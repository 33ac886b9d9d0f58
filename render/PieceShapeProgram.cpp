#include "render/PieceShapeProgram.h"

#include <string>

#include "engine/render/ShaderProgram.h"
#include "render/AlphaItemRender.h"

using namespace engine;

namespace piece_shape {
namespace {

// Parameters: vector 0 holds the picture's width and height and the grid size; vector 1 + side
// the side's map from a point (pixels from the cell centre) to its mask's u (x, y) and v (z, w);
// vectors 5 and 6 the maps' offsets for u and v, one side per component.
constexpr int kCutVector = 0;
constexpr int kFirstMapVector = 1;
constexpr int kUOffsetsVector = 5;
constexpr int kVOffsetsVector = 6;

// Everything but the two samples is worked out per corner: the point's place from the cell
// centre, the mask coordinates of all four sides and their kinds are linear over the mesh, or the
// same for the whole piece.
constexpr const char* kVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
uniform vec4 u_parameters[8];
varying highp vec2 v_texCoord;
// The point against the cell's diagonals: x/w + y/h and x/w - y/h.
varying highp vec2 v_diagonals;
// The mask coordinates of the top and bottom sides, and of the left and right.
varying highp vec4 v_topBottom;
varying highp vec4 v_leftRight;
// Per side what the mask's alpha counts: 1 keeps it, -1 keeps one minus it, 0 ignores it.
varying mediump vec4 v_weights;
vec2 maskPoint(vec2 q, vec4 map, float uOffset, float vOffset, float code) {
    vec2 uv = vec2(dot(map.xy, q) + uOffset, dot(map.zw, q) + vOffset);
    return code > 2.5 ? uv.yx : uv;
}
float weight(float code) {
    float kind = code > 2.5 ? code - 3.0 : code;
    return kind > 1.5 ? -1.0 : (kind > 0.5 ? 1.0 : 0.0);
}
void main() {
    gl_Position = u_projection * a_position;
    v_texCoord = a_texCoord;
    // Column, row, top and bottom codes, left and right codes.
    vec4 piece = floor(a_color * 255.0 + 0.5);
    float bottom = floor((piece.z + 0.5) / 6.0);
    float right = floor((piece.w + 0.5) / 6.0);
    vec4 codes = vec4(piece.z - 6.0 * bottom, bottom, piece.w - 6.0 * right, right);
    vec2 picture = u_parameters[0].xy;
    vec2 cell = picture / u_parameters[0].z;
    vec2 centre = (piece.xy + 0.5) * cell;
    // This corner from the cell centre, in pixels with y up.
    vec2 q = vec2(a_texCoord.x * picture.x - centre.x, centre.y - a_texCoord.y * picture.y);
    v_diagonals = vec2(q.x / cell.x + q.y / cell.y, q.x / cell.x - q.y / cell.y);
    vec4 uOffsets = u_parameters[5];
    vec4 vOffsets = u_parameters[6];
    v_topBottom = vec4(maskPoint(q, u_parameters[1], uOffsets.x, vOffsets.x, codes.x),
                       maskPoint(q, u_parameters[2], uOffsets.y, vOffsets.y, codes.y));
    v_leftRight = vec4(maskPoint(q, u_parameters[3], uOffsets.z, vOffsets.z, codes.z),
                       maskPoint(q, u_parameters[4], uOffsets.w, vOffsets.w, codes.w));
    v_weights = vec4(weight(codes.x), weight(codes.y), weight(codes.z), weight(codes.w));
}
)";

// After ShaderProgram::kFragmentPrecision.
constexpr const char* kFragmentSource = R"(
varying highp vec2 v_texCoord;
varying highp vec2 v_diagonals;
varying highp vec4 v_topBottom;
varying highp vec4 v_leftRight;
varying mediump vec4 v_weights;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
void main() {
    // The masks of the four sides tile the mesh: each side's diamond is the quarter of it that
    // lies toward that side between the cell's diagonals.
    bool upperRight = v_diagonals.x >= 0.0;
    bool lowerRight = v_diagonals.y >= 0.0;
    vec2 uv = upperRight ? (lowerRight ? v_leftRight.zw : v_topBottom.xy)
                         : (lowerRight ? v_topBottom.zw : v_leftRight.xy);
    float weight = upperRight ? (lowerRight ? v_weights.w : v_weights.x)
                              : (lowerRight ? v_weights.y : v_weights.z);
    float alpha = texture2D(u_texture1, uv).a;
    float factor = 1.0 - max(weight, 0.0) + weight * alpha;
    gl_FragColor = texture2D(u_texture, v_texCoord) * factor;
}
)";

}  // namespace

ShaderProgram* getProgram() {
    static const std::string fragment =
        std::string(ShaderProgram::kFragmentPrecision) + kFragmentSource;
    return ShaderProgram::getKept("render/piece-shape", kVertexSource, fragment.c_str());
}

uint8_t sideCode(const Edge& edge) {
    if (!edge.mask)
        return 0;
    const BlendFunc blend = AlphaItemRender::blendForKind(edge.kind);
    uint8_t code = 0;
    if (blend == AlphaItemRender::blendForKind(kEdgeKeepOpaque)) {
        code = 1;
    } else if (blend == AlphaItemRender::blendForKind(kEdgeKeepTransparent)) {
        code = 2;
    } else {
        return 0;
    }
    const bool mirrored =
        edge.kind == kEdgeMirroredKeepTransparent || edge.kind == kEdgeMirroredKeepOpaque;
    return static_cast<uint8_t>(code + (mirrored ? 3 : 0));
}

RgbaColor pieceColour(int column, int row, const uint8_t codes[4]) {
    return RgbaColor{static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                     static_cast<uint8_t>(codes[kTop] + 6 * codes[kBottom]),
                     static_cast<uint8_t>(codes[kLeft] + 6 * codes[kRight])};
}

void setCut(ProgramInputs& inputs, Size pictureSize, int gridSize) {
    float* cut = inputs.parameters + kCutVector * 4;
    cut[0] = pictureSize.width;
    cut[1] = pictureSize.height;
    cut[2] = static_cast<float>(gridSize);
    cut[3] = 0.0f;
}

void setSideMask(ProgramInputs& inputs, int side, Vec2 origin, Vec2 alongU, Vec2 alongV) {
    // q = origin + u (alongU - origin) + v (alongV - origin), solved for u and v.
    const Vec2 eu = alongU - origin, ev = alongV - origin;
    const float det = eu.x * ev.y - ev.x * eu.y;
    if (det == 0.0f)
        return;
    const float ux = ev.y / det, uy = -ev.x / det;
    const float vx = -eu.y / det, vy = eu.x / det;
    float* map = inputs.parameters + (kFirstMapVector + side) * 4;
    map[0] = ux;
    map[1] = uy;
    map[2] = vx;
    map[3] = vy;
    inputs.parameters[kUOffsetsVector * 4 + side] = -(ux * origin.x + uy * origin.y);
    inputs.parameters[kVOffsetsVector * 4 + side] = -(vx * origin.x + vy * origin.y);
}

}  // namespace piece_shape
