#include "engine/platform/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Xlib comes last: its macros (None, Bool, Status...) would clash with names in other headers.
// Only its declarations are used: its functions are looked up at run time in the library SDL
// has loaded, so the game neither links it nor needs it away from X11.
#if defined(__has_include) && !defined(__EMSCRIPTEN__)
#if __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define ENGINE_HAVE_X11 1
#endif
#endif

namespace engine {
namespace {

#ifdef ENGINE_HAVE_X11
// The few Xlib functions the window needs, from the library SDL's X11 driver has loaded.
struct Xlib {
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XQueryPointer) queryPointer = nullptr;
};

const Xlib* xlib() {
    static const Xlib functions = [] {
        Xlib found;
        if (void* library = SDL_LoadObject("libX11.so.6")) {
            found.getWindowAttributes = reinterpret_cast<decltype(&XGetWindowAttributes)>(
                SDL_LoadFunction(library, "XGetWindowAttributes"));
            found.internAtom =
                reinterpret_cast<decltype(&XInternAtom)>(SDL_LoadFunction(library, "XInternAtom"));
            found.getWindowProperty = reinterpret_cast<decltype(&XGetWindowProperty)>(
                SDL_LoadFunction(library, "XGetWindowProperty"));
            found.free = reinterpret_cast<decltype(&XFree)>(SDL_LoadFunction(library, "XFree"));
            found.queryPointer = reinterpret_cast<decltype(&XQueryPointer)>(
                SDL_LoadFunction(library, "XQueryPointer"));
        }
        return found;
    }();
    const bool complete = functions.getWindowAttributes && functions.internAtom &&
                          functions.getWindowProperty && functions.free && functions.queryPointer;
    return complete ? &functions : nullptr;
}

// The X display and window behind an SDL window, when it is an X11 one and Xlib is there.
bool x11Window(SDL_Window* window, Display** display, ::Window* xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !xlib())
        return false;
    *display = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return true;
}
#endif

}  // namespace

void realWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_GetWindowSize(window, width, height);
#ifdef ENGINE_HAVE_X11
    Display* display = nullptr;
    ::Window xWindow = 0;
    XWindowAttributes attributes{};
    if (x11Window(window, &display, &xWindow) &&
        xlib()->getWindowAttributes(display, xWindow, &attributes) != 0 && attributes.width > 0 &&
        attributes.height > 0) {
        *width = attributes.width;
        *height = attributes.height;
    }
#endif
}

bool pointerInWindow(SDL_Window* window, int* x, int* y) {
#ifdef ENGINE_HAVE_X11
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (x11Window(window, &display, &xWindow)) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0;
        unsigned int buttons = 0;
        return xlib()->queryPointer(display, xWindow, &root, &child, &rootX, &rootY, x, y,
                                    &buttons) != 0;
    }
#endif
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_FOCUS))
        return false;
    SDL_GetMouseState(x, y);
    return true;
}

bool fullScreenPossible(SDL_Window* window) {
#ifdef ENGINE_HAVE_X11
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!x11Window(window, &display, &xWindow))
        return true;
    const Atom check = xlib()->internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        xlib()->getWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        xlib()->free(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

}  // namespace engine
