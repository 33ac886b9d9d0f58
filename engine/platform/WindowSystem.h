#pragma once
// What the window asks the window system itself, where SDL's own answer can be wrong.

struct SDL_Window;

namespace engine {

// The size the window really has on the screen, in window coordinates. Under X11 SDL reports the
// size it asked for (after a full-screen switch, the whole screen) even when nothing granted it,
// as when no window manager runs; the X server knows the truth. Elsewhere SDL's size.
void realWindowSize(SDL_Window* window, int* width, int* height);

// Where the mouse pointer is in the window's coordinates, from the window system itself (SDL's
// idea is kept inside the size it believes the window has). False when it cannot tell.
bool pointerInWindow(SDL_Window* window, int* x, int* y);

// Whether a full-screen switch can take: under X11 only a window manager makes a window full
// screen, and one that can says so on the root window. True elsewhere.
bool fullScreenPossible(SDL_Window* window);

}  // namespace engine
