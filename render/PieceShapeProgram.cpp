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
// centre and the mask coordinates are linear over a quarter, its side and kind the same for all
// of it.
constexpr const char* kVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
uniform vec4 u_parameters[8];
varying highp vec2 v_texCoord;
// The coordinates in the mask of the quarter's side.
varying highp vec2 v_mask;
// What the mask's alpha counts: the factor is x + y * alpha, which is alpha where the side keeps
// the mask, one minus alpha where it keeps its transparent part and 1 where it ignores it.
varying mediump vec2 v_factor;
void main() {
    gl_Position = u_projection * a_position;
    v_texCoord = a_texCoord;
    // Column, row, side and the side's code.
    vec4 piece = floor(a_color * 255.0 + 0.5);
    vec2 picture = u_parameters[0].xy;
    vec2 cell = picture / u_parameters[0].z;
    vec2 centre = (piece.xy + 0.5) * cell;
    // This corner from the cell centre, in pixels with y up.
    vec2 q = vec2(a_texCoord.x * picture.x - centre.x, centre.y - a_texCoord.y * picture.y);
    vec4 side = vec4(equal(vec4(piece.z), vec4(0.0, 1.0, 2.0, 3.0)));
    vec4 map = u_parameters[1] * side.x + u_parameters[2] * side.y + u_parameters[3] * side.z +
               u_parameters[4] * side.w;
    vec2 uv = vec2(dot(map.xy, q) + dot(u_parameters[5], side),
                   dot(map.zw, q) + dot(u_parameters[6], side));
    float code = piece.w;
    v_mask = code > 2.5 ? uv.yx : uv;
    float kind = code > 2.5 ? code - 3.0 : code;
    float weight = kind > 1.5 ? -1.0 : (kind > 0.5 ? 1.0 : 0.0);
    v_factor = vec2(1.0 - max(weight, 0.0), weight);
}
)";

// After ShaderProgram::kFragmentPrecision.
constexpr const char* kFragmentSource = R"(
varying highp vec2 v_texCoord;
varying highp vec2 v_mask;
varying mediump vec2 v_factor;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
void main() {
    float factor = v_factor.x + v_factor.y * texture2D(u_texture1, v_mask).a;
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

RgbaColor quarterColour(int column, int row, int side, uint8_t code) {
    return RgbaColor{static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                     static_cast<uint8_t>(side), code};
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
