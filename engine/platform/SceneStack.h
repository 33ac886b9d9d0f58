#pragma once
// The stack of scenes the game shows: the top one runs. A change asked for (push, pop, replace)
// waits for applyPending, which the frame loop calls at a fixed point of the frame, so that a
// handler never destroys the scene it runs in. Popping the last scene asks the game to end.

#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"

namespace engine {

class Scene;

class SceneStack {
public:
    // The first scene; the stack must be empty.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    // Pops the top scene; popping the last one ends the game.
    void popScene();
    void replaceScene(Scene* scene);
    // Asks the frame loop to end after this frame.
    void end() { ending = true; }
    bool isEnding() const { return ending; }
    // Whether a change (or the end) has been asked for and not applied yet. The running scene
    // is then on its way out: a handler that changes screens on its behalf asks for nothing
    // more, or the second change would apply to the screen the first one left on top.
    bool isChangePending() const { return nextScene || ending; }

    // The scene that is entered and drawn now.
    Scene* getRunningScene() const { return runningScene.get(); }
    size_t getSceneCount() const { return stack.size(); }
    Scene* getSceneAt(size_t index) const { return stack.at(index); }
    // Counts the changes of what the player sees: every scene entered, and every panel a screen
    // lays over itself (noteOverlay). Input compares it across presses.
    uint64_t getScreenChanges() const { return screenChanges; }
    void noteOverlay() { ++screenChanges; }

    // Makes the scene asked for the running one: exit handlers of the old scene (and its
    // cleanup when it left the stack), then enter handlers of the new one.
    void applyPending();
    // Every scene exits and goes; nothing is pending and the game is not ending.
    void clear();

private:
    RefVector<Scene> stack;
    RefPtr<Scene> runningScene;
    RefPtr<Scene> nextScene;
    bool ending = false;
    uint64_t screenChanges = 0;
};

}  // namespace engine
