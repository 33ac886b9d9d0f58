/*
 * Runs the frames of the game and ties scenes, input, rendering and textures together in one
 * process-wide object. setWindow and design-size changes send the service pointers and the design
 * size to the scene layer again through shareServices. runFrame polls input, updates, applies a
 * pending scene change and draws the running scene, then drains the autorelease pool. shutdown
 * goes through reset before it lets go of the GL resources and the window.
 */
#include "engine/platform/Controller.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

namespace engine {

Controller::Controller() {
    // The root is looked up at each call, so the dispatcher follows scene changes without being
    // told.
    eventDispatcher.setSceneRoot([this]() -> const Node* { return scenes.getRunningScene(); });
    shareServices();
}

// The design size goes out as a value, so this has to run again whenever the window or its design
// size changes; without a window it is a default Size.
void Controller::shareServices() {
    NodeServices services;
    services.scheduler = &scheduler;
    services.renderer = &renderer;
    services.textureCache = &textureCache;
    services.actions = &actionManager;
    services.listeners = &eventDispatcher;
    services.designSize = getDesignSize();
    setNodeServices(services);
    setEventDispatcher(&eventDispatcher);
}

Controller* Controller::getInstance() {
    static Controller instance;
    return &instance;
}

void Controller::setWindow(Window* value) {
    window = value;
    if (window)
        renderer.initGL();
    shareServices();
}

Size Controller::getDesignSize() const {
    return window ? window->getDesignSize() : Size();
}

// ---- frame loop -----------------------------------------------------------------------------

void Controller::runFrame(float seconds) {
    if (window)
        window->pollEvents();
    // Tested after polling, so a quit raised there already skips this frame's updates and drawing.
    if (animating && !scenes.isEnding()) {
        scheduler.update(seconds);
        actionManager.update(seconds);
        scenes.applyPending();
        drawScene();
    }
    AutoreleasePool::getInstance()->clear();
}

void Controller::drawScene() {
    if (!window)
        return;
    window->makeCurrent();
    // glClear respects the scissor box, so a scissor test left on would clear only part of the
    // screen.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.setScreenTarget(window->getScreenTarget());
    if (Scene* running = scenes.getRunningScene())
        running->visit(&renderer, Mat4::identity());
    renderer.render();
    window->swapBuffers();
}

bool Controller::captureScreen(const std::string& path) {
    Scene* running = scenes.getRunningScene();
    if (!window || !running) {
        ENGINE_LOG_ERROR("controller", "no scene to capture into %s", path.c_str());
        return false;
    }
    Size design = getDesignSize();
    RenderTexture* target =
        RenderTexture::create(static_cast<int>(design.width), static_cast<int>(design.height));
    if (!target)
        return false;
    target->beginWithClear(0, 0, 0, 1);
    running->visit(&renderer, Mat4::identity());
    target->end();
    return target->saveToFile(path);
}

void Controller::reset() {
    scenes.clear();
    actionManager.removeAllActions();
    eventDispatcher.removeAllListeners();
    AutoreleasePool::getInstance()->clear();
    animating = true;
}

void Controller::shutdown() {
    reset();
    AudioEngine::getInstance()->shutdown();
    textureCache.removeAllTextures();
    renderer.releaseGL();
    ShaderProgram::releaseBuiltins();
    AutoreleasePool::getInstance()->clear();
    // Last, because deleting GL objects needs the context that goes with the window.
    window.reset();
}

}  // namespace engine
