#pragma once
// The demo's player of puzzles: plays the puzzle screen by itself with injected touches, the way
// a player would — one drag per group onto its true neighbour — so the game can be watched (or
// screenshotted headless) on any machine. After a solve it shows the game-over panel for a while,
// then taps its "back" (DemoTour walks the other screens).

#include <string>

#include "board/Puzzle.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine

class PuzzleScene;

// The first visible node called `name` under `node`, depth first (through visible nodes only).
engine::Node* findVisible(engine::Node* node, const std::string& name);
// A tap of the demo's own finger on the middle of `node`, as the player's would be.
void demoTap(const engine::Node* node);

class DemoPlayer {
public:
    DemoPlayer() = default;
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

    State state = State::Planning;
    int frames = 0;
    engine::Vec2 dragFrom;
    engine::Vec2 dragTo;
    // The board whose first piece was put in place, held so that a later board made at the same
    // address is not taken for it; let go when no board is on screen.
    engine::RefPtr<Puzzle> placedBoard;
    int solved = 0;
};
