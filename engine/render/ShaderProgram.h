#pragma once
// A linked GL program. The engine has one built-in program: position, colour and texture
// coordinate per vertex, output = texture sample x vertex colour. Positions arrive already
// transformed by the renderer, so the shader applies only the projection.

#include <string>

#include "engine/base/RefCounted.h"

namespace engine {

class ShaderProgram : public RefCounted {
public:
    // Fixed attribute slots shared by every program of the engine.
    static constexpr unsigned kAttribPosition = 0;
    static constexpr unsigned kAttribColor = 1;
    static constexpr unsigned kAttribTexCoord = 2;

    // The first lines of a fragment shader of the game's own that needs high float precision:
    // high where the GPU has it in fragment shaders, medium elsewhere.
    static constexpr const char* kFragmentPrecision =
        "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
        "precision highp float;\n"
        "#else\n"
        "precision mediump float;\n"
        "#endif\n";

    // The built-in position-colour-texcoord program, compiled on first use.
    static ShaderProgram* getBuiltin();
    // Compiles and links; null (and a log line with the compiler's message) on failure.
    static ShaderProgram* create(const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram() override;

    unsigned getProgram() const { return program; }
    int getProjectionLocation() const { return projectionLocation; }
    int getTextureLocation() const { return textureLocation; }
    // The locations of "u_texture1" and "u_parameters", -1 when the program has none.
    int getSecondTextureLocation() const { return secondTextureLocation; }
    int getParametersLocation() const { return parametersLocation; }

    // A program kept under `key` with the built-in one, compiled from the sources on first use:
    // for programs the game makes itself and draws with for as long as the context lives.
    // Null (logged) when it does not compile; asked again, it tries again.
    static ShaderProgram* getKept(const std::string& key, const char* vertexSource,
                                  const char* fragmentSource);

    // Forgets the built-in program and the kept ones (the GL context is going away).
    static void releaseBuiltins();

private:
    ShaderProgram() = default;

    unsigned program = 0;
    int projectionLocation = -1;
    int textureLocation = -1;
    int secondTextureLocation = -1;
    int parametersLocation = -1;
};

}  // namespace engine
