#include "render/PieceShapeProgram.h"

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

constexpr const char* kVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying highp vec2 v_texCoord;
varying highp vec4 v_piece;
void main() {
    gl_Position = u_projection * a_position;
    v_texCoord = a_texCoord;
    v_piece = a_color * 255.0;
}
)";

constexpr const char* kFragmentSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 v_texCoord;
varying highp vec4 v_piece;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
uniform vec4 u_parameters[8];
void main() {
    // Column, row, top and bottom codes, left and right codes.
    vec4 piece = floor(v_piece + 0.5);
    vec2 picture = u_parameters[0].xy;
    vec2 cell = picture / u_parameters[0].z;
    vec2 centre = (piece.xy + 0.5) * cell;
    // This point from the cell centre, in pixels with y up.
    vec2 q = vec2(v_texCoord.x * picture.x - centre.x, centre.y - v_texCoord.y * picture.y);
    // The masks of the four sides tile the mesh: each side's diamond is the quarter of it that
    // lies toward that side between the cell's diagonals.
    float s = q.x / cell.x + q.y / cell.y;
    float t = q.x / cell.x - q.y / cell.y;
    float topBottom = floor((piece.z + 0.5) / 6.0);
    float leftRight = floor((piece.w + 0.5) / 6.0);
    vec4 map;
    vec2 offset;
    float code;
    if (s >= 0.0) {
        if (t < 0.0) {
            map = u_parameters[1];
            offset = vec2(u_parameters[5].x, u_parameters[6].x);
            code = piece.z - 6.0 * topBottom;
        } else {
            map = u_parameters[4];
            offset = vec2(u_parameters[5].w, u_parameters[6].w);
            code = leftRight;
        }
    } else {
        if (t < 0.0) {
            map = u_parameters[3];
            offset = vec2(u_parameters[5].z, u_parameters[6].z);
            code = piece.w - 6.0 * leftRight;
        } else {
            map = u_parameters[2];
            offset = vec2(u_parameters[5].y, u_parameters[6].y);
            code = topBottom;
        }
    }
    vec2 uv = vec2(dot(map.xy, q), dot(map.zw, q)) + offset;
    if (code > 2.5) {
        uv = uv.yx;
        code -= 3.0;
    }
    float alpha = texture2D(u_texture1, uv).a;
    float factor = code > 1.5 ? 1.0 - alpha : (code > 0.5 ? alpha : 1.0);
    gl_FragColor = texture2D(u_texture, v_texCoord) * factor;
}
)";

}  // namespace

ShaderProgram* getProgram() {
    return ShaderProgram::getKept("render/piece-shape", kVertexSource, kFragmentSource);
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
