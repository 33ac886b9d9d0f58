#pragma once
// The controller: the one object that runs the game. It owns the window, the frame loop, the
// scene stack (SceneStack, whose calls it passes on) and the engine's services (scheduler,
// actions, input dispatch, renderer, textures), which it hands to the nodes as their
// NodeServices.
//
// Frame order: poll platform events -> dispatch touches and keys -> per-frame updates -> actions
// -> apply a pending scene change (exit handlers of the old scene, then enter handlers of the new
// one) -> visit the running scene -> execute the draw commands -> present -> drain the
// autorelease pool. Scene changes asked during a frame take effect at its scene-change step, so a
// handler never destroys the scene it runs in.

#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/SceneStack.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

class Scene;
class Window;

class Controller {
public:
    static Controller* getInstance();

    // ---- window and screen ----------------------------------------------------------------------
    void setWindow(Window* window);
    Window* getWindow() const { return window.get(); }
    // The design size all screens are laid out in (720 x 1280 unless the game sets another).
    Size getDesignSize() const;
    // The window's design size changed: scenes made from now on take the new size.
    void onDesignSizeChanged() { shareServices(); }
    // Seconds between frames.
    void setFrameInterval(double seconds) { animationInterval = seconds; }
    double getFrameInterval() const { return animationInterval; }

    // ---- scene stack (see SceneStack) ---------------------------------------------------------
    // The first change asked for wins until the frame applies it; later ones are refused.
    void runWithScene(Scene* scene) { scenes.runWithScene(scene); }
    bool pushScene(Scene* scene) { return scenes.pushScene(scene); }
    bool popScene() { return scenes.popScene(); }
    bool replaceScene(Scene* scene) { return scenes.replaceScene(scene); }
    bool pushScene(const SceneMaker& make) { return scenes.pushScene(make); }
    bool replaceScene(const SceneMaker& make) { return scenes.replaceScene(make); }
    bool end() { return scenes.end(); }
    // Ends after this frame whatever was asked for (the window closed).
    void quit() { scenes.quit(); }
    // Start-up and tests: stacks `scene` on top even while another change waits.
    void stackScene(Scene* scene) { scenes.stackScene(scene); }
    bool isEnding() const { return scenes.isEnding(); }
    Scene* getRunningScene() const { return scenes.getRunningScene(); }
    size_t getSceneCount() const { return scenes.getSceneCount(); }
    Scene* getSceneAt(size_t index) const { return scenes.getSceneAt(index); }
    uint64_t getScreenChanges() const { return scenes.getScreenChanges(); }
    // A screen laid a panel over itself that takes the presses (see DoublePressFilter).
    void noteOverlay() { scenes.noteOverlay(); }

    // ---- frame loop ---------------------------------------------------------------------------
    // Stops and restarts updates and drawing; events are still polled while stopped.
    void stopFrameLoop() { animating = false; }
    void startFrameLoop() { animating = true; }
    bool isAnimating() const { return animating; }
    // Runs one frame that lasted `seconds`.
    void runFrame(float seconds);

    // Renders the running scene at design resolution into a PNG; false (logged) on failure.
    [[nodiscard]] bool captureScreen(const std::string& path);

    // Ends everything: scenes exit and go, listeners, actions and updates are dropped, the
    // autorelease pool is drained. Used when the game ends and between tests.
    void reset();
    // `reset`, then frees textures and GL objects and closes the window (before the process ends).
    void shutdown();

    // ---- services -----------------------------------------------------------------------------
    Scheduler* getScheduler() { return &scheduler; }
    EventDispatcher* getEventDispatcher() { return &eventDispatcher; }
    Renderer* getRenderer() { return &renderer; }
    TextureCache* getTextureCache() { return &textureCache; }

private:
    Controller();
    // Hands the scene and input layers the services of this controller and its window.
    void shareServices();
    void drawScene();

    RefPtr<Window> window;
    double animationInterval = 1.0 / 60.0;

    SceneStack scenes;
    bool animating = true;

    Scheduler scheduler;
    ActionManager actionManager;
    EventDispatcher eventDispatcher;
    Renderer renderer;
    TextureCache textureCache;
};

}  // namespace engine
