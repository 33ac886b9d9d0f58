#pragma once
// A debug counter of framebuffer binds, like the renderer's count of draw calls: tests and
// benchmarks read how often drawing switched targets, without including GL.

namespace engine {

// Framebuffer binds the engine made since the last reset.
unsigned getFramebufferBindCount();
void resetFramebufferBindCount();

}  // namespace engine
