/*
 * Holds the scenes and separates asking for a change from carrying it out. Push, pop and replace
 * edit the stack at once but only note the scene to show in nextScene; applyPending later runs the
 * exit and enter handlers and updates runningScene. Until then mayChange refuses further requests,
 * though stackScene skips that check.
 */
#include "engine/platform/SceneStack.h"

#include <cassert>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

void SceneStack::runWithScene(Scene* scene) {
    assert(scene && "runWithScene(null)");
    assert(stack.empty() && "runWithScene is for the first scene; use pushScene or replaceScene");
    stackScene(scene);
}

bool SceneStack::mayChange(const char* what) const {
    if (!isChangePending())
        return true;
    ENGINE_LOG_INFO("scenes", "%s refused: the screen change asked for first comes first", what);
    return false;
}

void SceneStack::stackScene(Scene* scene) {
    assert(scene && "stackScene(null)");
    // Cancels an end asked for earlier, so the new scene gets to run.
    ending = false;
    stack.pushBack(scene);
    nextScene = scene;
}

bool SceneStack::pushScene(Scene* scene) {
    assert(scene && "pushScene(null)");
    if (!mayChange("push"))
        return false;
    stackScene(scene);
    return true;
}

// With A under B, a pop makes A the nextScene while runningScene still holds B until applyPending;
// popping the only scene sets ending instead.
bool SceneStack::popScene() {
    assert(!stack.empty() && "popScene with no scene");
    if (!mayChange("pop"))
        return false;
    stack.erase(stack.size() - 1);
    if (stack.empty()) {
        ending = true;
    } else {
        nextScene = stack.back();
    }
    return true;
}

bool SceneStack::replaceScene(Scene* scene) {
    assert(scene && "replaceScene(null)");
    if (!mayChange("replace"))
        return false;
    if (stack.empty()) {
        runWithScene(scene);
        return true;
    }
    stack.erase(stack.size() - 1);
    stack.pushBack(scene);
    nextScene = scene;
    return true;
}

bool SceneStack::pushScene(const SceneMaker& make) {
    // Checked before make so that a refused request builds no scene; the overload called below
    // checks again, in case make itself asked for a change.
    if (!mayChange("push"))
        return false;
    Scene* scene = make();
    return scene && pushScene(scene);
}

bool SceneStack::replaceScene(const SceneMaker& make) {
    if (!mayChange("replace"))
        return false;
    Scene* scene = make();
    return scene && replaceScene(scene);
}

bool SceneStack::end() {
    if (!mayChange("end"))
        return false;
    ending = true;
    return true;
}

void SceneStack::applyPending() {
    if (!nextScene)
        return;
    RefPtr<Scene> leaving = runningScene;
    RefPtr<Scene> entering = nextScene;
    // Cleared before the handlers run, so a change they ask for stays pending for the next call
    // instead of being wiped.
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
