#pragma once
// The main menu: the first screen of the game, created once at launch and kept at the bottom of
// the scene stack. It starts the menu music and offers the music switch, the three difficulties
// (insane locked until a medium puzzle has been solved) and the records screen; every time it
// becomes the running screen again it shows the music switch and the insane button as the
// records store has them now.

#include <string>

#include "engine/platform/SceneStack.h"
#include "engine/scene/Scene.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

class MainScene : public engine::Scene {
public:
    // The scene file of the menu, and the x (in its parent) of the insane button once unlocked.
    static constexpr const char* kSceneFile = "MainScene.csb";
    static constexpr float kInsaneUnlockedX = 146.0f;
    // The locked insane button's shake: how far it swings each way and how long one swing takes.
    static constexpr float kShakeDistance = 12.0f;
    static constexpr float kShakeStepSeconds = 0.05f;

    // A new autoreleased menu, or null when the engine cannot set the scene up.
    static MainScene* create();

    ~MainScene() override;
    void onEnter() override;
    // Builds the menu. A scene file that lacks some of its buttons gives one log line; the other
    // buttons work.
    bool init() override;

    // The music switch and the insane button (null when the scene file lacks them).
    engine::Button* getVoiceButton() const { return voiceButton; }
    engine::Button* getInsaneButton() const { return insaneButton; }

private:
    // Pushes the screen `make` builds over the menu while the menu is on top; the stack refuses
    // it (and nothing is built) when another change was asked for in this frame.
    void open(const engine::SceneMaker& make);

    engine::Button* voiceButton = nullptr;  // not owned: a child of the scene file's tree
    // Shakes the locked insane button once (a press during a shake adds none).
    void shakeLockedButton();

    engine::Button* insaneButton = nullptr;  // not owned: a child of the scene file's tree

    // Shows, replaces or takes away the note across the top that tells why results or settings
    // are not kept (nothing when they are).
    void refreshNote();
    engine::Node* note = nullptr;  // not owned: a child of the menu while shown
    std::string noteText;
    bool watchingSave = false;  // a save the storage has not answered yet is watched
};
