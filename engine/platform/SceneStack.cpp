#include "engine/platform/SceneStack.h"

#include <cassert>

#include "engine/scene/Scene.h"

namespace engine {

void SceneStack::runWithScene(Scene* scene) {
    assert(scene && "runWithScene(null)");
    assert(stack.empty() && "runWithScene is for the first scene; use pushScene or replaceScene");
    pushScene(scene);
}

void SceneStack::pushScene(Scene* scene) {
    assert(scene && "pushScene(null)");
    ending = false;
    stack.pushBack(scene);
    nextScene = scene;
}

void SceneStack::popScene() {
    assert(!stack.empty() && "popScene with no scene");
    stack.erase(stack.size() - 1);
    if (stack.empty()) {
        end();
    } else {
        nextScene = stack.back();
    }
}

void SceneStack::replaceScene(Scene* scene) {
    assert(scene && "replaceScene(null)");
    if (stack.empty()) {
        runWithScene(scene);
        return;
    }
    stack.erase(stack.size() - 1);
    stack.pushBack(scene);
    nextScene = scene;
}

void SceneStack::applyPending() {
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
    ++screenChanges;
    entering->onEnter();
}

void SceneStack::clear() {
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
    ending = false;
}

}  // namespace engine
