#include "engine/platform/Controller.h"

#include <cassert>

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
    eventDispatcher.setSceneRoot([this]() -> const Node* { return runningScene.get(); });
    shareServices();
}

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

// ---- scene stack ----------------------------------------------------------------------------

void Controller::runWithScene(Scene* scene) {
    assert(scene && "runWithScene(null)");
    assert(stack.empty() && "runWithScene is for the first scene; use pushScene or replaceScene");
    pushScene(scene);
}

void Controller::pushScene(Scene* scene) {
    assert(scene && "pushScene(null)");
    ending = false;
    stack.pushBack(scene);
    nextScene = scene;
}

void Controller::popScene() {
    assert(!stack.empty() && "popScene with no scene");
    stack.erase(stack.size() - 1);
    if (stack.empty()) {
        end();
    } else {
        nextScene = stack.back();
    }
}

void Controller::replaceScene(Scene* scene) {
    assert(scene && "replaceScene(null)");
    if (stack.empty()) {
        runWithScene(scene);
        return;
    }
    stack.erase(stack.size() - 1);
    stack.pushBack(scene);
    nextScene = scene;
}

void Controller::end() {
    ending = true;
}

void Controller::applyPendingScene() {
    if (!nextScene)
        return;
    RefPtr<Scene> leaving = runningScene;
    RefPtr<Scene> entering = nextScene;
    nextScene.reset();
    if (leaving == entering)
        return;
    if (leaving) {
        leaving->onExit();
        // A scene that left the stack is done for good; one pushed under another comes back.
        if (!stack.contains(leaving.get()))
            leaving->cleanup();
    }
    runningScene = entering;
    entering->onEnter();
}

// ---- frame loop -----------------------------------------------------------------------------

void Controller::runFrame(float seconds) {
    if (window)
        window->pollEvents();
    if (animating && !ending) {
        scheduler.update(seconds);
        actionManager.update(seconds);
        applyPendingScene();
        drawScene();
    }
    AutoreleasePool::getInstance()->clear();
}

void Controller::drawScene() {
    if (!window)
        return;
    window->makeCurrent();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.setScreenTarget(window->getScreenTarget());
    if (runningScene)
        runningScene->visit(&renderer, Mat4::identity());
    renderer.render();
    window->swapBuffers();
}

bool Controller::captureScreen(const std::string& path) {
    if (!window || !runningScene) {
        ENGINE_LOG_ERROR("controller", "no scene to capture into %s", path.c_str());
        return false;
    }
    Size design = getDesignSize();
    RenderTexture* target =
        RenderTexture::create(static_cast<int>(design.width), static_cast<int>(design.height));
    if (!target)
        return false;
    target->beginWithClear(0, 0, 0, 1);
    runningScene->visit(&renderer, Mat4::identity());
    target->end();
    return target->saveToFile(path);
}

void Controller::reset() {
    nextScene.reset();
    if (runningScene) {
        runningScene->onExit();
        runningScene->cleanup();
    }
    runningScene.reset();
    while (!stack.empty()) {
        Scene* scene = stack.back();
        scene->cleanup();
        stack.erase(stack.size() - 1);
    }
    actionManager.removeAllActions();
    eventDispatcher.removeAllListeners();
    AutoreleasePool::getInstance()->clear();
    ending = false;
    animating = true;
}

void Controller::shutdown() {
    reset();
    AudioEngine::getInstance()->shutdown();
    textureCache.removeAllTextures();
    renderer.releaseGL();
    ShaderProgram::releaseBuiltins();
    AutoreleasePool::getInstance()->clear();
    window.reset();
}

}  // namespace engine
