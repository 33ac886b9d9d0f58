#pragma once
// The stack of scenes the game shows: the top one runs. A change asked for (push, pop, replace)
// waits for applyPending, which the frame loop calls at a fixed point of the frame, so that a
// handler never destroys the scene it runs in. Popping the last scene asks the game to end.

#include <cstdint>
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"

namespace engine {

class Scene;

using SceneMaker = std::function<Scene*()>;

class SceneStack {
public:
    // The first scene; the stack must be empty.
    void runWithScene(Scene* scene);
    // Screen changes. The first one asked for wins until applyPending applies it: another asked
    // for meanwhile (a second button, or the back key, in the same frame) is refused with a log
    // line and false, or it would apply to the screen the first one left on top.
    bool pushScene(Scene* scene);
    // Pops the top scene; popping the last one ends the game.
    bool popScene();
    bool replaceScene(Scene* scene);
    // The same, for a scene `make` builds only when the change is taken (a screen that
    // loads its pictures as it is made); nothing changes when it gives null.
    bool pushScene(const SceneMaker& make);
    bool replaceScene(const SceneMaker& make);
    // Asks the frame loop to end after this frame, as leaving the last screen does.
    bool end();
    // The program is to stop (its window closed): the loop ends after this frame, whatever
    // else was asked for.
    void quit() { ending = true; }
    // For start-up and tests: puts `scene` on top even while another change waits, so that
    // several screens are stacked before a frame shows the top one.
    void stackScene(Scene* scene);
    bool isEnding() const { return ending; }
    // Whether a change (or the end) has been asked for and not applied yet.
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
    // False (logged) when another change waits; `what` names the refused one.
    bool mayChange(const char* what) const;

    RefVector<Scene> stack;
    RefPtr<Scene> runningScene;
    RefPtr<Scene> nextScene;
    bool ending = false;
    uint64_t screenChanges = 0;
};

}  // namespace engine
