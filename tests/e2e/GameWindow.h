#pragma once
// The real binary in a window of a private X server, driven with the real mouse and keys
// (xdotool): start it, click and drag in design units, press keys, wait for its log lines, take
// screenshots, and solve a board from the piece places the desktop host logs.

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/e2e/DragPlan.h"
#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace e2e {

// The board area of "PuzzleScene.csb" in world units, and its centre.
extern const engine::Rect kBoardArea;
extern const engine::Vec2 kBoardCentre;

// What the host logged of the last board that came on screen: the grid size, the piece size and
// every piece's place.
struct LoggedBoard {
    int n = 0;
    float w = 0, h = 0;
    std::vector<engine::Vec2> pieces;
};

// The last board of `log`; false when no board was logged in full.
bool parseBoard(const std::string& log, LoggedBoard& board);

// Whether Xvfb and xdotool are there.
bool haveXvfb();

class GameWindow {
public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Starts the game with `--data-dir <dir>/data` and `args`, its log going to log(), and
    // finds its window.
    void launch(const std::vector<std::string>& args);
    // Starts the game with `args` again and again until the board it logs is n x n.
    void launchUntilBoardOf(int n, const std::vector<std::string>& args);
    // The window's size as the X server has it.
    void readGeometry();
    // A point in design units as window pixels, for xdotool.
    std::string pixel(engine::Vec2 p) const;

    void click(engine::Vec2 p);
    // Presses and releases a key ("Escape") with the window focused.
    void key(const char* name);
    // Carries out `drag` with the real mouse, in small moves.
    void drag(const testing_support::DragPlan::Drag& next);
    // Plays the drags planned for `board`; each piece must lie where the plan put it, to within
    // a window pixel and a half, once its drop is logged.
    void solve(const LoggedBoard& board);

    // Waits until the log holds `text` more than `seen` times (up to `seconds`).
    bool waitForLog(const std::string& text, size_t seen = 0, double seconds = 10.0) const;
    size_t countInLog(const std::string& text) const;
    // Writes the window's picture to `file`; false without ImageMagick's import.
    bool screenshot(const std::string& file) const;
    // Waits for the game to end; its exit status, or -1 when it did not end in time.
    int waitForExit(double seconds = 5.0);

    std::string log() const { return dir.read("log.txt"); }

    testing_support::TempDir dir;
    const XvfbServer server;
    const std::string env;
    pid_t game = -1;
    LoggedBoard board;
    std::string window;
    int width = 0;
    int height = 0;

private:
    pid_t start(const std::vector<std::string>& args) const;
    void findWindow();
};

}  // namespace e2e
