#pragma once
// The window: the SDL one (or the offscreen surface) with its GL ES context, the design
// resolution and the one place where window pixels become design units. It turns platform
// events into touches (the left mouse button is one finger), keys and life-cycle calls.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/base/RefCounted.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/input/DoublePressFilter.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/platform/Cursor.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

// Bits of the GL context the application asks for before the window exists.
struct ContextSettings {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    int multisamplingCount = 0;
};

// How the host wants the window made.
struct WindowConfig {
    int width = 450;
    int height = 800;
    // The size the application lays its screens out in; the window size when left empty.
    Size designSize;
    bool offscreen = false;
    bool resizable = true;
    // The window starts with the player's input held (see Window::holdInput).
    bool inputHeld = false;
};

// A rectangle of drawable pixels, counted from the bottom left as GL does.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Where the design area is drawn in a drawable of `width` x `height` pixels: all of it when its
// shape is the design's to within a pixel on each side, else the largest centred rectangle of
// the design's shape.
PixelRect fitDesignArea(int width, int height, Size design);

// The window size that keeps the design's shape after the player resized the window from
// `previous` to `asked`: the side changed the most (relatively) is kept and the other follows,
// then the size shrinks, keeping its shape, to fit in `room` (the usable part of the screen).
Size keepDesignShape(Size previous, Size asked, Size design, Size room);

class Window : public RefCounted {
public:
    static void setContextSettings(const ContextSettings& attrs);
    static void setConfig(const WindowConfig& config);
    static WindowConfig getConfig();

    // Opens the window (or offscreen surface) and its GL context; null with one log line naming
    // the cause (no display, no GL) when that fails.
    static Window* create(const std::string& title);
    ~Window() override;

    // The size the screens are laid out in. Both axes stretch on their own so the whole design
    // area fills the window; the desktop window keeps the design's shape when it is resized, so
    // nothing is squashed. Where the window cannot have that shape (full screen, maximised) the
    // design area is the largest part of it with the design's shape, centred, with black bars
    // beside it.
    void setDesignSize(float width, float height);
    Size getDesignSize() const { return designSize; }
    // The window's size in window coordinates (what mouse events use).
    Size getFrameSize() const { return frameSize; }
    // Window coordinates per design unit; design units per window coordinate are 1 / these.
    float getScaleX() const;
    float getScaleY() const;
    // Where the design area is drawn, in drawable pixels (see fitDesignArea).
    PixelRect getViewport() const { return viewport; }
    // Changes the window size as the program asks, without keeping the design's shape.
    void setFrameSize(int width, int height);
    // Full screen on the desktop's own resolution (F11 switches it), the design area centred.
    void setFullScreen(bool on);
    bool isFullScreen() const;
    // A window point (y down, window coordinates) in design units (y up).
    Vec2 convertWindowToDesign(float windowX, float windowY) const;

    // Reads and handles every pending platform event.
    void pollEvents();
    // While held, the player's input (keys, mouse, touches) waits in the platform's queue, in
    // order, and is handled once released; the window's own events are still handled. A host
    // holds it while content the screens need is still arriving (the browser page's pictures).
    void holdInput(bool held) { inputHeld = held; }
    void makeCurrent();
    void swapBuffers();
    // The screen as a render target for the renderer.
    Renderer::Target getScreenTarget() const;

    // Touch input in design units, from the mouse or injected by tests.
    // Whether something on screen took the touch.
    bool handleTouchBegan(int id, Vec2 point);
    void handleTouchMoved(int id, Vec2 point);
    void handleTouchEnded(int id, Vec2 point);
    void handleTouchCancelled(int id);
    void handleKey(KeyCode key, bool pressed);

    // The mouse pointer over the window: its shape, and where it is in design units (nothing
    // when it is outside the window or there is no window). Defined in Cursor.cpp.
    void setCursorShape(CursorShape shape);
    std::optional<Vec2> getPointerLocation() const;

private:
    Window() = default;
    // Reads the size the window really has and lays the design area out in it.
    void refreshFrameSize();
    // While the mouse is down: moves its touch to where the pointer now is in design units.
    void followPointer();
    // After the player resized the window: resizes it again to the design's shape.
    void keepWindowShape();
    // A mouse button's place (window coordinates) in design units, logged with the change
    // ("down" or "up") it comes with.
    Vec2 mouseButtonToDesign(int x, int y, const char* change) const;
    // A finger's place (0..1 across the window each way) in design units.
    Vec2 fingerToDesign(float x, float y) const;
    // Whether a press of the player's (at the platform's time stamp, in design units) reaches
    // the game: not when it is the second of a double press whose first changed the screen.
    bool admitPress(uint32_t timestampMs, Vec2 point);

    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    Size designSize;
    Size frameSize{720, 1280};
    int drawableWidth = 720;
    int drawableHeight = 1280;
    PixelRect viewport{0, 0, 720, 1280};
    Size windowedSize{720, 1280};  // the last size the window had the design's shape at
    // The size a window manager gave instead of the one asked for, while the window has it.
    std::optional<Size> refusedSize;
    std::map<int, RefPtr<Touch>> touches;
    bool mouseDown = false;
    std::optional<int64_t> playingFinger;  // the SDL finger that plays, while it is down
    bool fingerDropped = false;            // that finger's press was not admitted
    bool fingerTaken = false;              // something on screen took that finger's touch
    DoublePressFilter doublePresses;
    bool inBackground = false;
    bool offscreen = false;
    bool inputHeld = false;
};

// Maps an SDL key code to the game's key numbers.
KeyCode keyCodeFromSdl(int sdlKey);

}  // namespace engine
