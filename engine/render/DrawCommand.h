#pragma once
// Draw commands submitted by draw hooks. A command points at its vertex data only for the call that
// submits it: the renderer copies the data then, so the command may be reused or dropped at once.

#include <cstdint>
#include <functional>

#include "engine/base/Mat4.h"
#include "engine/base/Types.h"
#include "engine/render/Vertex.h"

namespace engine {

class ShaderProgram;

// What a program other than the built-in one may read besides its vertices and its texture: a
// second texture (unit 1, sampler "u_texture1") and kParameterVectors vec4 values (uniform
// array "u_parameters"). Draws batch together only when these are equal too.
struct ProgramInputs {
    static constexpr int kParameterVectors = 8;
    unsigned secondTexture = 0;
    float parameters[kParameterVectors * 4] = {};

    bool operator==(const ProgramInputs& other) const {
        if (secondTexture != other.secondTexture)
            return false;
        for (int k = 0; k < kParameterVectors * 4; ++k) {
            if (parameters[k] != other.parameters[k])
                return false;
        }
        return true;
    }
};

class DrawCommand {
public:
    enum class Type { Triangles, Quad, Custom, Clip };

    explicit DrawCommand(Type typeIn) : type(typeIn) {}
    virtual ~DrawCommand() = default;

    Type getType() const { return type; }
    float getGlobalOrder() const { return globalOrder; }

protected:
    Type type;
    float globalOrder = 0.0f;
};

// What the triangle and quad commands share: the texture, program and blend they draw with
// (draws batch together when all three are equal) and the transform of their vertices.
class MeshDrawCommand : public DrawCommand {
public:
    unsigned textureName = 0;
    ShaderProgram* program = nullptr;
    BlendFunc blend;
    Mat4 transform;
    // Whether every pixel of the texture has full alpha (Texture::isOpaque); set after init,
    // which clears it. With the built-in program, full vertex alpha and a blend that keeps the
    // source where it is opaque, such a draw hides whatever was drawn under it, so the renderer
    // skips those parts of earlier draws and draws this one without blending.
    bool opaqueTexture = false;

protected:
    explicit MeshDrawCommand(Type typeIn) : DrawCommand(typeIn) {}
    void initMesh(float globalOrderIn, unsigned textureNameIn, ShaderProgram* programIn,
                  BlendFunc blendIn, const Mat4& transformIn) {
        globalOrder = globalOrderIn;
        textureName = textureNameIn;
        program = programIn;
        blend = blendIn;
        transform = transformIn;
        opaqueTexture = false;
    }
};

// An indexed triangle list with one texture, program and blend.
class TriangleDrawCommand : public MeshDrawCommand {
public:
    struct Triangles {
        const Vertex* verts = nullptr;
        const uint16_t* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TriangleDrawCommand() : MeshDrawCommand(Type::Triangles) {}
    void init(float globalOrderIn, unsigned textureNameIn, ShaderProgram* programIn,
              BlendFunc blendIn, const Triangles& trianglesIn, const Mat4& transformIn) {
        initMesh(globalOrderIn, textureNameIn, programIn, blendIn, transformIn);
        triangles = trianglesIn;
    }

    Triangles triangles;
    // Read, like the vertices, only while the command is submitted; none for most programs.
    const ProgramInputs* inputs = nullptr;
};

// One or more quads (two triangles each: bl-tl-br and tr-br-tl).
class QuadDrawCommand : public MeshDrawCommand {
public:
    QuadDrawCommand() : MeshDrawCommand(Type::Quad) {}
    void init(float globalOrderIn, unsigned textureNameIn, ShaderProgram* programIn,
              BlendFunc blendIn, const VertexQuad* quadsIn, int quadCountIn,
              const Mat4& transformIn) {
        initMesh(globalOrderIn, textureNameIn, programIn, blendIn, transformIn);
        quads = quadsIn;
        quadCount = quadCountIn;
    }

    const VertexQuad* quads = nullptr;
    int quadCount = 0;
};

// A function run in order with the draws, for state changes such as scissor clipping.
class CallbackDrawCommand : public DrawCommand {
public:
    CallbackDrawCommand() : DrawCommand(Type::Custom) {}
    void init(float globalOrderIn, std::function<void()> functionIn) {
        globalOrder = globalOrderIn;
        function = std::move(functionIn);
    }

    std::function<void()> function;
};

// Starts clipping to a rectangle in world units of the target (nested rectangles intersect), or
// ends the innermost clipping. Unlike a callback that sets a scissor, the renderer knows where
// these clip, so draws after them can still hide what lies under them.
class ClipDrawCommand : public DrawCommand {
public:
    ClipDrawCommand() : DrawCommand(Type::Clip) {}
    void initBegin(float globalOrderIn, const Rect& worldRectIn) {
        globalOrder = globalOrderIn;
        begin = true;
        worldRect = worldRectIn;
    }
    void initEnd(float globalOrderIn) {
        globalOrder = globalOrderIn;
        begin = false;
    }

    bool begin = true;
    Rect worldRect;
};

}  // namespace engine
