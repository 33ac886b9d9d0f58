#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_LEAK_CHECKER 1
#endif
#endif
#if defined(ENGINE_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Controller.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"

namespace engine {
namespace {

ContextSettings& contextAttrs() {
    static ContextSettings attrs;
    return attrs;
}

WindowConfig& viewConfig() {
    static WindowConfig config;
    return config;
}

constexpr int kMouseTouchId = 0;
// The finger that plays on a touch screen; other fingers down at the same time are ignored.
constexpr int kFingerTouchId = 1;

// While the window and its GL context are made, the GL driver loads and sets itself up, and
// keeps some of what it allocates for the life of the process without freeing it at exit. None
// of it is ours, so under the leak checker it is not counted.
class DriverSetUp {
public:
#if defined(ENGINE_LEAK_CHECKER)
    DriverSetUp() {
        __lsan_disable();
    }
    ~DriverSetUp() {
        __lsan_enable();
    }
#else
    DriverSetUp() {}
#endif
    DriverSetUp(const DriverSetUp&) = delete;
    DriverSetUp& operator=(const DriverSetUp&) = delete;
};
#if defined(ENGINE_LEAK_CHECKER) && !defined(__EMSCRIPTEN__)
// The driver finishes setting a context up on its first draw, and it too keeps some of that for
// the life of the process. Run the built-in program over one triangle, with colour writes off, so
// that this happens while the window is made and the checker is still off. Nothing is drawn.
// Only for the leak checker: the driver compiles the program anew for the first real draw (its
// colour writes and blending differ), so elsewhere this would only delay the first frame.
void warmUpDriver() {
    ShaderProgram* program = ShaderProgram::getBuiltin();
    if (!program)
        return;
    const float positions[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
    const uint8_t colors[] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const float texCoords[] = {0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 2.0f};
    glUseProgram(program->getProgram());
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
    glEnableVertexAttribArray(ShaderProgram::kAttribColor);
    glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    glVertexAttribPointer(ShaderProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    glDisableVertexAttribArray(ShaderProgram::kAttribPosition);
    glDisableVertexAttribArray(ShaderProgram::kAttribColor);
    glDisableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
}
#endif

// Room left around a window for its title bar and the desktop's panels.
constexpr int kScreenMargin = 64;
// The smallest window the game still reads in, as a height in window coordinates.
constexpr float kMinimumWindowHeight = 320;

// The part of the screen a window may use, less its border, or nothing when SDL cannot tell.
Size usableRoom(SDL_Window* window) {
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return Size(0, 0);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        top = kScreenMargin;
        left = right = bottom = 0;
    }
    return Size(static_cast<float>(usable.w - left - right),
                static_cast<float>(usable.h - top - bottom));
}

// Without a runtime folder no Wayland compositor can be reached by name, and trying prints the
// Wayland library's own complaint; so SDL is given its other drivers, in its order. A driver
// the user chose is left as it is.
void skipUnreachableWayland() {
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if ((chosen && *chosen) || (runtime && *runtime) || (display && display[0] == '/'))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name != "wayland")
            others += (others.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// `size` shrunk, keeping its shape, to fit in `room` (an empty room leaves it as it is).
Size shrinkToFit(Size size, Size room) {
    if (room.width <= 0 || room.height <= 0)
        return size;
    const float scale = std::min({1.0f, room.width / size.width, room.height / size.height});
    return Size(size.width * scale, size.height * scale);
}

}  // namespace

PixelRect fitDesignArea(int width, int height, Size design) {
    const double aspect = static_cast<double>(design.width) / design.height;
    int fitWidth = width;
    int fitHeight = height;
    if (width > height * aspect)
        fitWidth = static_cast<int>(std::lround(height * aspect));
    else
        fitHeight = static_cast<int>(std::lround(width / aspect));
    if (width - fitWidth <= 1 && height - fitHeight <= 1)
        return PixelRect{0, 0, width, height};
    return PixelRect{(width - fitWidth) / 2, (height - fitHeight) / 2, fitWidth, fitHeight};
}

Size keepDesignShape(Size previous, Size asked, Size design, Size room) {
    const float aspect = design.width / design.height;
    if (previous.width <= 0 || previous.height <= 0)
        previous = asked;
    const float widthChange = std::fabs(asked.width - previous.width) / previous.width;
    const float heightChange = std::fabs(asked.height - previous.height) / previous.height;
    Size kept = widthChange >= heightChange ? Size(asked.width, asked.width / aspect)
                                            : Size(asked.height * aspect, asked.height);
    if (kept.height < kMinimumWindowHeight)
        kept = Size(kMinimumWindowHeight * aspect, kMinimumWindowHeight);
    kept = shrinkToFit(kept, room);
    return Size(std::round(kept.width), std::round(kept.height));
}

void Window::setContextSettings(const ContextSettings& attrs) {
    contextAttrs() = attrs;
}
void Window::setConfig(const WindowConfig& config) {
    viewConfig() = config;
}

WindowConfig Window::getConfig() {
    return viewConfig();
}

Window* Window::create(const std::string& title) {
    const WindowConfig config = viewConfig();
    if (config.offscreen)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    else
        skipUnreachableWayland();
    // A click on a window that has not the focus both focuses it and presses what is under the
    // mouse (a piece or a button): SDL would otherwise drop a press that comes within a few
    // milliseconds of the focus, which is how a window manager that focuses on click delivers it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    DriverSetUp driverSetUp;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENGINE_LOG_ERROR("window",
                         "cannot open a window: %s. Run with --offscreen to play headless",
                         SDL_GetError());
        return nullptr;
    }
    // SDL falls back to its offscreen driver when no display is there; a player who asked for a
    // window must hear that there is none rather than get an invisible game.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!config.offscreen && !(asked && *asked) && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        ENGINE_LOG_ERROR("window",
                         "no display to open a window on; run with --offscreen to play "
                         "headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const ContextSettings attrs = contextAttrs();
    auto setAttributes = [](const ContextSettings& a) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
    };
    setAttributes(attrs);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // A window opens at the asked size when the screen has room for it, else smaller in the
    // same shape.
    Size opening(static_cast<float>(config.width), static_cast<float>(config.height));
    if (!config.offscreen)
        opening = shrinkToFit(opening, usableRoom(nullptr));
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(std::lround(opening.width)),
                         static_cast<int>(std::lround(opening.height)), flags);
    if (!window) {
        ENGINE_LOG_ERROR("window",
                         "cannot open a window: %s. Run with --offscreen to play headless",
                         SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // Some drivers cannot give the depth and stencil bits; a plain context still draws 2D.
        ENGINE_LOG_WARN("window", "GL context with the asked bits failed (%s); retrying plain",
                        SDL_GetError());
        ContextSettings plain;
        plain.depth = 0;
        plain.stencil = 0;
        plain.multisamplingCount = 0;
        setAttributes(plain);
        context = SDL_GL_CreateContext(window);
    }
    if (!context) {
        ENGINE_LOG_ERROR("window", "cannot create a GL ES 2.0 context: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
#if !defined(__EMSCRIPTEN__)
    // (In the browser the page's animation frames pace the game.)
    SDL_GL_SetSwapInterval(config.offscreen ? 0 : 1);
#endif
    Window* created = new Window();
    created->window = window;
    created->context = context;
    created->offscreen = config.offscreen;
    created->inputHeld = config.inputHeld;
    created->designSize =
        config.designSize.width > 0 && config.designSize.height > 0
            ? config.designSize
            : Size(static_cast<float>(config.width), static_cast<float>(config.height));
    created->refreshFrameSize();
    created->windowedSize = created->frameSize;
    if (config.resizable) {
        const float aspect = static_cast<float>(config.width) / static_cast<float>(config.height);
        SDL_SetWindowMinimumSize(window,
                                 static_cast<int>(std::lround(kMinimumWindowHeight * aspect)),
                                 static_cast<int>(kMinimumWindowHeight));
    }
#if defined(ENGINE_LEAK_CHECKER) && !defined(__EMSCRIPTEN__)
    // (WebGL has no driver of the process to warm up, nor client-side vertex arrays.)
    warmUpDriver();
#endif
    created->autorelease();
    return created;
}

Window::~Window() {
    if (context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window)
        SDL_DestroyWindow(window);
    // SDL's video subsystem stays up until the process ends: shutting it down unloads the GL
    // driver, after which leak checkers can no longer name the driver's own allocations.
}

void Window::setDesignSize(float width, float height) {
    designSize = Size(width, height);
    Controller* controller = Controller::getInstance();
    if (controller->getWindow() == this)
        controller->onDesignSizeChanged();
}

void Window::setFrameSize(int width, int height) {
    SDL_SetWindowSize(window, width, height);
    refreshFrameSize();
}

void Window::refreshFrameSize() {
    int reportedWidth = 0, reportedHeight = 0;
    SDL_GetWindowSize(window, &reportedWidth, &reportedHeight);
    // SDL reports the size it last asked for, granted or not (a window manager that forces its
    // own size answers a request with no event at all): the window system says what it has.
    int w = reportedWidth, h = reportedHeight;
    realWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (w != reportedWidth || h != reportedHeight) {
        // The drawable is the real window; pixels per window unit stay what SDL reports.
        drawableWidth = reportedWidth > 0 ? drawableWidth * w / reportedWidth : w;
        drawableHeight = reportedHeight > 0 ? drawableHeight * h / reportedHeight : h;
    }
    if (drawableWidth <= 0 || drawableHeight <= 0) {
        drawableWidth = w;
        drawableHeight = h;
    }
    const Size previousFrame = frameSize;
    const PixelRect previousViewport = viewport;
    frameSize = Size(static_cast<float>(w), static_cast<float>(h));
    viewport = fitDesignArea(drawableWidth, drawableHeight, designSize);
    if (!(frameSize == previousFrame) || !(viewport == previousViewport))
        ENGINE_LOG_DEBUG("window", "window %d x %d, drawable %d x %d, design area %d x %d at %d %d",
                         w, h, drawableWidth, drawableHeight, viewport.width, viewport.height,
                         viewport.x, viewport.y);
    // SDL keeps the mouse inside the size it believes in and restores that size after full
    // screen: it is told the size the window has.
    if ((w != reportedWidth || h != reportedHeight) && w > 0 && h > 0 &&
        (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
        SDL_SetWindowSize(window, w, h);
    if (mouseDown && (!(frameSize == previousFrame) || !(viewport == previousViewport)))
        followPointer();
}

void Window::followPointer() {
    // The mouse still points at what it pointed at on the screen, which now shows other design
    // units: the finger moves there at once, so a dragged piece stays under the pointer.
    int x = 0, y = 0;
    if (!pointerInWindow(window, &x, &y))
        return;
    handleTouchMoved(kMouseTouchId,
                     convertWindowToDesign(static_cast<float>(x), static_cast<float>(y)));
}

void Window::keepWindowShape() {
#if defined(__EMSCRIPTEN__)
    // The page sizes the canvas; the design area is centred in it between bars.
    return;
#endif
    const Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & SDL_WINDOW_RESIZABLE) == 0 || (flags & SDL_WINDOW_FULLSCREEN) != 0 ||
        (flags & SDL_WINDOW_MAXIMIZED) != 0)
        return;
    // A window manager that gives the window the whole screen (a maximised window it does not
    // flag as such, a kiosk or tiling manager) decides its size: the design area is then centred
    // between bars rather than the window fought over.
    const Size room = usableRoom(window);
    if (room.width > 0 && frameSize.width >= room.width && frameSize.height >= room.height)
        return;
    // A manager that answered the last request with a size of its own keeps deciding: the
    // game is centred in what it gives until the window gets another size.
    if (refusedSize && *refusedSize == frameSize)
        return;
    refusedSize.reset();
    const Size kept = keepDesignShape(windowedSize, frameSize, designSize, room);
    windowedSize = kept;
    if (std::fabs(kept.width - frameSize.width) <= 1 &&
        std::fabs(kept.height - frameSize.height) <= 1)
        return;
    SDL_SetWindowSize(window, static_cast<int>(kept.width), static_cast<int>(kept.height));
    // A window grown past the bottom or the right of the screen comes back onto it.
    SDL_Rect usable{};
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) == 0) {
        const int right = usable.x + usable.w - static_cast<int>(kept.width);
        const int bottom = usable.y + usable.h - static_cast<int>(kept.height);
        const int newX = std::max(usable.x, std::min(x, right));
        const int newY = std::max(usable.y, std::min(y, bottom));
        if (newX != x || newY != y)
            SDL_SetWindowPosition(window, newX, newY);
    }
    // SDL waited a moment for the manager's answer; what the window has now is the answer.
    refreshFrameSize();
    if (std::fabs(kept.width - frameSize.width) > 1 ||
        std::fabs(kept.height - frameSize.height) > 1)
        refusedSize = frameSize;
}

void Window::setFullScreen(bool on) {
    if (on && !fullScreenPossible(window)) {
        ENGINE_LOG_WARN("window",
                        "full screen needs a window manager; the game stays in its window");
        return;
    }
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        ENGINE_LOG_WARN("window", "cannot %s full screen: %s", on ? "enter" : "leave",
                        SDL_GetError());
    refreshFrameSize();
}

bool Window::isFullScreen() const {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

float Window::getScaleX() const {
    return static_cast<float>(viewport.width) * (frameSize.width / drawableWidth) /
           designSize.width;
}

float Window::getScaleY() const {
    return static_cast<float>(viewport.height) * (frameSize.height / drawableHeight) /
           designSize.height;
}

Vec2 Window::convertWindowToDesign(float windowX, float windowY) const {
    // Window coordinates to drawable pixels (they differ on high-density screens), then into
    // the design area, whose top is `viewport.y` pixels below the drawable's top.
    const float pixelX = windowX * static_cast<float>(drawableWidth) / frameSize.width;
    const float pixelY = windowY * static_cast<float>(drawableHeight) / frameSize.height;
    const float top = static_cast<float>(drawableHeight - viewport.y - viewport.height);
    return Vec2((pixelX - static_cast<float>(viewport.x)) * designSize.width /
                    static_cast<float>(viewport.width),
                designSize.height -
                    (pixelY - top) * designSize.height / static_cast<float>(viewport.height));
}

Vec2 Window::fingerToDesign(float x, float y) const {
    return convertWindowToDesign(x * frameSize.width, y * frameSize.height);
}

Renderer::Target Window::getScreenTarget() const {
    Renderer::Target target;
    target.framebuffer = 0;
    target.originX = viewport.x;
    target.originY = viewport.y;
    target.pixelWidth = viewport.width;
    target.pixelHeight = viewport.height;
    target.projection = Mat4::ortho(0, designSize.width, 0, designSize.height);
    target.pixelsPerUnitX = static_cast<float>(viewport.width) / designSize.width;
    target.pixelsPerUnitY = static_cast<float>(viewport.height) / designSize.height;
    return target;
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

void Window::swapBuffers() {
    // Swapping an offscreen surface does nothing, not even a flush: without one the driver keeps
    // every frame's queued drawing (and the memory it holds) until something reads pixels back.
    if (offscreen)
        glFlush();
    SDL_GL_SwapWindow(window);
    doublePresses.screenShown(static_cast<double>(SDL_GetTicks()) / 1000.0,
                              Controller::getInstance()->getScreenChanges());
}

// ---- input ----------------------------------------------------------------------------------

bool Window::handleTouchBegan(int id, Vec2 point) {
    EventDispatcher* dispatcher = Controller::getInstance()->getEventDispatcher();
    if (auto old = touches.find(id); old != touches.end()) {
        // A finger that starts again without having ended: end the old touch first.
        RefPtr<Touch> stale = old->second;
        touches.erase(old);
        dispatcher->dispatchTouchCancelled(stale.get());
    }
    RefPtr<Touch> touch(makeAutoreleased<Touch>(id));
    touch->start(point);
    touches[id] = touch;
    return dispatcher->dispatchTouchBegan(touch.get());
}

void Window::handleTouchMoved(int id, Vec2 point) {
    auto found = touches.find(id);
    if (found == touches.end())
        return;
    RefPtr<Touch> touch = found->second;
    touch->moveTo(point);
    Controller::getInstance()->getEventDispatcher()->dispatchTouchMoved(touch.get());
}

void Window::handleTouchEnded(int id, Vec2 point) {
    auto found = touches.find(id);
    if (found == touches.end())
        return;
    RefPtr<Touch> touch = found->second;
    touches.erase(found);
    touch->moveTo(point);
    Controller::getInstance()->getEventDispatcher()->dispatchTouchEnded(touch.get());
}

void Window::handleTouchCancelled(int id) {
    auto found = touches.find(id);
    if (found == touches.end())
        return;
    RefPtr<Touch> touch = found->second;
    touches.erase(found);
    Controller::getInstance()->getEventDispatcher()->dispatchTouchCancelled(touch.get());
}

bool Window::admitPress(uint32_t timestampMs, Vec2 point) {
    const bool admitted = doublePresses.admit(static_cast<double>(timestampMs) / 1000.0, point,
                                              Controller::getInstance()->getScreenChanges());
    if (!admitted)
        ENGINE_LOG_DEBUG("window",
                         "press at %.2f %.2f dropped: the second of a double press, "
                         "made after the screen changed",
                         point.x, point.y);
    return admitted;
}

Vec2 Window::mouseButtonToDesign(int x, int y, const char* change) const {
    const Vec2 point = convertWindowToDesign(static_cast<float>(x), static_cast<float>(y));
    ENGINE_LOG_DEBUG("window", "mouse %s at %d %d, design %.2f %.2f", change, x, y, point.x,
                     point.y);
    return point;
}

void Window::handleKey(KeyCode key, bool pressed) {
    Controller::getInstance()->getEventDispatcher()->dispatchKey(key, pressed);
}

KeyCode keyCodeFromSdl(int sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        default:
            return KeyCode::Other;
    }
}

void Window::pollEvents() {
    Controller* controller = Controller::getInstance();
    Application* app = Application::getInstance();
    SDL_Event event;
    // Held input stays queued: only the events before the first input event's type (quitting,
    // the application's and the window's own) are taken then.
    auto next = [this, &event] {
        if (!inputHeld)
            return SDL_PollEvent(&event) != 0;
        SDL_PumpEvents();
        return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_KEYDOWN - 1) > 0;
    };
    while (next()) {
        switch (event.type) {
            case SDL_QUIT:
                controller->quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    event.button.which != SDL_TOUCH_MOUSEID) {
                    const Vec2 point = mouseButtonToDesign(event.button.x, event.button.y, "down");
                    // A dropped press leaves the button up for the game: its motion and release
                    // go nowhere.
                    if (!admitPress(event.button.timestamp, point))
                        break;
                    mouseDown = true;
                    SDL_CaptureMouse(SDL_TRUE);
                    handleTouchBegan(kMouseTouchId, point);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown) {
                    handleTouchMoved(kMouseTouchId,
                                     convertWindowToDesign(static_cast<float>(event.motion.x),
                                                           static_cast<float>(event.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    SDL_CaptureMouse(SDL_FALSE);
                    handleTouchEnded(kMouseTouchId,
                                     mouseButtonToDesign(event.button.x, event.button.y, "up"));
                }
                break;
            // A touch screen: the first finger down plays until it lifts; the fingers that come
            // down while it is there are ignored, unless nothing took its touch (a thumb resting
            // on the screen's edge): the next finger then plays instead. A cancelled touch
            // arrives as a lift where the finger last was, so a drag ends there.
            // A finger whose press is dropped (admitPress) still is the one finger down, but
            // its touch goes nowhere.
            case SDL_FINGERDOWN:
                if ((!playingFinger || !fingerTaken) && !mouseDown) {
                    if (playingFinger)
                        handleTouchCancelled(kFingerTouchId);
                    playingFinger = event.tfinger.fingerId;
                    const Vec2 point = fingerToDesign(event.tfinger.x, event.tfinger.y);
                    fingerDropped = !admitPress(event.tfinger.timestamp, point);
                    fingerTaken = !fingerDropped && handleTouchBegan(kFingerTouchId, point);
                }
                break;
            case SDL_FINGERMOTION:
                if (playingFinger && *playingFinger == event.tfinger.fingerId && !fingerDropped)
                    handleTouchMoved(kFingerTouchId,
                                     fingerToDesign(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (playingFinger && *playingFinger == event.tfinger.fingerId) {
                    playingFinger.reset();
                    if (!fingerDropped)
                        handleTouchEnded(kFingerTouchId,
                                         fingerToDesign(event.tfinger.x, event.tfinger.y));
                }
                break;
            case SDL_KEYDOWN:
                doublePresses.forget();
                // F11 belongs to the window: it switches full screen and never reaches the game.
                if (event.key.keysym.sym == SDLK_F11) {
                    if (!event.key.repeat)
                        setFullScreen(!isFullScreen());
                } else if (!event.key.repeat) {
                    handleKey(keyCodeFromSdl(event.key.keysym.sym), true);
                }
                break;
            case SDL_KEYUP:
                doublePresses.forget();
                handleKey(keyCodeFromSdl(event.key.keysym.sym), false);
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        refreshFrameSize();
                        break;
                    case SDL_WINDOWEVENT_RESIZED:
                        refreshFrameSize();
                        keepWindowShape();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (!inBackground && app) {
                            inBackground = true;
                            app->onBackground();
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        // A window manager's late resize (after a full-screen switch SDL
                        // already counts as done) shows only as an exposure.
                        refreshFrameSize();
                        if (inBackground && app) {
                            inBackground = false;
                            app->onForeground();
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (mouseDown) {
                            mouseDown = false;
                            SDL_CaptureMouse(SDL_FALSE);
                            handleTouchCancelled(kMouseTouchId);
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (!inBackground && app) {
                    inBackground = true;
                    app->onBackground();
                }
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (inBackground && app) {
                    inBackground = false;
                    app->onForeground();
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
