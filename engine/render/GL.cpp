#include "engine/render/GL.h"

#include "engine/base/Log.h"

namespace engine {

void reportGlError(const char* call, const char* file, int line) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ENGINE_LOG_ERROR("gl", "%s failed with 0x%04x (%s:%d)", call, error, file, line);
    }
}

}  // namespace engine
