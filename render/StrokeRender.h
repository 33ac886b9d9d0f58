#pragma once
// Copies a finished piece shape into the piece's final image with a 2-pixel rim of its own edge
// colours: four copies shifted left, right, up and down, then the unshifted copy on top.

#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

class StrokeRender : public engine::Node {
public:
    // How far the shifted copies move, in pixels.
    static constexpr float kRimWidth = 2.0f;
    // Quad 0 is the template, 1 to 4 the shifted copies, 5 the unshifted copy.
    static constexpr int kQuadCount = 6;

    // A node around `texture` (held while the node lives); null when `texture` is null or the
    // built-in shader program is not available.
    static StrokeRender* create(engine::Texture* texture);
    explicit StrokeRender(engine::Texture* texture);
    ~StrokeRender() override;

    // Copies the rectangle `source` of the texture (pixels from its first row and column) instead
    // of all of it: the node then draws an image of the rectangle's size, as if that rectangle
    // were the whole texture.
    void setSourceRect(const engine::Rect& source);
    // Draws the copies only where the image can hold anything: over the convex hull of
    // `outline` (image pixels, y up), each copy over the hull moved by its shift and grown by a
    // pixel. The result is the same as drawing whole copies, with less to fill. Each copy also
    // stays inside the image and inside what its shifted source covers, so nothing lands beyond
    // the image even when the node draws into a larger target.
    void setOutline(std::vector<engine::Vec2> outline);
    // The same over rectangles (image pixels, y up) that do not overlap and together cover all
    // the image can hold, margin included; each copy is drawn over them moved by its shift.
    void setCover(const std::vector<engine::Rect>& cover);

    // Fills the quads (or the outline polygons) and submits the five copies at the node's origin.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform) override;

    engine::Texture* getTexture() const { return texture.get(); }

    // ---- every rim of a page in one pass ----------------------------------------------------
    // What a batch of images uses instead of a node per image: the five copies taken in one
    // draw, from a shape page that is transparent wherever no shape lies (between shapes too, by
    // at least the rim width), into images that are transparent before.

    // The program that draws such rims from a nearest-filtered page of `pageWidth` x
    // `pageHeight` texels: at every pixel it blends the four shifted copies and then the
    // unshifted one as the node's draws do over a transparent target, and the result replaces
    // the target. Null (logged) when it does not compile.
    // With the bevel shown (setBevelShown), the unshifted copy is also lit along the shape's
    // edges that face the upper left and shaded along those that face the lower right, in the
    // same pass.
    static engine::ShaderProgram* getOnePassProgram(int pageWidth, int pageHeight);
    // Whether one-pass rims give the pieces a bevel: a thin light edge toward the light (upper
    // left), a faint dark one away from it, as on cut card. Off until switched on; the game
    // switches it with the board's effects. The node's five copies never draw it.
    static void setBevelShown(bool shown);
    static bool isBevelShown();
    // Appends to `vertices` and `indices` the area where the one-pass rim of an image of
    // `imageSize` is drawn: `cover` (as for setCover) grown by the rim width, kept within the
    // image. The image lies at `at` in the target and its shape at `source` in a page of
    // `pageSize` texels.
    static void appendOnePassCover(const std::vector<engine::Rect>& cover, engine::Size imageSize,
                                   engine::Vec2 at, engine::Vec2 source, engine::Size pageSize,
                                   std::vector<engine::Vertex>& vertices,
                                   std::vector<uint16_t>& indices);
    // `cover` (as for setCover) grown by `by` on every side and kept within an image of
    // `imageSize`, without drawing anything twice where a rectangle lies beside the first (a tab
    // beside its cell): the part a later grown rectangle shares with the first grown one is left
    // out when what remains is one rectangle.
    static std::vector<engine::Rect> grownCover(const std::vector<engine::Rect>& cover, float by,
                                                engine::Size imageSize);
    // The same over `outline` (as for setOutline), grown by the margin and the rim width.
    static void appendOnePassOutline(const std::vector<engine::Vec2>& outline,
                                     engine::Size imageSize, engine::Vec2 at, engine::Vec2 source,
                                     engine::Size pageSize, std::vector<engine::Vertex>& vertices,
                                     std::vector<uint16_t>& indices);
    const engine::VertexQuad* getQuads() const { return quads; }

private:
    // The five copies over the outline or the cover, in one command.
    void drawAreaCopies(engine::Renderer* renderer, const engine::Mat4& transform);

    engine::RefPtr<engine::Texture> texture;
    engine::Rect source;  // empty: the whole texture
    // Where the copies are drawn, if set: a convex polygon, or rectangles that do not overlap.
    // Neither: whole copies.
    std::vector<engine::Vec2> outlineArea;
    std::vector<engine::Rect> coverRects;
    // Read by the renderer when it executes the outline command, after draw returns.
    std::vector<engine::Vertex> outlineVertices;
    std::vector<uint16_t> outlineIndices;
    engine::TriangleDrawCommand outlineCommand;
    // Read by the renderer when it executes the commands, after draw returns.
    engine::VertexQuad quads[kQuadCount];
    engine::QuadDrawCommand quadCommands[kQuadCount - 1];
    engine::ShaderProgram* program = nullptr;  // built-in, kept by its own cache
};
