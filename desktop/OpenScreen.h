#pragma once
// The developer option --open of the desktop host: any screen of the game opened directly over
// the launch scene, for screenshots and end-to-end tests ("menu", "records", "packages:LEVEL",
// "package:LEVEL:INDEX").
// And a log line for every screen that comes on top, so that a script can follow the game.

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Scene;
}  // namespace engine

// Makes the screen to open (run after the launch); null for none (the menu itself).
using ScreenMaker = std::function<engine::Scene*()>;

// The screen named by `target` ("NAME" or "NAME:ARG:..." with whole-number arguments), checked
// against the catalogue; nothing when it names no screen or an argument is out of range, and
// then `error` says why.
std::optional<ScreenMaker> findOpenTarget(const std::string& target, std::string& error);

// The forms --open accepts, for the usage text.
std::string openTargetForms();

// From the next frame on, logs one line under "screen" naming each screen that comes on top.
void logScreenChanges();
