#pragma once
// The game's application object: the GL context it asks for, the launch (design resolution,
// frame rate, main menu, back key) and what happens when the app goes to the background and
// comes back. Created once by the start hook; lives until the process ends.

#include "engine/base/Types.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Application.h"

namespace engine {
class Event;
class Scene;
}  // namespace engine

// The game's settings the engine is given: the name its files are kept under and the size all
// screens are laid out in (portrait design units).
constexpr const char* kAppName = "jigsaw";
constexpr engine::Size kDesignSize{720.0f, 1280.0f};

class GameApplication : public engine::Application {
public:
    void chooseContextSettings() override;
    bool onLaunched() override;
    void onBackground() override;
    void onForeground() override;
};

// The global back-key handler: Back (and Escape), Return and Backspace leave the app from the
// launch scene and go back one screen anywhere else, unless a screen change was asked for in
// the same frame already. It only compares the launch scene, never uses it.
class BackKeyHandler {
public:
    explicit BackKeyHandler(const engine::Scene* launchScene) : launchScene(launchScene) {}
    void operator()(engine::KeyCode key, engine::Event* event) const;

private:
    const engine::Scene* launchScene;  // not owned
};
