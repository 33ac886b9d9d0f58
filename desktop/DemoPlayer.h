#pragma once
// The demo: plays the puzzle screen by itself with injected touches, the way a player would —
// one drag per group onto its true neighbour — so the game can be watched (or screenshotted
// headless) on any machine. After a solve it waits, then either ends the run or taps "goon"
// (or "reload" on the last picture) and plays on.

#include <string>

#include "engine/base/Types.h"

class Puzzle;
class PuzzleScene;

class DemoPlayer {
public:
    // `endAfterSolve`: end the game a little while after the first solve (headless runs).
    explicit DemoPlayer(bool endAfterSolve);
    ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    // Starts playing from the next frame on.
    void start();
    // How many puzzles the demo has seen solved.
    int getSolvedCount() const { return solved; }

private:
    enum class State { Planning, Dragging, Resting, Solved };

    void step(float seconds);
    void plan(PuzzleScene* scene, Puzzle* board);
    void beginDrag(engine::Vec2 from, engine::Vec2 to);
    void afterSolve(PuzzleScene* scene);

    bool endAfterSolve;
    State state = State::Planning;
    int frames = 0;
    engine::Vec2 dragFrom;
    engine::Vec2 dragTo;
    const Puzzle* placedBoard = nullptr;  // the board whose first piece was put in place
    int solved = 0;
};
