#pragma once
// The renderer: collects draw commands during a frame and executes them in batches.
//
// Contract:
// - Draw hooks submit commands with `addCommand`; a command and the data it points at must stay
//   valid until it is executed (the end of the frame, or `RenderTexture::end`).
// - Commands run in ascending global order; within equal global order, in submission order.
// - Each vertex is transformed by its command's transform on the CPU; the shader applies only
//   the projection of the current target.
// - Consecutive triangle and quad commands that share texture, program and blend factors are
//   merged into one draw call, up to kMaxBatchVertices vertices and kMaxBatchIndices indices.
//   A custom command, or any change of those three, ends the batch.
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
    static constexpr int kMaxBatchVertices = 65536;  // 16-bit indices address this many
    static constexpr int kMaxBatchIndices = kMaxBatchVertices * 3 / 2;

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
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers; needs a current GL context.
    void initGL();
    // Frees GL objects (before the context goes away).
    void releaseGL();

    // Queues a command for the current target.
    void addCommand(DrawCommand* command);

    // The screen target used by `render`.
    void setScreenTarget(const Target& target) { screenTarget = target; }
    const Target& getScreenTarget() const { return screenTarget; }
    // Executes everything queued for the screen, then empties the queue.
    void render();

    // Redirects commands to `target` until the matching `popTarget`, which executes them.
    void pushTarget(const Target& target);
    void popTarget();
    bool isRenderingToTarget() const { return !targetStack.empty(); }

    // Scissor clipping in world units of the target being executed; called from custom commands.
    // Nested rectangles intersect.
    void pushScissor(const Rect& worldRect);
    void popScissor();

    // A 1 x 1 opaque white texture, for solid colours through the textured program.
    Texture* getWhiteTexture();

    // Draw calls issued since the last reset (a debug counter for tests and benchmarks).
    unsigned getDrawCallCount() const { return drawCalls; }
    void resetDrawCallCount() { drawCalls = 0; }

private:
    struct Queue {
        Target target;
        std::vector<DrawCommand*> commands;
    };
    struct BatchKey {
        unsigned texture = 0;
        ShaderProgram* program = nullptr;
        BlendFunc blend;
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && program == o.program && blend == o.blend;
        }
    };

    void execute(Queue& queue);
    void appendTriangles(const TriangleDrawCommand& command);
    void appendQuads(const QuadDrawCommand& command);
    void prepareBatch(const BatchKey& key, int vertexCount, int indexCount);
    void flush();
    void applyScissor();

    Target screenTarget;
    Queue screenQueue;
    std::vector<Queue> targetStack;

    // Execution state.
    const Target* executing = nullptr;
    std::vector<Rect> scissorStack;  // in pixels of the executing target
    BatchKey batchKey;
    bool batchOpen = false;
    std::vector<Vertex> batchVertices;
    std::vector<uint16_t> batchIndices;

    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    RefPtr<Texture> whiteTexture;
    unsigned drawCalls = 0;
};

}  // namespace engine
