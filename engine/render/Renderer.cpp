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
    return GL_ONE;
}

}  // namespace

Renderer::Renderer() : queues(1) {}

Renderer::~Renderer() = default;

void Renderer::Queue::clear() {
    vertexData.clear();
    indices.clear();
    entries.clear();
    callbacks.clear();
    inputs.clear();
    inOrder = true;
}

void Renderer::initGL() {
    if (vertexBuffer)
        return;
    ENGINE_GL_CHECK(glGenBuffers(1, &vertexBuffer));
    ENGINE_GL_CHECK(glGenBuffers(1, &indexBuffer));
}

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
            if (!function)
                break;
            Entry entry;
            entry.globalOrder = command->getGlobalOrder();
            entry.callback = static_cast<int>(queue.callbacks.size());
            queue.callbacks.push_back(function);
            queue.entries.push_back(entry);
            break;
        }
    }
}

void Renderer::addTriangles(Queue& queue, const TriangleDrawCommand& command) {
    const TriangleDrawCommand::Triangles& t = command.triangles;
    if (t.vertCount <= 0 || t.indexCount <= 0 || !t.verts || !t.indices || !command.program)
        return;
    if (t.vertCount > kMaxBatchVertices) {
        ENGINE_LOG_ERROR("renderer", "a triangle command of %d vertices is too large", t.vertCount);
        return;
    }
    Entry entry;
    entry.globalOrder = command.getGlobalOrder();
    entry.key = {command.textureName, command.program, command.blend};
    entry.firstVertex = static_cast<uint32_t>(queue.vertexData.size());
    entry.vertexCount = static_cast<uint32_t>(t.vertCount);
    entry.firstIndex = static_cast<uint32_t>(queue.indices.size());
    entry.indexCount = static_cast<uint32_t>(t.indexCount);
    if (command.inputs) {
        // Consecutive commands mostly bring the same inputs: they share one copy.
        if (queue.inputs.empty() || !(queue.inputs.back() == *command.inputs))
            queue.inputs.push_back(*command.inputs);
        entry.inputs = static_cast<int>(queue.inputs.size()) - 1;
    }
    const Mat4& m = command.transform;
    for (int i = 0; i < t.vertCount; ++i) {
        Vertex v = t.verts[i];
        v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
        queue.vertexData.push_back(v);
    }
    for (int i = 0; i < t.indexCount; ++i) {
        const uint16_t index = t.indices[i];
        // A bad index must not read past the command's vertices.
        queue.indices.push_back(index < t.vertCount ? index : 0);
    }
    queue.entries.push_back(entry);
}

void Renderer::addQuads(Queue& queue, const QuadDrawCommand& command) {
    if (command.quadCount <= 0 || !command.quads || !command.program)
        return;
    const Mat4& m = command.transform;
    const BatchKey key{command.textureName, command.program, command.blend};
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
        for (int q = 0; q < count; ++q, ++quad) {
            for (const Vertex* corner : {&quad->bl, &quad->tl, &quad->br, &quad->tr}) {
                Vertex v = *corner;
                v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
                queue.vertexData.push_back(v);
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
    queue.target = screenTarget;
    execute(queue);
    queue.clear();
}

void Renderer::pushTarget(const Target& target) {
    ++depth;
    if (queues.size() <= depth)
        queues.emplace_back();
    queues[depth].clear();
    queues[depth].target = target;
}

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

bool countingOverdraw = false;

// Every fragment adds one level of red.
constexpr const char* kOverdrawVertexSource = R"(
attribute vec4 a_position;
uniform mat4 u_projection;
void main() {
    gl_Position = u_projection * a_position;
}
)";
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

void Renderer::execute(Queue& queue) {
    assert(executing == nullptr && "targets are executed one at a time");
    if (!vertexBuffer)
        initGL();
    executing = &queue.target;
    scissorStack.clear();
    bound = BoundState{};
    glDisable(GL_SCISSOR_TEST);

    bindFramebuffer(queue.target.framebuffer);
    const Target& t = queue.target;
    ENGINE_GL_CHECK(glViewport(t.originX, t.originY, t.pixelWidth, t.pixelHeight));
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
    applyScissor();

    if (!queue.inOrder) {
        std::stable_sort(
            queue.entries.begin(), queue.entries.end(),
            [](const Entry& a, const Entry& b) { return a.globalOrder < b.globalOrder; });
    }
    planDraws(queue);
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
        glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
        glEnableVertexAttribArray(ShaderProgram::kAttribColor);
        glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    }
    for (const Draw& draw : draws) issue(draw, queue);

    glDisable(GL_SCISSOR_TEST);
    scissorStack.clear();
    draws.clear();
    passIndices.clear();
    executing = nullptr;
}

void Renderer::planDraws(Queue& queue) {
    draws.clear();
    passIndices.clear();
    bool open = false;  // the last draw can take more entries
    for (const Entry& entry : queue.entries) {
        if (entry.callback >= 0) {
            Draw call;
            call.callback = entry.callback;
            draws.push_back(call);
            open = false;
            continue;
        }
        if (open) {
            const Draw& last = draws.back();
            open = entry.key == last.key && sameInputs(queue, entry.inputs, last.inputs) &&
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
            draws.push_back(draw);
            open = true;
        }
        Draw& draw = draws.back();
        const uint32_t offset = entry.firstVertex - draw.baseVertex;
        if (entry.quads) {
            static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
            for (uint32_t corner = 0; corner < entry.vertexCount; corner += 4) {
                for (uint16_t index : kQuadIndices)
                    passIndices.push_back(static_cast<uint16_t>(offset + corner + index));
            }
            draw.indexCount += entry.vertexCount / 4 * 6;
        } else {
            const uint16_t* indices = queue.indices.data() + entry.firstIndex;
            for (uint32_t i = 0; i < entry.indexCount; ++i)
                passIndices.push_back(static_cast<uint16_t>(offset + indices[i]));
            draw.indexCount += entry.indexCount;
        }
    }
}

bool Renderer::sameInputs(const Queue& queue, int first, int second) {
    if (first == second)
        return true;
    if (first < 0 || second < 0)
        return false;
    return queue.inputs[static_cast<size_t>(first)] == queue.inputs[static_cast<size_t>(second)];
}

void Renderer::issue(const Draw& draw, const Queue& queue) {
    if (draw.callback >= 0) {
        queue.callbacks[static_cast<size_t>(draw.callback)]();
        // Whatever the callback touched, the next draw sets its state again.
        bound.valid = false;
        return;
    }
    if (draw.indexCount == 0)
        return;
    ShaderProgram* counting = countingOverdraw ? overdrawProgram() : nullptr;
    ShaderProgram* program = counting ? counting : draw.key.program;
    const BlendFunc blend =
        counting ? BlendFunc{BlendFactor::One, BlendFactor::One} : draw.key.blend;
    const bool fresh = !bound.valid;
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
    if (!counting && draw.inputs >= 0 &&
        (fresh || bound.inputsProgram != program->getProgram() ||
         !sameInputs(queue, bound.inputs, draw.inputs))) {
        const ProgramInputs& inputs = queue.inputs[static_cast<size_t>(draw.inputs)];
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
    if (fresh || bound.baseVertex != draw.baseVertex) {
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
    ENGINE_GL_CHECK(glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<size_t>(draw.firstIndex) * sizeof(uint16_t))));
    ++drawCalls;
}

void Renderer::pushScissor(const Rect& worldRect) {
    assert(executing && "scissor rectangles are set while commands execute");
    pushPixelScissor(Rect(worldRect.origin.x * executing->pixelsPerUnitX,
                          worldRect.origin.y * executing->pixelsPerUnitY,
                          worldRect.size.width * executing->pixelsPerUnitX,
                          worldRect.size.height * executing->pixelsPerUnitY));
}

void Renderer::pushPixelScissor(const Rect& rect) {
    assert(executing && "scissor rectangles are set while commands execute");
    Rect pixels = rect;
    if (!scissorStack.empty())
        pixels = pixels.intersection(scissorStack.back());
    scissorStack.push_back(pixels);
    applyScissor();
}

void Renderer::popScissor() {
    if (!scissorStack.empty())
        scissorStack.pop_back();
    applyScissor();
}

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
    if (t.clipped) {
        r = r.intersection(Rect(static_cast<float>(t.clipX), static_cast<float>(t.clipY),
                                static_cast<float>(t.clipWidth), static_cast<float>(t.clipHeight)));
    }
    // Whole pixels whose centres lie inside the rectangle.
    GLint x0 = static_cast<GLint>(std::lround(r.getMinX()));
    GLint y0 = static_cast<GLint>(std::lround(r.getMinY()));
    GLint x1 = static_cast<GLint>(std::lround(r.getMaxX()));
    GLint y1 = static_cast<GLint>(std::lround(r.getMaxY()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(executing->originX + x0, executing->originY + y0, std::max(0, x1 - x0),
              std::max(0, y1 - y0));
}

void Renderer::finishGpuWork() {
    glFinish();
}

void Renderer::flushGpuWork() {
    glFlush();
}

bool Renderer::reportGlErrors(const char* where) {
    bool clean = true;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ENGINE_LOG_ERROR("gl", "error 0x%04x noticed %s", error, where);
        clean = false;
    }
    return clean;
}

Texture* Renderer::getWhiteTexture() {
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = Texture::createWithRGBA(white, 1, 1);
    }
    return whiteTexture.get();
}

}  // namespace engine
