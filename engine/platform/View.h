#pragma once
// The view: the SDL window (or the offscreen surface) with its GL ES context, the design
// resolution and the one place where window pixels become design units. It turns platform
// events into touches (the left mouse button is one finger), keys and life-cycle calls.

#include <map>
#include <optional>
#include <string>

#include "engine/base/Object.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/platform/Cursor.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

// Bits of the GL context the application asks for before the view exists.
struct ContextSettings {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    int multisamplingCount = 0;
};

// How the host wants the view made.
struct ViewConfig {
    int width = 450;
    int height = 800;
    bool offscreen = false;
    bool resizable = true;
};

// How the design area maps onto the window. Only exact fit is supported: both axes stretch on
// their own so the whole design area fills the window.
enum class ResolutionPolicy { ExactFit = 0 };

class View : public Object {
public:
    static void setContextSettings(const ContextSettings& attrs);
    static ContextSettings getContextSettings();
    static void setConfig(const ViewConfig& config);
    static ViewConfig getConfig();

    // Opens the window (or offscreen surface) and its GL context; null with one log line naming
    // the cause (no display, no GL) when that fails.
    static View* create(const std::string& title);
    ~View() override;

    void setDesignSize(float width, float height, ResolutionPolicy policy);
    Size getDesignSize() const { return designSize; }
    // The window's size in window coordinates (what mouse events use).
    Size getFrameSize() const { return frameSize; }
    // Design units per window coordinate are 1 / these.
    float getScaleX() const { return frameSize.width / designSize.width; }
    float getScaleY() const { return frameSize.height / designSize.height; }
    // Changes the window size, as a player resizing it would.
    void setFrameSize(int width, int height);
    // A window point (y down, window coordinates) in design units (y up).
    Vec2 convertWindowToDesign(float windowX, float windowY) const;

    // Reads and handles every pending platform event.
    void pollEvents();
    void makeCurrent();
    void swapBuffers();
    // The screen as a render target for the renderer.
    Renderer::Target getScreenTarget() const;

    // Touch input in design units, from the mouse or injected by tests.
    void handleTouchBegan(int id, Vec2 point);
    void handleTouchMoved(int id, Vec2 point);
    void handleTouchEnded(int id, Vec2 point);
    void handleTouchCancelled(int id);
    void handleKey(KeyCode key, bool pressed);

    // The mouse pointer over the window: its shape, and where it is in design units (nothing
    // when it is outside the window or there is no window). Defined in Cursor.cpp.
    void setCursorShape(CursorShape shape);
    std::optional<Vec2> getPointerLocation() const;

private:
    View() = default;
    void refreshFrameSize();

    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    Size designSize{720, 1280};
    Size frameSize{720, 1280};
    int drawableWidth = 720;
    int drawableHeight = 1280;
    std::map<int, RefPtr<Touch>> touches;
    bool mouseDown = false;
    bool inBackground = false;
};

// Maps an SDL key code to the game's key numbers.
KeyCode keyCodeFromSdl(int sdlKey);

}  // namespace engine
