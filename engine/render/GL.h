#pragma once
// The one place that includes the GL ES 2.0 API. Every GL call of the engine goes through here,
// so a port to another GL flavour changes this block only.

#include <GLES2/gl2.h>

namespace engine {

// Logs the GL error left by `call`, if any. Used through ENGINE_GL_CHECK.
void reportGlError(const char* call, const char* file, int line);

// Binds `framebuffer` for drawing and reading. The engine binds framebuffers only through this,
// so that tests and benchmarks can count how often drawing switches targets
// (FramebufferBinds.h).
void bindFramebuffer(GLuint framebuffer);

}  // namespace engine

// Wraps a GL call; in builds with ENGINE_GL_CHECKS the error state is read after it and a failure
// names the call. Release builds call it plainly.
#if defined(ENGINE_GL_CHECKS)
#define ENGINE_GL_CHECK(call)                               \
    do {                                                    \
        call;                                               \
        ::engine::reportGlError(#call, __FILE__, __LINE__); \
    } while (false)
#else
#define ENGINE_GL_CHECK(call) \
    do {                      \
        call;                 \
    } while (false)
#endif
