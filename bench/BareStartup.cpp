// The floor of the start-up benchmark: the least a program on this stack does before its first
// frame is on screen. It starts SDL's video, opens a 720 x 1280 window (offscreen when
// SDL_VIDEODRIVER says so) with the game's GL ES 2.0 context attributes, clears one frame,
// reads a pixel back so the frame is really drawn, presents it and quits. GL is reached through
// SDL's function lookup, as nothing outside the engine includes GL headers.

#include <SDL.h>

#include <cstdio>

namespace {

constexpr unsigned kColourBufferBit = 0x00004000;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

using ClearColour = void (*)(float, float, float, float);
using Clear = void (*)(unsigned);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bareStartup: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          720, 1280, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bareStartup: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    auto clearColour = reinterpret_cast<ClearColour>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    unsigned char pixel[4] = {};
    if (clearColour && clear && readPixels) {
        clearColour(0.12f, 0.16f, 0.21f, 1.0f);
        clear(kColourBufferBit);
        readPixels(0, 0, 1, 1, kRgba, kUnsignedByte, pixel);
    }
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    // The pixel read back must be the clear colour, or no frame was drawn.
    return pixel[3] == 255 ? 0 : 1;
}
