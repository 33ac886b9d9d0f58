/*
 * Collects draw commands and turns them into as few GL draw calls as it can. Submitting copies a
 * command into the current queue as world-space vertices plus a small entry; no GL drawing happens
 * until render or popTarget executes that queue. Executing sorts the entries by global order,
 * removes or cuts what later opaque rectangles cover, merges neighbours into batches, uploads the
 * pass once and issues it. Queue 0 is the screen's and each nested pushTarget uses the next one.
 * The executing target, scissor stack, remembered GL state and planned draws are shared members
 * that hold for one pass, so passes cannot nest.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"

namespace engine {
namespace {

GLenum glBlendFactor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SourceColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::TargetColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusTargetColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::TargetAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusTargetAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value that none of the cases names; it then counts as a factor of one.
    return GL_ONE;
}

// Whether a draw with `blend` leaves exactly its own colour where its alpha is full.
bool keepsOpaqueSource(BlendFunc blend) {
    // The result is source * 1 + target * 0, whatever the alpha.
    if (blend.src == BlendFactor::One && blend.dst == BlendFactor::Zero)
        return true;
    // With a source alpha of 1 the target's factor is 1 - 1 = 0, and SourceAlpha is the same as
    // One, so the source replaces the target.
    return blend.dst == BlendFactor::OneMinusSourceAlpha &&
           (blend.src == BlendFactor::One || blend.src == BlendFactor::SourceAlpha);
}

// Whether a draw of this texture, program and blend hides what is under it where it has full
// vertex alpha.
bool drawsOpaque(const MeshDrawCommand& command) {
    // A program other than the built-in one may compute any alpha, so its draws are not counted as
    // opaque. Vertex alpha is not looked at here: addTriangles and addQuads fold it in while they
    // copy the vertices.
    return command.opaqueTexture && command.program == ShaderProgram::getBuiltin() &&
           keepsOpaqueSource(command.blend);
}

// At most this many opaque rectangles of a pass hide what is under them, and a draw is cut into
// at most this many pieces (each a draw call); past that, the rest is drawn as it is.
constexpr size_t kMaxOccluders = 64;
constexpr size_t kMaxPieces = 12;
// A draw call costs about as much as shading a few thousand pixels: smaller rectangles hide
// nothing, and smaller draws are only left out when wholly covered, never cut into pieces.
constexpr long kLeastOccluderPixels = 4096;
// As much as a square of 128 by 128, measured on the draw's bounding box and not on what is left
// of it.
constexpr long kLeastCutPixels = 16384;

// An inverted box must count as nothing: without the test, sides of -2 and -3 would multiply to an
// area of 6.
long area(int x0, int y0, int x1, int y1) {
    return x1 > x0 && y1 > y0 ? static_cast<long>(x1 - x0) * (y1 - y0) : 0;
}

}  // namespace

// Queue 0 must exist from the start, since render uses it without checking.
Renderer::Renderer() : queues(1) {}

Renderer::~Renderer() = default;

// Empties the vectors but keeps their storage for the next pass. The target stays as it was,
// because render and pushTarget set it before the queue is executed.
void Renderer::Queue::clear() {
    vertexData.clear();
    indices.clear();
    entries.clear();
    callbacks.clear();
    inputs.clear();
    clipRects.clear();
    pieces.clear();
    inOrder = true;
}

// Boxes that do not meet give an inverted result: 0..10 and 20..30 give x0 = 20 and x1 = 10.
// Callers have to test for that before they use the sides as a size.
Renderer::PixelBox Renderer::PixelBox::intersection(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Needs the GL context. Calling it again is harmless, and execute calls it by itself when there
// are no buffers yet.
void Renderer::initGL() {
    if (vertexBuffer)
        return;
    ENGINE_GL_CHECK(glGenBuffers(1, &vertexBuffer));
    ENGINE_GL_CHECK(glGenBuffers(1, &indexBuffer));
}

// Also drops commands that were submitted but not drawn, and closes any open targets. Zeroing the
// buffer names matters: it is what makes the next execute create new buffers instead of using
// deleted ones.
void Renderer::releaseGL() {
    whiteTexture.reset();
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
    queues.assign(1, Queue{});
    depth = 0;
}

// ---- submitting -----------------------------------------------------------------------------

void Renderer::addCommand(const DrawCommand* command) {
    if (!command)
        return;
    Queue& queue = currentQueue();
    // Comparing with the last entry is enough to know whether the queue is still sorted. Orders 0,
    // 0, 5 keep the flag; a following 2 clears it, and execute then sorts the whole queue.
    if (!queue.entries.empty() && command->getGlobalOrder() < queue.entries.back().globalOrder)
        queue.inOrder = false;
    switch (command->getType()) {
        case DrawCommand::Type::Triangles:
            addTriangles(queue, *static_cast<const TriangleDrawCommand*>(command));
            break;
        case DrawCommand::Type::Quad:
            addQuads(queue, *static_cast<const QuadDrawCommand*>(command));
            break;
        case DrawCommand::Type::Custom: {
            const auto& function = static_cast<const CallbackDrawCommand*>(command)->function;
            // An empty function is dropped here, so issue can call whatever it finds in the queue.
            if (!function)
                break;
            Entry entry;
            entry.globalOrder = command->getGlobalOrder();
            // A callback entry is told from a draw by this index being zero or more.
            entry.callback = static_cast<int>(queue.callbacks.size());
            queue.callbacks.push_back(function);
            queue.entries.push_back(entry);
            break;
        }
        case DrawCommand::Type::Clip: {
            const auto* clip = static_cast<const ClipDrawCommand*>(command);
            Entry entry;
            entry.globalOrder = command->getGlobalOrder();
            // Clip entries are sorted by their own global order like draws. If begin and end have
            // order 0 and a draw submitted between them has order 1, the draw lands after the end
            // and is not clipped by them.
            entry.clip = clip->begin ? 1 : -1;
            if (clip->begin) {
                entry.clipRect = static_cast<int>(queue.clipRects.size());
                queue.clipRects.push_back(clip->worldRect);
            }
            queue.entries.push_back(entry);
            break;
        }
    }
}

// Copies the geometry with its transform already applied, so commands with different transforms
// can still share one draw call, and the queue does not refer to the command's arrays afterwards.
void Renderer::addTriangles(Queue& queue, const TriangleDrawCommand& command) {
    const TriangleDrawCommand::Triangles& t = command.triangles;
    // Commands with nothing to draw are dropped silently. The program has to be there because
    // issue dereferences it.
    if (t.vertCount <= 0 || t.indexCount <= 0 || !t.verts || !t.indices || !command.program)
        return;
    // Quads can be split between any two of them, but triangles may index any vertex of their
    // command, so an oversized command is refused whole.
    if (t.vertCount > kMaxBatchVertices) {
        ENGINE_LOG_ERROR("renderer", "a triangle command of %d vertices is too large", t.vertCount);
        return;
    }
    Entry entry;
    entry.globalOrder = command.getGlobalOrder();
    entry.key = {command.textureName, command.program, command.blend};
    entry.firstVertex = static_cast<uint32_t>(queue.vertexData.size());
    entry.vertexCount = static_cast<uint32_t>(t.vertCount);
    // The stored indices stay relative to the command's own first vertex; planDraws shifts them to
    // the batch they end up in.
    entry.firstIndex = static_cast<uint32_t>(queue.indices.size());
    entry.indexCount = static_cast<uint32_t>(t.indexCount);
    if (command.inputs) {
        // Consecutive commands mostly bring the same inputs: they share one copy.
        if (queue.inputs.empty() || !(queue.inputs.back() == *command.inputs))
            queue.inputs.push_back(*command.inputs);
        entry.inputs = static_cast<int>(queue.inputs.size()) - 1;
    }
    const Mat4& m = command.transform;
    entry.opaque = drawsOpaque(command);
    for (int i = 0; i < t.vertCount; ++i) {
        Vertex v = t.verts[i];
        v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
        // One vertex with alpha 254 makes the whole entry count as blended, since interpolation
        // spreads it over the triangles around it.
        entry.opaque = entry.opaque && v.color.a == 255;
        queue.vertexData.push_back(v);
    }
    for (int i = 0; i < t.indexCount; ++i) {
        const uint16_t index = t.indices[i];
        // A bad index must not read past the command's vertices.
        queue.indices.push_back(index < t.vertCount ? index : 0);
    }
    queue.entries.push_back(entry);
}

// Splits the quads into entries of at most kMaxBatchVertices vertices. The parts share one global
// order, so the stable sort keeps them in sequence. No indices are stored: planDraws generates
// them from the fixed corner order bl, tl, br, tr.
void Renderer::addQuads(Queue& queue, const QuadDrawCommand& command) {
    if (command.quadCount <= 0 || !command.quads || !command.program)
        return;
    const Mat4& m = command.transform;
    const BatchKey key{command.textureName, command.program, command.blend};
    const bool opaque = drawsOpaque(command);
    constexpr int kMaxQuadsPerEntry = kMaxBatchVertices / 4;
    const VertexQuad* quad = command.quads;
    for (int remaining = command.quadCount; remaining > 0;) {
        const int count = std::min(remaining, kMaxQuadsPerEntry);
        Entry entry;
        entry.globalOrder = command.getGlobalOrder();
        entry.key = key;
        entry.quads = true;
        entry.firstVertex = static_cast<uint32_t>(queue.vertexData.size());
        entry.vertexCount = static_cast<uint32_t>(count * 4);
        entry.opaque = opaque;
        for (int q = 0; q < count; ++q, ++quad) {
            for (const Vertex* corner : {&quad->bl, &quad->tl, &quad->br, &quad->tr}) {
                Vertex v = *corner;
                v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
                entry.opaque = entry.opaque && v.color.a == 255;
                queue.vertexData.push_back(v);
            }
        }
        // Only an entry of a single quad can become an occluder or be cut as a solid rectangle;
        // larger entries keep these flags unset. The pointer below is good only until vertexData
        // grows again.
        if (count == 1) {
            // bl, tl, br, tr: a rectangle when the left, right, bottom and top edges line up.
            const Vertex* c = &queue.vertexData[entry.firstVertex];
            // The comparison is exact, so a slightly rotated quad fails. A quarter turn fails too,
            // because the edge from bl to tl is then horizontal. Mirrored quads pass.
            entry.rectangle =
                c[0].position.x == c[1].position.x && c[2].position.x == c[3].position.x &&
                c[0].position.y == c[2].position.y && c[1].position.y == c[3].position.y;
            entry.covers = entry.rectangle && entry.opaque;
            // White texture, built-in program and one colour at all four corners: every point of
            // the quad looks the same, so cutSolidRectangle may copy a corner's colour and texture
            // coordinate to any new vertex.
            entry.solid = whiteTexture && command.textureName == whiteTexture->getName() &&
                          command.program == ShaderProgram::getBuiltin() &&
                          std::all_of(c + 1, c + 4, [&](const Vertex& v) {
                              return v.color.r == c[0].color.r && v.color.g == c[0].color.g &&
                                     v.color.b == c[0].color.b && v.color.a == c[0].color.a;
                          });
            if (entry.rectangle) {
                // A mirroring transform can put bl to the right of br or above tl, so the lower
                // corner is searched for rather than assumed.
                const float x0 = std::min(c[0].position.x, c[2].position.x);
                const float y0 = std::min(c[0].position.y, c[1].position.y);
                entry.cover = Rect(x0, y0, std::max(c[0].position.x, c[2].position.x) - x0,
                                   std::max(c[0].position.y, c[1].position.y) - y0);
            }
        }
        queue.entries.push_back(entry);
        remaining -= count;
    }
}

// ---- targets --------------------------------------------------------------------------------

void Renderer::render() {
    assert(depth == 0 && "a render texture was begun and never ended");
    Queue& queue = queues[0];
    // Taken over at drawing time, so the commands are drawn with the screen target as it is now,
    // not as it was when they were submitted.
    queue.target = screenTarget;
    execute(queue);
    queue.clear();
}

// Opens a queue one level deeper, which popTarget must close. Queues stay allocated after use:
// with one queue, depth 1 adds a second, and the next render texture at that depth reuses it.
void Renderer::pushTarget(const Target& target) {
    ++depth;
    if (queues.size() <= depth)
        queues.emplace_back();
    queues[depth].clear();
    queues[depth].target = target;
}

// Draws the innermost target and returns to the one around it. Executing changes the framebuffer
// and viewport, so both are read from GL first and put back afterwards.
void Renderer::popTarget() {
    assert(depth > 0 && "popTarget without pushTarget");
    Queue& queue = queues[depth];
    // Render textures are drawn right away, so their picture is complete when `end` returns.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    execute(queue);
    queue.clear();
    --depth;
    bindFramebuffer(static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

// ---- executing ------------------------------------------------------------------------------

namespace {

// One switch for all renderers. It is read when a pass clears its target and again for each draw,
// so it should change between passes: a switch in the middle would mix counted and ordinary
// drawing.
bool countingOverdraw = false;

// Every fragment adds one level of red.
constexpr const char* kOverdrawVertexSource = R"(
attribute vec4 a_position;
uniform mat4 u_projection;
void main() {
    gl_Position = u_projection * a_position;
}
)";
// In a target with 8 bits a channel, a pixel drawn seven times ends with red 7. The count stops at
// 255, where the channel is full.
constexpr const char* kOverdrawFragmentSource = R"(
precision mediump float;
void main() {
    gl_FragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);
}
)";

ShaderProgram* overdrawProgram() {
    return ShaderProgram::getKept("engine.overdraw", kOverdrawVertexSource,
                                  kOverdrawFragmentSource);
}

}  // namespace

void Renderer::setOverdrawCounting(bool counting) {
    countingOverdraw = counting;
}

bool Renderer::isCountingOverdraw() {
    return countingOverdraw;
}

// Runs one queue as a pass, start to finish, on its target. The caller clears the queue
// afterwards.
void Renderer::execute(Queue& queue) {
    // A callback run from this pass must not call render or popTarget: the inner pass would
    // overwrite the draws, scissor stack and bound state the outer one is still using.
    assert(executing == nullptr && "targets are executed one at a time");
    if (!vertexBuffer)
        initGL();
    // Set before anything else, because applyScissor, scissorBox and issue read the target through
    // it.
    executing = &queue.target;
    scissorStack.clear();
    // Other code may have changed GL since the last pass, so nothing is assumed to be bound and
    // the first draw sets all the state it needs.
    bound = BoundState{};
    glDisable(GL_SCISSOR_TEST);

    bindFramebuffer(queue.target.framebuffer);
    const Target& t = queue.target;
    ENGINE_GL_CHECK(glViewport(t.originX, t.originY, t.pixelWidth, t.pixelHeight));
    // Counting clears even a target that asked to keep its picture, because the levels have to
    // start from zero.
    if (t.clear || countingOverdraw) {
        // A clear ignores the viewport: the scissor keeps it to the target's rectangle.
        glEnable(GL_SCISSOR_TEST);
        if (t.clipped) {
            glScissor(t.originX + t.clipX, t.originY + t.clipY, t.clipWidth, t.clipHeight);
        } else {
            glScissor(t.originX, t.originY, t.pixelWidth, t.pixelHeight);
        }
        if (countingOverdraw) {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            glClearColor(t.clearColor.r, t.clearColor.g, t.clearColor.b, t.clearColor.a);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // The stack is empty at this point, so this leaves either the target's own clip rectangle or
    // no scissor at all.
    applyScissor();

    if (!queue.inOrder) {
        // Stable, so entries of equal order are drawn in the order they were submitted.
        std::stable_sort(
            queue.entries.begin(), queue.entries.end(),
            [](const Entry& a, const Entry& b) { return a.globalOrder < b.globalOrder; });
    }
    // The order of these steps matters. Covering means being drawn later, so the entries must be
    // sorted first; planDraws needs the hidden marks and pieces; and cutting solid rectangles
    // appends vertices, so the upload has to come after both.
    hideCovered(queue);
    planDraws(queue);
    // A pass of nothing but clips and callbacks uploads nothing.
    if (!passIndices.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // One upload of the whole pass. Each pass specifies the buffers anew, so the driver can
        // hand out fresh storage instead of waiting for the previous pass's draws.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        ENGINE_GL_CHECK(glBufferData(
            GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(queue.vertexData.size() * sizeof(Vertex)),
            queue.vertexData.data(), GL_STREAM_DRAW));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        ENGINE_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                                     static_cast<GLsizeiptr>(passIndices.size() * sizeof(uint16_t)),
                                     passIndices.data(), GL_STREAM_DRAW));
        // Only enabled here; issue points the attributes at the right vertices for each draw.
        glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
        glEnableVertexAttribArray(ShaderProgram::kAttribColor);
        glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    }
    for (const Draw& draw : draws) issue(draw, queue);

    // The last draw may have turned blending off or left a scissor rectangle set. Code that draws
    // after the pass finds blending on and the scissor test off.
    glEnable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    scissorStack.clear();
    draws.clear();
    passIndices.clear();
    executing = nullptr;
}

namespace {

// Adds to `out` what is left of `piece` outside `hole`: up to four boxes (below, above, left,
// right of the hole).
template <typename Box>
void subtractBox(const Box& piece, const Box& hole, std::vector<Box>& out) {
    // The pieces must not overlap, or a translucent draw would be blended twice where they do.
    const Box overlap = piece.intersection(hole);
    if (overlap.empty()) {
        out.push_back(piece);
        return;
    }
    // Below and above take the piece's full width, left and right only the height of the hole. A
    // 10 by 10 piece with a hole from 4 to 6 both ways gives two strips of 10 by 4 and two of 4 by
    // 2: 40 + 40 + 8 + 8 = 96 pixels, which is 100 less the 4 of the hole.
    if (piece.y0 < overlap.y0)
        out.push_back({piece.x0, piece.y0, piece.x1, overlap.y0});
    if (overlap.y1 < piece.y1)
        out.push_back({piece.x0, overlap.y1, piece.x1, piece.y1});
    if (piece.x0 < overlap.x0)
        out.push_back({piece.x0, overlap.y0, overlap.x0, overlap.y1});
    if (overlap.x1 < piece.x1)
        out.push_back({overlap.x1, overlap.y0, piece.x1, overlap.y1});
}

}  // namespace

// Works in two walks over the sorted entries. The first collects opaque rectangles and follows the
// clipping as issue will later apply it; the second subtracts from each earlier entry the
// rectangles drawn after it. An occluder may itself be hidden or cut, because whatever hides it
// covers the same pixels.
void Renderer::hideCovered(Queue& queue) {
    const Target& t = queue.target;
    // Maps -1..1 of the projection to 0..width and 0..height: an x of 0 in a target 800 pixels
    // wide becomes 400. The result counts from the target's own corner, without originX and
    // originY.
    auto toPixels = [&t](float x, float y) {
        const Vec3 ndc = t.projection.transformPoint(x, y, 0.0f);
        return Vec2((ndc.x + 1.0f) * 0.5f * static_cast<float>(t.pixelWidth),
                    (ndc.y + 1.0f) * 0.5f * static_cast<float>(t.pixelHeight));
    };

    // The opaque rectangles, each as the pixels it surely draws inside the clipping in force.
    occluders.clear();
    plannedScissors.clear();
    for (size_t i = 0; i < queue.entries.size() && occluders.size() < kMaxOccluders; ++i) {
        const Entry& entry = queue.entries[i];
        // Rectangles found before the callback stay usable, as their clipping was known.
        if (entry.callback >= 0)
            break;  // what it does to clipping is not known
        if (entry.clip > 0) {
            // As pushScissor will set it.
            const Rect& world = queue.clipRects[static_cast<size_t>(entry.clipRect)];
            Rect pixels(world.origin.x * t.pixelsPerUnitX, world.origin.y * t.pixelsPerUnitY,
                        world.size.width * t.pixelsPerUnitX, world.size.height * t.pixelsPerUnitY);
            if (!plannedScissors.empty())
                pixels = pixels.intersection(plannedScissors.back());
            plannedScissors.push_back(pixels);
        } else if (entry.clip < 0) {
            // An end without a begin is ignored, just as popScissor ignores it.
            if (!plannedScissors.empty())
                plannedScissors.pop_back();
        } else if (entry.covers) {
            // Edges at 10.0 and 20.0 give the box 11..19, one pixel short on either side. The
            // minimum and maximum below allow for a projection that flips an axis.
            const Vec2 a = toPixels(entry.cover.getMinX(), entry.cover.getMinY());
            const Vec2 b = toPixels(entry.cover.getMaxX(), entry.cover.getMaxY());
            // Only pixels whose centres lie half a pixel or more inside: no rounding of the edges
            // can make the box reach a pixel the rectangle does not draw.
            PixelBox box{static_cast<int>(std::floor(std::min(a.x, b.x))) + 1,
                         static_cast<int>(std::floor(std::min(a.y, b.y))) + 1,
                         static_cast<int>(std::ceil(std::max(a.x, b.x))) - 1,
                         static_cast<int>(std::ceil(std::max(a.y, b.y))) - 1};
            box = box.intersection(scissorBox(plannedScissors));
            // Measured after clipping: a large rectangle of which little shows is not worth an
            // occluder.
            if (area(box.x0, box.y0, box.x1, box.y1) >= kLeastOccluderPixels)
                occluders.push_back({i, box});
        }
    }
    if (occluders.empty())
        return;

    // Nothing is drawn over the last occluder by another one, so it and the entries after it need
    // no look.
    const size_t lastOccluder = occluders.back().entry;
    for (size_t i = 0; i < lastOccluder; ++i) {
        Entry& entry = queue.entries[i];
        if (entry.callback >= 0 || entry.clip != 0 || entry.vertexCount == 0)
            continue;
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (uint32_t v = entry.firstVertex; v < entry.firstVertex + entry.vertexCount; ++v) {
            const Vec3& position = queue.vertexData[v].position;
            const Vec2 p = toPixels(position.x, position.y);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // Rounded outwards, while the occluders were rounded inwards. Errors then fall on the side
        // of drawing too much, never of leaving out a visible pixel.
        const PixelBox bounds{static_cast<int>(std::floor(minX)),
                              static_cast<int>(std::floor(minY)), static_cast<int>(std::ceil(maxX)),
                              static_cast<int>(std::ceil(maxY))};
        leftOver.assign(1, bounds);
        bool cut = false;
        for (const Occluder& occluder : occluders) {
            // Only a rectangle drawn later can hide this entry.
            if (occluder.entry <= i || occluder.box.intersection(bounds).empty())
                continue;
            nextLeftOver.clear();
            for (const PixelBox& piece : leftOver) subtractBox(piece, occluder.box, nextLeftOver);
            // The pieces found so far are kept, and a later occluder is still tried: it may cover
            // some of them entirely.
            if (nextLeftOver.size() > kMaxPieces)
                continue;  // too many draw calls: this rectangle is drawn over, not cut out
            leftOver.swap(nextLeftOver);
            cut = true;
            if (leftOver.empty())
                break;
        }
        if (!cut)
            continue;
        if (leftOver.empty()) {
            entry.hidden = true;
            continue;
        }
        // Cut first and whatever its size, because the pieces become ordinary quads that can share
        // a draw call with their neighbours. When the cut is not possible, the scissor pieces
        // below are used.
        if (entry.rectangle && entry.solid && cutSolidRectangle(queue, entry, leftOver))
            continue;
        if (area(bounds.x0, bounds.y0, bounds.x1, bounds.y1) < kLeastCutPixels)
            continue;
        // The entry remembers a range in the queue's shared list, and issue repeats the draw once
        // for each box in it.
        entry.firstPiece = static_cast<int>(queue.pieces.size());
        entry.pieceCount = static_cast<int>(leftOver.size());
        queue.pieces.insert(queue.pieces.end(), leftOver.begin(), leftOver.end());
    }
}

// Replaces the entry's quad by one quad for each piece, appended to the vertex data; the old four
// vertices stay there unused. Returns false, with nothing changed, when pixels and world units do
// not match axis by axis.
bool Renderer::cutSolidRectangle(Queue& queue, Entry& entry, const std::vector<PixelBox>& pieces) {
    const Target& t = queue.target;
    auto toPixels = [&t](float x, float y) {
        const Vec3 ndc = t.projection.transformPoint(x, y, 0.0f);
        return Vec2((ndc.x + 1.0f) * 0.5f * static_cast<float>(t.pixelWidth),
                    (ndc.y + 1.0f) * 0.5f * static_cast<float>(t.pixelHeight));
    };
    // Pixels from world units: x = ax * world x + bx, y = ay * world y + by.
    const Vec2 origin = toPixels(0, 0);
    const Vec2 alongX = toPixels(1, 0);
    const Vec2 alongY = toPixels(0, 1);
    const float ax = alongX.x - origin.x, ay = alongY.y - origin.y;
    // With a rotated or skewed projection a pixel's x depends on both world axes, and with a zero
    // scale the division below is impossible.
    if (ax == 0.0f || ay == 0.0f || alongX.y != origin.y || alongY.x != origin.x)
        return false;
    // A copy, not a reference: push_back below may move the vertex data.
    const Vertex corner = queue.vertexData[entry.firstVertex];
    // The rectangle's own edges, in world units and in pixels: a piece's edge that is one of them
    // keeps the very same value, so that it covers exactly the pixels the rectangle covers.
    const float worldX[2] = {entry.cover.getMinX(), entry.cover.getMaxX()};
    const float worldY[2] = {entry.cover.getMinY(), entry.cover.getMaxY()};
    const float pixelX[2] = {ax * worldX[0] + origin.x, ax * worldX[1] + origin.x};
    const float pixelY[2] = {ay * worldY[0] + origin.y, ay * worldY[1] + origin.y};
    const float lowX = std::min(pixelX[0], pixelX[1]), highX = std::max(pixelX[0], pixelX[1]);
    const float lowY = std::min(pixelY[0], pixelY[1]), highY = std::max(pixelY[0], pixelY[1]);
    auto toWorldX = [&](float px) {
        if (px == pixelX[0])
            return worldX[0];
        // With ax = 2 and an origin of 0, pixel 100 becomes world 50.
        return px == pixelX[1] ? worldX[1] : (px - origin.x) / ax;
    };
    auto toWorldY = [&](float py) {
        if (py == pixelY[0])
            return worldY[0];
        return py == pixelY[1] ? worldY[1] : (py - origin.y) / ay;
    };
    const auto first = static_cast<uint32_t>(queue.vertexData.size());
    for (const PixelBox& piece : pieces) {
        // The bounds were rounded outwards, so an outer piece may begin beyond the rectangle: for
        // an edge at 10.3 its x0 is 10, and the clamp brings it back to 10.3.
        const float x0 = std::max(static_cast<float>(piece.x0), lowX);
        const float x1 = std::min(static_cast<float>(piece.x1), highX);
        const float y0 = std::max(static_cast<float>(piece.y0), lowY);
        const float y1 = std::min(static_cast<float>(piece.y1), highY);
        if (x1 <= x0 || y1 <= y0)
            continue;
        const float left = toWorldX(x0), right = toWorldX(x1);
        const float bottom = toWorldY(y0), top = toWorldY(y1);
        // The same corner order as in addQuads, since planDraws indexes both alike.
        for (const Vec2& at :
             {Vec2(left, bottom), Vec2(left, top), Vec2(right, bottom), Vec2(right, top)}) {
            Vertex v = corner;
            v.position = {at.x, at.y, corner.position.z};
            queue.vertexData.push_back(v);
        }
    }
    entry.firstVertex = first;
    entry.vertexCount = static_cast<uint32_t>(queue.vertexData.size()) - first;
    // Clamping left no piece with any area, so there is nothing to draw.
    if (entry.vertexCount == 0)
        entry.hidden = true;
    return true;
}

// Turns the entries into draws and builds the index list of the whole pass. Neighbours join one
// draw while their state matches; the drawing order is never changed to make larger batches.
void Renderer::planDraws(Queue& queue) {
    draws.clear();
    passIndices.clear();
    bool open = false;  // the last draw can take more entries
    for (const Entry& entry : queue.entries) {
        // Skipped without closing the open draw, so the entries on either side of a hidden one can
        // still be joined.
        if (entry.hidden)
            continue;
        if (entry.callback >= 0 || entry.clip != 0) {
            Draw call;
            call.callback = entry.callback;
            call.clip = entry.clip;
            call.clipRect = entry.clipRect;
            draws.push_back(call);
            open = false;
            continue;
        }
        if (open) {
            const Draw& last = draws.back();
            // Indices are 16-bit offsets from the draw's first vertex, so an entry can join only
            // if its vertices lie at or after that point and the whole span fits. With a base of
            // 100, an entry of 40 vertices at 180 gives a span of 180 + 40 - 100 = 120. Sorting or
            // cutting can put an entry's vertices before the base, which starts a new draw.
            open = entry.pieceCount == 0 && entry.key == last.key && entry.opaque == last.opaque &&
                   sameInputs(queue, entry.inputs, last.inputs) &&
                   entry.firstVertex >= last.baseVertex &&
                   entry.firstVertex + entry.vertexCount - last.baseVertex <=
                       static_cast<uint32_t>(kMaxBatchVertices);
        }
        if (!open) {
            Draw draw;
            draw.key = entry.key;
            draw.inputs = entry.inputs;
            draw.baseVertex = entry.firstVertex;
            draw.firstIndex = static_cast<uint32_t>(passIndices.size());
            draw.opaque = entry.opaque;
            draw.firstPiece = entry.firstPiece;
            draw.pieceCount = entry.pieceCount;
            draws.push_back(draw);
            // A draw in pieces is drawn once per piece: nothing joins it.
            open = entry.pieceCount == 0;
        }
        Draw& draw = draws.back();
        // Zero for the entry that opened the draw, otherwise the distance of its vertices from the
        // draw's first one.
        const uint32_t offset = entry.firstVertex - draw.baseVertex;
        if (entry.quads) {
            // The triangles bl, tl, br and tr, br, tl. For a quad that starts 8 vertices into the
            // draw the indices are 8, 9, 10, 11, 10, 9.
            static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
            for (uint32_t corner = 0; corner < entry.vertexCount; corner += 4) {
                for (uint16_t index : kQuadIndices)
                    passIndices.push_back(static_cast<uint16_t>(offset + corner + index));
            }
            // Six indices for every four vertices: 8 vertices give 12.
            draw.indexCount += entry.vertexCount / 4 * 6;
        } else {
            const uint16_t* indices = queue.indices.data() + entry.firstIndex;
            for (uint32_t i = 0; i < entry.indexCount; ++i)
                passIndices.push_back(static_cast<uint16_t>(offset + indices[i]));
            draw.indexCount += entry.indexCount;
        }
    }
}

// Negative indices stand for no inputs, and two of those are the same. Otherwise the contents are
// compared, since equal inputs are stored twice when a command with others came between them.
bool Renderer::sameInputs(const Queue& queue, int first, int second) {
    if (first == second)
        return true;
    if (first < 0 || second < 0)
        return false;
    return queue.inputs[static_cast<size_t>(first)] == queue.inputs[static_cast<size_t>(second)];
}

// Carries out one planned step, touching only the GL state that differs from what the previous
// draw left. Any state set here has to be recorded in `bound`, or a later draw will wrongly skip
// it.
void Renderer::issue(const Draw& draw, const Queue& queue) {
    if (draw.clip > 0) {
        pushScissor(queue.clipRects[static_cast<size_t>(draw.clipRect)]);
        return;
    }
    if (draw.clip < 0) {
        popScissor();
        return;
    }
    if (draw.callback >= 0) {
        // Everything ordered before the callback has been issued by now, and the clipping in force
        // applies to it as well.
        queue.callbacks[static_cast<size_t>(draw.callback)]();
        // Whatever the callback touched, the next draw sets its state again.
        bound.valid = false;
        return;
    }
    if (draw.indexCount == 0)
        return;
    // If the counting program is not to be had, the draw goes ahead with its own program and
    // blend.
    ShaderProgram* counting = countingOverdraw ? overdrawProgram() : nullptr;
    ShaderProgram* program = counting ? counting : draw.key.program;
    const BlendFunc blend =
        counting ? BlendFunc{BlendFactor::One, BlendFactor::One} : draw.key.blend;
    // Remembered now because valid is set again further down, while the checks in between still
    // need the old answer.
    const bool fresh = !bound.valid;
    // Uniforms belong to the program and may date from a pass with another target, so the
    // projection is sent again at each switch.
    if (fresh || bound.program != program->getProgram()) {
        ENGINE_GL_CHECK(glUseProgram(program->getProgram()));
        glUniformMatrix4fv(program->getProjectionLocation(), 1, GL_FALSE, executing->projection.m);
        glUniform1i(program->getTextureLocation(), 0);
        bound.program = program->getProgram();
    }
    if (fresh || bound.texture != draw.key.texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, draw.key.texture);
        bound.texture = draw.key.texture;
    }
    // Tied to the program as well: the same inputs must be sent again once another program is in
    // use. The counting program takes none.
    if (!counting && draw.inputs >= 0 &&
        (fresh || bound.inputsProgram != program->getProgram() ||
         !sameInputs(queue, bound.inputs, draw.inputs))) {
        const ProgramInputs& inputs = queue.inputs[static_cast<size_t>(draw.inputs)];
        // A negative location means that the program has no such uniform, and its texture unit is
        // then left alone.
        if (program->getSecondTextureLocation() >= 0) {
            glUniform1i(program->getSecondTextureLocation(), 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, inputs.secondTexture);
            // Everything else binds on unit 0.
            glActiveTexture(GL_TEXTURE0);
        }
        if (program->getParametersLocation() >= 0) {
            glUniform4fv(program->getParametersLocation(), ProgramInputs::kParameterVectors,
                         inputs.parameters);
        }
        bound.inputs = draw.inputs;
        bound.inputsProgram = program->getProgram();
    }
    if (fresh || bound.blend != blend) {
        glBlendFunc(glBlendFactor(blend.src), glBlendFactor(blend.dst));
        bound.blend = blend;
    }
    // An opaque draw gives the same pixels without blending, and a rasteriser need not read
    // what is under it.
    const bool blending = counting || !draw.opaque;
    // Counting keeps blending on even for opaque draws; otherwise each would replace the level
    // beneath it instead of adding to it.
    if (fresh || bound.blending != blending) {
        if (blending) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        bound.blending = blending;
    }
    // The attributes are pointed at the draw's first vertex, which is what lets 16-bit indices
    // reach any part of a large vertex buffer.
    if (fresh || bound.baseVertex != draw.baseVertex) {
        // A callback may have bound other buffers, and glVertexAttribPointer takes the buffer
        // bound at the moment it is called.
        if (fresh) {
            glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        }
        const GLsizei stride = sizeof(Vertex);
        const size_t base = static_cast<size_t>(draw.baseVertex) * sizeof(Vertex);
        glVertexAttribPointer(ShaderProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Vertex, position)));
        glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Vertex, color)));
        glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Vertex, texCoord)));
        bound.baseVertex = draw.baseVertex;
    }
    bound.valid = true;
    const auto* indices =
        reinterpret_cast<const void*>(static_cast<size_t>(draw.firstIndex) * sizeof(uint16_t));
    // The usual case: one call, under whatever scissor is already set.
    if (draw.pieceCount <= 0) {
        ENGINE_GL_CHECK(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount),
                                       GL_UNSIGNED_SHORT, indices));
        ++drawCalls;
        return;
    }
    // Only the parts no later opaque rectangle covers, inside the clipping in force.
    const PixelBox allowed = scissorBox(scissorStack);
    glEnable(GL_SCISSOR_TEST);
    // The same triangles are drawn for each piece and the scissor lets only that box through. The
    // boxes do not overlap, so no pixel is blended twice.
    for (int k = 0; k < draw.pieceCount; ++k) {
        const PixelBox box =
            queue.pieces[static_cast<size_t>(draw.firstPiece + k)].intersection(allowed);
        // The piece lies wholly outside the clipping.
        if (box.empty())
            continue;
        glScissor(executing->originX + box.x0, executing->originY + box.y0, box.x1 - box.x0,
                  box.y1 - box.y0);
        ENGINE_GL_CHECK(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount),
                                       GL_UNSIGNED_SHORT, indices));
        ++drawCalls;
    }
    // The loop has replaced the scissor rectangle, so the one that was in force is set again for
    // the next draws.
    applyScissor();
}

// The drawable pixels under the top of `stack`, counted from the target's corner; it may be empty
// or inverted. hideCovered passes its planned stack and issue the real one, so both must round
// alike. Needs `executing` to be set.
Renderer::PixelBox Renderer::scissorBox(const std::vector<Rect>& stack) const {
    const Target& t = *executing;
    PixelBox box{0, 0, t.pixelWidth, t.pixelHeight};
    if (t.clipped)
        box = box.intersection({t.clipX, t.clipY, t.clipX + t.clipWidth, t.clipY + t.clipHeight});
    if (!stack.empty()) {
        // Rounded as applyScissor rounds it.
        const Rect& r = stack.back();
        box = box.intersection({static_cast<int>(std::lround(r.getMinX())),
                                static_cast<int>(std::lround(r.getMinY())),
                                static_cast<int>(std::lround(r.getMaxX())),
                                static_cast<int>(std::lround(r.getMaxY()))});
    }
    return box;
}

// Scales by the target's pixels per unit alone, without the projection, so world 0 is taken to lie
// at the target's corner.
void Renderer::pushScissor(const Rect& worldRect) {
    assert(executing && "scissor rectangles are set while commands execute");
    pushPixelScissor(Rect(worldRect.origin.x * executing->pixelsPerUnitX,
                          worldRect.origin.y * executing->pixelsPerUnitY,
                          worldRect.size.width * executing->pixelsPerUnitX,
                          worldRect.size.height * executing->pixelsPerUnitY));
}

// Takes pixels counted from the target's corner. Each stored rectangle is already cut by those
// beneath it, so the top alone tells the clipping and a pop restores the previous one without
// recomputing.
void Renderer::pushPixelScissor(const Rect& rect) {
    assert(executing && "scissor rectangles are set while commands execute");
    Rect pixels = rect;
    if (!scissorStack.empty())
        pixels = pixels.intersection(scissorStack.back());
    scissorStack.push_back(pixels);
    applyScissor();
}

// On an empty stack this only sets the target's own clipping again.
void Renderer::popScissor() {
    if (!scissorStack.empty())
        scissorStack.pop_back();
    applyScissor();
}

// Sets GL's scissor from the top of the stack and the target's clip rectangle. To be called
// whenever either the stack or the GL scissor has been changed.
void Renderer::applyScissor() {
    const Target& t = *executing;
    if (scissorStack.empty()) {
        if (t.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(t.originX + t.clipX, t.originY + t.clipY, t.clipWidth, t.clipHeight);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        return;
    }
    Rect r = scissorStack.back();
    // Only the local copy is narrowed; the stack keeps the rectangle as it was pushed.
    if (t.clipped) {
        r = r.intersection(Rect(static_cast<float>(t.clipX), static_cast<float>(t.clipY),
                                static_cast<float>(t.clipWidth), static_cast<float>(t.clipHeight)));
    }
    // Whole pixels whose centres lie inside the rectangle.
    GLint x0 = static_cast<GLint>(std::lround(r.getMinX()));
    // Edges at 10.4 and 20.6 round to 10 and 21: pixels 10 to 20, whose centres run from 10.5 to
    // 20.5.
    GLint y0 = static_cast<GLint>(std::lround(r.getMinY()));
    GLint x1 = static_cast<GLint>(std::lround(r.getMaxX()));
    GLint y1 = static_cast<GLint>(std::lround(r.getMaxY()));
    glEnable(GL_SCISSOR_TEST);
    // Rectangles that do not meet could give a negative size, which GL rejects as an error and so
    // keeps the old scissor; zero draws nothing.
    glScissor(executing->originX + x0, executing->originY + y0, std::max(0, x1 - x0),
              std::max(0, y1 - y0));
}

// Blocks until the GPU has completed all the work given to it so far.
void Renderer::finishGpuWork() {
    glFinish();
}

// Only sends the queued work on its way and does not wait for it to finish.
void Renderer::flushGpuWork() {
    glFlush();
}

// GL may hold several error flags and returns one at a time, so they are read until none is left.
// An error can stem from any call since the last check; `where` names the place it was noticed.
// True when there was none.
bool Renderer::reportGlErrors(const char* where) {
    bool clean = true;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ENGINE_LOG_ERROR("gl", "error 0x%04x noticed %s", error, where);
        clean = false;
    }
    return clean;
}

// Made on first use, which needs the GL context, and kept until releaseGL, so the pointer should
// not be held beyond that. A quad drawn with it shows its plain vertex colours, and addQuads
// recognises solid rectangles by its name.
Texture* Renderer::getWhiteTexture() {
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = Texture::createWithRGBA(white, 1, 1);
    }
    return whiteTexture.get();
}

}  // namespace engine
