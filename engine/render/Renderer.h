#pragma once
// The renderer: collects draw commands during a frame and executes them in batches.
//
// Contract:
// - Draw hooks submit commands with `addCommand`. The renderer copies a command's vertices at
//   once, transformed by the command's transform on the CPU, so the command and its data may
//   change or go away right after the call; a node submitted twice draws twice, each time where
//   it was when submitted. The shader applies only the projection of the current target.
// - Commands run in ascending global order; within equal global order, in submission order.
// - A target pass (the screen, or a render texture when it is popped) uploads its vertices and
//   indices once, then issues one draw call per run of consecutive draws that share texture,
//   program and blend factors and fit one window of kMaxBatchVertices vertices (indices are
//   16 bits). GL state that is already set is not set again within a pass.
// - A callback command runs in order with the draws and ends the run. It may change GL state
//   only through the renderer (scissor rectangles); the renderer sets its own state again after.
// - A clip command begins or ends a scissor rectangle in world units of the target, like a
//   callback that pushes or pops one, but known to the renderer.
// - Draws that hide what is under them: a quad of an opaque texture (MeshDrawCommand::
//   opaqueTexture) with the built-in program, full vertex alpha and a blend that keeps an opaque
//   source is drawn without blending. When it is an axis-aligned rectangle, the parts of earlier
//   draws of the pass that lie under it (by whole pixels, inside the clipping in force for it)
//   are not drawn: a draw wholly under such rectangles is skipped, one partly under them is drawn
//   in the pixel boxes left over, each a draw call with its own scissor. The picture is the same
//   to the bit. Only the draws before the first callback command of a pass take part, since what
//   a callback does to clipping is not known.
// - A triangle command may bring ProgramInputs for its program (a second texture, parameters):
//   they are copied with it, set before its draw and end the run when they change.
// - Render textures push a target: while it is pushed, submitted commands go to its own queue,
//   which runs into its framebuffer when the target is popped. A target may be a rectangle of a
//   larger framebuffer (a slot of a render-texture atlas): drawing, clearing and scissor
//   rectangles then stay inside that rectangle.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"

namespace engine {

class Renderer {
public:
    // 16-bit indices address this many vertices from the start of a draw call's window; a
    // single command may not have more.
    static constexpr int kMaxBatchVertices = 65536;

    // Where commands end up: a rectangle of a framebuffer (origin and size in pixels), a
    // projection from world units, and the scale from world units to pixels (used for scissor
    // rectangles, which are relative to the rectangle's origin).
    struct Target {
        unsigned framebuffer = 0;
        int originX = 0;
        int originY = 0;
        int pixelWidth = 0;
        int pixelHeight = 0;
        Mat4 projection;
        float pixelsPerUnitX = 1.0f;
        float pixelsPerUnitY = 1.0f;
        // Colour the target is cleared to before its commands run; none for the screen.
        bool clear = false;
        FloatColor clearColor;
        // When set, the clear and every draw are kept to this rectangle of the target (pixels
        // from its origin), for mending a part of a picture.
        bool clipped = false;
        int clipX = 0;
        int clipY = 0;
        int clipWidth = 0;
        int clipHeight = 0;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers; needs a current GL context.
    void initGL();
    // Frees GL objects (before the context goes away).
    void releaseGL();

    // Queues a copy of `command`, its vertices transformed, for the current target.
    void addCommand(const DrawCommand* command);

    // The screen target used by `render`.
    void setScreenTarget(const Target& target) { screenTarget = target; }
    const Target& getScreenTarget() const { return screenTarget; }
    // Executes everything queued for the screen, then empties the queue.
    void render();

    // Redirects commands to `target` until the matching `popTarget`, which executes them.
    void pushTarget(const Target& target);
    void popTarget();
    bool isRenderingToTarget() const { return depth > 0; }
    // The target that submitted commands go to now: the innermost pushed one, or the screen.
    const Target& getCurrentTarget() const {
        return depth > 0 ? queues[depth].target : screenTarget;
    }

    // Scissor clipping in world units of the target being executed; called from custom commands.
    // Nested rectangles intersect.
    void pushScissor(const Rect& worldRect);
    // The same with a rectangle in pixels of the executing target, from its origin.
    void pushPixelScissor(const Rect& pixels);
    void popScissor();

    // A 1 x 1 opaque white texture, for solid colours through the textured program.
    Texture* getWhiteTexture();

    // Waits until the GPU has finished all the work asked of it (for timing and read-backs).
    static void finishGpuWork();
    // Starts the GPU on the work asked of it so far without waiting for it, so that it runs
    // while the CPU prepares what comes next.
    static void flushGpuWork();
    // Logs (at error level, tag "gl") every GL error raised since the last look, saying `where`
    // it was noticed; true when there was none.
    static bool reportGlErrors(const char* where);

    // Overdraw counting, a debug switch for the whole process: while it is on, every target is
    // cleared to black before its commands and every fragment drawn adds 1 to the red channel
    // (of 255) whatever its program and blend, so that reading the screen back after a frame
    // tells how many times each pixel was drawn. Off by default.
    static void setOverdrawCounting(bool counting);
    static bool isCountingOverdraw();

    // Draw calls issued since the last reset (a debug counter for tests and benchmarks).
    unsigned getDrawCallCount() const { return drawCalls; }
    void resetDrawCallCount() { drawCalls = 0; }

private:
    // A rectangle of whole pixels of a target, from its origin: columns x0 .. x1 - 1, rows
    // y0 .. y1 - 1.
    struct PixelBox {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        PixelBox intersection(const PixelBox& o) const;
    };
    struct BatchKey {
        unsigned texture = 0;
        ShaderProgram* program = nullptr;
        BlendFunc blend;
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && program == o.program && blend == o.blend;
        }
    };
    // One submitted draw or callback. A draw's vertices sit in its queue's vertex list; its
    // indices (relative to its first vertex) in the queue's index list, or are implied for quads.
    struct Entry {
        float globalOrder = 0.0f;
        BatchKey key;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        bool quads = false;
        int callback = -1;  // index into the queue's callbacks, or -1 for a draw
        int inputs = -1;    // index into the queue's program inputs, or -1 for none
        int clip = 0;       // 1: begins clipping to the queue's clipRects[clipRect]; -1: ends it
        int clipRect = -1;
        bool opaque = false;     // hides what it covers: drawn without blending
        bool rectangle = false;  // one quad, an axis-aligned rectangle: `cover` in world units
        bool covers = false;     // an opaque rectangle
        bool solid = false;      // of one colour, through the white texture
        Rect cover;
        bool hidden = false;  // wholly under later opaque rectangles: not drawn
        int firstPiece = -1;  // partly under them: drawn only in the queue's pieces from here
        int pieceCount = 0;
    };
    // What one target collects until it is executed. Queues are kept and reused, so their
    // lists keep their capacity from frame to frame.
    struct Queue {
        Target target;
        std::vector<Vertex> vertexData;
        std::vector<uint16_t> indices;
        std::vector<Entry> entries;
        std::vector<std::function<void()>> callbacks;
        std::vector<ProgramInputs> inputs;
        std::vector<Rect> clipRects;
        std::vector<PixelBox> pieces;
        bool inOrder = true;  // global orders were submitted ascending: no sort needed
        void clear();
    };
    // One draw call (or callback) of the pass being executed.
    struct Draw {
        BatchKey key;
        uint32_t baseVertex = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        int callback = -1;
        int inputs = -1;
        int clip = 0;
        int clipRect = -1;
        bool opaque = false;
        int firstPiece = -1;
        int pieceCount = 0;
    };

    Queue& currentQueue() { return queues[depth]; }
    void addTriangles(Queue& queue, const TriangleDrawCommand& command);
    void addQuads(Queue& queue, const QuadDrawCommand& command);
    void execute(Queue& queue);
    // Marks the draws, or the parts of them, that later opaque rectangles of the pass cover.
    void hideCovered(Queue& queue);
    // Replaces the vertices of `entry`, a solid rectangle, by rectangles of its own over the
    // `pieces` (pixels of the target of `queue`): the same pixels in one draw. False (and nothing
    // changed) when the target's projection is not a plain scale and offset.
    bool cutSolidRectangle(Queue& queue, Entry& entry, const std::vector<PixelBox>& pieces);
    void planDraws(Queue& queue);
    void issue(const Draw& draw, const Queue& queue);
    // Whether two entries' program inputs (indices into `queue`'s, -1 for none) are the same.
    static bool sameInputs(const Queue& queue, int first, int second);
    void applyScissor();
    // The pixels the scissor in force lets through (the executing target's clip and the
    // innermost scissor rectangle), as applyScissor sets them.
    PixelBox scissorBox(const std::vector<Rect>& stack) const;

    Target screenTarget;
    // queues[0] is the screen's; queues[1 .. depth] belong to the pushed targets.
    std::vector<Queue> queues;
    size_t depth = 0;

    // Execution state of the pass under way.
    const Target* executing = nullptr;
    std::vector<Rect> scissorStack;  // in pixels of the executing target
    std::vector<Draw> draws;
    std::vector<uint16_t> passIndices;
    // Scratch lists of hideCovered, kept for their capacity.
    struct Occluder {
        size_t entry = 0;
        PixelBox box;
    };
    std::vector<Occluder> occluders;
    std::vector<Rect> plannedScissors;
    std::vector<PixelBox> leftOver;
    std::vector<PixelBox> nextLeftOver;
    // GL state already set in this pass (nothing is assumed at the start of a pass).
    struct BoundState {
        bool valid = false;
        unsigned program = 0;
        unsigned texture = 0;
        BlendFunc blend;
        bool blending = true;
        uint32_t baseVertex = 0;
        // The program inputs last set (an index into the executing queue's) and for which program.
        int inputs = -1;
        unsigned inputsProgram = 0;
    } bound;

    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    RefPtr<Texture> whiteTexture;
    unsigned drawCalls = 0;
};

}  // namespace engine
