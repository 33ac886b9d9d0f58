#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

Renderer::Renderer() {
    batchVertices.reserve(4096);
    batchIndices.reserve(6144);
}

Renderer::~Renderer() = default;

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
    screenQueue.commands.clear();
    targetStack.clear();
}

void Renderer::addCommand(DrawCommand* command) {
    if (!targetStack.empty()) {
        targetStack.back().commands.push_back(command);
    } else {
        screenQueue.commands.push_back(command);
    }
}

void Renderer::render() {
    assert(targetStack.empty() && "a render texture was begun and never ended");
    screenQueue.target = screenTarget;
    execute(screenQueue);
    screenQueue.commands.clear();
}

void Renderer::pushTarget(const Target& target) {
    targetStack.push_back(Queue{target, {}});
}

void Renderer::popTarget() {
    assert(!targetStack.empty() && "popTarget without pushTarget");
    Queue queue = std::move(targetStack.back());
    targetStack.pop_back();
    // Render textures are drawn right away, so their picture is complete when `end` returns.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    execute(queue);
    bindFramebuffer(static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

void Renderer::execute(Queue& queue) {
    assert(executing == nullptr && "targets are executed one at a time");
    if (!vertexBuffer)
        initGL();
    executing = &queue.target;
    scissorStack.clear();
    glDisable(GL_SCISSOR_TEST);

    bindFramebuffer(queue.target.framebuffer);
    const Target& t = queue.target;
    ENGINE_GL_CHECK(glViewport(t.originX, t.originY, t.pixelWidth, t.pixelHeight));
    if (t.clear) {
        // A clear ignores the viewport: the scissor keeps it to the target's rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(t.originX, t.originY, t.pixelWidth, t.pixelHeight);
        glClearColor(t.clearColor.r, t.clearColor.g, t.clearColor.b, t.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);

    std::stable_sort(queue.commands.begin(), queue.commands.end(),
                     [](const DrawCommand* a, const DrawCommand* b) {
                         return a->getGlobalOrder() < b->getGlobalOrder();
                     });
    for (DrawCommand* command : queue.commands) {
        switch (command->getType()) {
            case DrawCommand::Type::Triangles:
                appendTriangles(*static_cast<TriangleDrawCommand*>(command));
                break;
            case DrawCommand::Type::Quad:
                appendQuads(*static_cast<QuadDrawCommand*>(command));
                break;
            case DrawCommand::Type::Custom:
                flush();
                if (auto& function = static_cast<CallbackDrawCommand*>(command)->function)
                    function();
                break;
        }
    }
    flush();
    glDisable(GL_SCISSOR_TEST);
    scissorStack.clear();
    executing = nullptr;
}

void Renderer::prepareBatch(const BatchKey& key, int vertexCount, int indexCount) {
    if (batchOpen && !(key == batchKey))
        flush();
    if (static_cast<int>(batchVertices.size()) + vertexCount > kMaxBatchVertices ||
        static_cast<int>(batchIndices.size()) + indexCount > kMaxBatchIndices) {
        flush();
    }
    batchKey = key;
    batchOpen = true;
}

void Renderer::appendTriangles(const TriangleDrawCommand& command) {
    const TriangleDrawCommand::Triangles& t = command.triangles;
    if (t.vertCount <= 0 || t.indexCount <= 0 || !command.program)
        return;
    if (t.vertCount > kMaxBatchVertices || t.indexCount > kMaxBatchIndices) {
        ENGINE_LOG_ERROR("renderer", "a triangle command of %d vertices is too large", t.vertCount);
        return;
    }
    prepareBatch({command.textureName, command.program, command.blend}, t.vertCount, t.indexCount);
    const uint16_t base = static_cast<uint16_t>(batchVertices.size());
    const Mat4& m = command.transform;
    for (int i = 0; i < t.vertCount; ++i) {
        Vertex v = t.verts[i];
        v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
        batchVertices.push_back(v);
    }
    for (int i = 0; i < t.indexCount; ++i) {
        uint16_t index = t.indices[i];
        if (index >= t.vertCount)
            index = 0;  // a bad index must not read past the vertices
        batchIndices.push_back(static_cast<uint16_t>(base + index));
    }
}

void Renderer::appendQuads(const QuadDrawCommand& command) {
    if (command.quadCount <= 0 || !command.program)
        return;
    const Mat4& m = command.transform;
    int remaining = command.quadCount;
    const VertexQuad* quad = command.quads;
    while (remaining > 0) {
        int room = std::min(remaining, kMaxBatchVertices / 4);
        prepareBatch({command.textureName, command.program, command.blend}, room * 4, room * 6);
        int space = (kMaxBatchVertices - static_cast<int>(batchVertices.size())) / 4;
        int count = std::min(room, space);
        for (int q = 0; q < count; ++q, ++quad) {
            const uint16_t base = static_cast<uint16_t>(batchVertices.size());
            for (const Vertex* corner : {&quad->bl, &quad->tl, &quad->br, &quad->tr}) {
                Vertex v = *corner;
                v.position = m.transformPoint(v.position.x, v.position.y, v.position.z);
                batchVertices.push_back(v);
            }
            const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
            for (uint16_t index : indices)
                batchIndices.push_back(static_cast<uint16_t>(base + index));
        }
        remaining -= count;
    }
}

void Renderer::flush() {
    if (!batchOpen || batchIndices.empty()) {
        batchOpen = false;
        batchVertices.clear();
        batchIndices.clear();
        return;
    }
    ShaderProgram* program = batchKey.program;
    ENGINE_GL_CHECK(glUseProgram(program->getProgram()));
    glUniformMatrix4fv(program->getProjectionLocation(), 1, GL_FALSE, executing->projection.m);
    glUniform1i(program->getTextureLocation(), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchKey.texture);
    glBlendFunc(batchKey.blend.src, batchKey.blend.dst);

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVertices.size() * sizeof(Vertex)),
                 batchVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batchIndices.size() * sizeof(uint16_t)),
                 batchIndices.data(), GL_STREAM_DRAW);

    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
    glEnableVertexAttribArray(ShaderProgram::kAttribColor);
    glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    glVertexAttribPointer(ShaderProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    ENGINE_GL_CHECK(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batchIndices.size()),
                                   GL_UNSIGNED_SHORT, nullptr));
    ++drawCalls;

    batchVertices.clear();
    batchIndices.clear();
    batchOpen = false;
}

void Renderer::pushScissor(const Rect& worldRect) {
    assert(executing && "scissor rectangles are set while commands execute");
    flush();
    Rect pixels(worldRect.origin.x * executing->pixelsPerUnitX,
                worldRect.origin.y * executing->pixelsPerUnitY,
                worldRect.size.width * executing->pixelsPerUnitX,
                worldRect.size.height * executing->pixelsPerUnitY);
    if (!scissorStack.empty())
        pixels = pixels.intersection(scissorStack.back());
    scissorStack.push_back(pixels);
    applyScissor();
}

void Renderer::popScissor() {
    flush();
    if (!scissorStack.empty())
        scissorStack.pop_back();
    applyScissor();
}

void Renderer::applyScissor() {
    if (scissorStack.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = scissorStack.back();
    // Whole pixels whose centres lie inside the rectangle.
    GLint x0 = static_cast<GLint>(std::lround(r.getMinX()));
    GLint y0 = static_cast<GLint>(std::lround(r.getMinY()));
    GLint x1 = static_cast<GLint>(std::lround(r.getMaxX()));
    GLint y1 = static_cast<GLint>(std::lround(r.getMaxY()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(executing->originX + x0, executing->originY + y0, std::max(0, x1 - x0),
              std::max(0, y1 - y0));
}

Texture* Renderer::getWhiteTexture() {
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = Texture::createWithRGBA(white, 1, 1);
    }
    return whiteTexture.get();
}

}  // namespace engine
