#pragma once
// The attract mode: walks the game's real screens by itself with injected taps, round after
// round — from the main menu into a difficulty, a package and one of its pictures, which the
// DemoPlayer solves and leaves by the game-over panel's "back"; then, once the new stars have
// shown, it closes the package screen and the package list and is back on the menu. Easy and
// medium take turns; a puzzle not solved within a minute is closed. Any key ends the game.
// A round it cannot play (no catalogue, no board, a screen without the button it needs) ends the
// game with one line, within a fixed number of frames.

#include <string>

#include "desktop/DemoPlayer.h"
#include "engine/base/RefPtr.h"

namespace engine {
class KeyListener;
class Scene;
}  // namespace engine
class PuzzleScene;

class DemoTour {
public:
    // `oneRound`: end the game once the first round is back on the menu (headless runs).
    explicit DemoTour(bool oneRound);
    ~DemoTour();
    DemoTour(const DemoTour&) = delete;
    DemoTour& operator=(const DemoTour&) = delete;

    // Starts walking from the next frame on.
    void start();
    // Whether it stopped the game on a round it could not play.
    bool hasGivenUp() const { return gaveUp; }

private:
    void step(float seconds);
    // After the screen has been shown for `wait` frames, taps one of its buttons (or leaves).
    void onMenu(engine::Scene* scene);
    void onPackageList(engine::Scene* scene);
    void onPackage(engine::Scene* scene);
    void onPuzzle(PuzzleScene* puzzle);
    void tapOrGiveUp(engine::Scene* scene, const char* name, const char* screen);
    // Ends the game with one line saying why the round cannot be played.
    void giveUp(const std::string& why);

    bool oneRound;
    DemoPlayer player;
    engine::RefPtr<engine::KeyListener> keyListener;
    const engine::Scene* shown = nullptr;  // only compared: the screen seen last frame
    int frames = 0;
    int rounds = 0;
    int solvedSeen = 0;
    bool played = false;  // a puzzle was solved since the menu was last shown
    bool gaveUp = false;
    int roundFrames = 0;  // frames since the menu was last shown
    int panelFrames = 0;  // frames the game-over panel has been up
};
