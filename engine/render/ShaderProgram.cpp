/*
 * Builds GL programs from shader source text and keeps those meant to last as long as the context.
 * Building runs in one path: compile both stages, fix the attribute slots, link, then look up the
 * uniforms. A new program comes back autoreleased, so getBuiltin and getKept store it in
 * function-local statics that hold a reference. Building needs a current GL context, and
 * releaseBuiltins has to run before that context goes, because destroying a program object deletes
 * its GL program.
 */
#include "engine/render/ShaderProgram.h"

#include <map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/GL.h"

namespace engine {
namespace {

constexpr const char* kVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kFragmentSource = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

RefPtr<ShaderProgram>& builtin() {
    static RefPtr<ShaderProgram> program;
    return program;
}

std::map<std::string, RefPtr<ShaderProgram>>& kept() {
    static std::map<std::string, RefPtr<ShaderProgram>> programs;
    return programs;
}

// Gives 0 on failure, a name GL never hands out for a shader, so create can test the result as a
// boolean. A log longer than 1023 characters is cut.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[1024] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        ENGINE_LOG_ERROR("shader", "compile failed: %s", message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram* ShaderProgram::getBuiltin() {
    if (!builtin())
        builtin() = create(kVertexSource, kFragmentSource);
    return builtin().get();
}

ShaderProgram* ShaderProgram::getKept(const std::string& key, const char* vertexSource,
                                      const char* fragmentSource) {
    // Indexing adds an empty entry for a new key. Once the entry holds a program the sources are
    // ignored, so different sources need different keys.
    RefPtr<ShaderProgram>& program = kept()[key];
    if (!program)
        program = create(vertexSource, fragmentSource);
    return program.get();
}

void ShaderProgram::releaseBuiltins() {
    builtin().reset();
    kept().clear();
}

ShaderProgram* ShaderProgram::create(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one call logs the errors of both; whichever
    // did compile is deleted here.
    if (!vertex || !fragment) {
        if (vertex)
            glDeleteShader(vertex);
        if (fragment)
            glDeleteShader(fragment);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute bindings take effect only at the next link, so they must come before
    // glLinkProgram.
    glBindAttribLocation(program, kAttribPosition, "a_position");
    glBindAttribLocation(program, kAttribColor, "a_color");
    glBindAttribLocation(program, kAttribTexCoord, "a_texCoord");
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program that holds it is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[1024] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        ENGINE_LOG_ERROR("shader", "link failed: %s", message);
        glDeleteProgram(program);
        return nullptr;
    }
    ShaderProgram* result = new ShaderProgram();
    result->program = program;
    // A uniform that is absent, or unused and so dropped by the GLSL compiler, gives -1, which is
    // not an error.
    result->projectionLocation = glGetUniformLocation(program, "u_projection");
    result->textureLocation = glGetUniformLocation(program, "u_texture");
    result->secondTextureLocation = glGetUniformLocation(program, "u_texture1");
    result->parametersLocation = glGetUniformLocation(program, "u_parameters");
    result->autorelease();
    return result;
}

ShaderProgram::~ShaderProgram() {
    if (program)
        glDeleteProgram(program);
}

}  // namespace engine
