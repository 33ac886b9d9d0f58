#include "engine/platform/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Xlib comes last: its macros (None, Bool, Status...) would clash with names in other headers.
#ifdef ENGINE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine {
namespace {

#ifdef ENGINE_HAVE_X11
// The X display and window behind an SDL window, when it is an X11 one.
bool x11Window(SDL_Window* window, Display** display, ::Window* xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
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
        XGetWindowAttributes(display, xWindow, &attributes) != 0 && attributes.width > 0 &&
        attributes.height > 0) {
        *width = attributes.width;
        *height = attributes.height;
    }
#endif
}

bool fullScreenPossible(SDL_Window* window) {
#ifdef ENGINE_HAVE_X11
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!x11Window(window, &display, &xWindow))
        return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

}  // namespace engine
