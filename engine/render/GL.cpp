/*
 * Logs pending GL errors and counts the framebuffer binds made between resets.
 */
#include "engine/render/GL.h"

#include "engine/base/Log.h"
#include "engine/render/FramebufferBinds.h"

namespace engine {
namespace {

unsigned framebufferBinds = 0;

}  // namespace

void reportGlError(const char* call, const char* file, int line) {
    // Several error flags may be set and glGetError clears one per call, so read until none
    // remains.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ENGINE_LOG_ERROR("gl", "%s failed with 0x%04x (%s:%d)", call, error, file, line);
    }
}

void bindFramebuffer(GLuint framebuffer) {
    // Counts calls, so rebinding the current framebuffer adds one too.
    ++framebufferBinds;
    ENGINE_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
}

unsigned getFramebufferBindCount() {
    return framebufferBinds;
}

void resetFramebufferBindCount() {
    framebufferBinds = 0;
}

}  // namespace engine
