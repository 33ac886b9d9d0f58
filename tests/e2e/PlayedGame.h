#pragma once
// The real binary played in a window of a private X server with the real mouse and keys
// (xdotool): started with its data in a folder of its own, clicked and dragged in design units,
// waited on by its log lines, screenshotted, and its boards solved from the piece places the
// desktop host logs.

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

class PlayedGame {
public:
    PlayedGame();
    ~PlayedGame();
    PlayedGame(const PlayedGame&) = delete;
    PlayedGame& operator=(const PlayedGame&) = delete;

    // Starts the game with `--data-dir <dir>/data` and `args`, its log going to log(), and
    // finds its window.
    void launch(const std::vector<std::string>& args);
    // Starts the game with `args` (with a --seed that draws an n x n board) and waits until the
    // board is logged; fails when it is not n x n.
    void launchBoardOf(int n, const std::vector<std::string>& args);
    // Measures the window again (after a resize).
    void measure();

    void click(engine::Vec2 p);
    // Presses and releases a key ("Escape") with the window focused.
    void key(const char* name);
    // Plays the drags planned for `start`; each piece must lie where the plan put it, to within
    // a window pixel and a half, once its drop is logged.
    void solve(const LoggedBoard& start);

    // Waits until the log holds `text` more than `seen` times (up to `seconds`).
    bool waitForLog(const std::string& text, size_t seen = 0, double seconds = 10.0) const;
    size_t countInLog(const std::string& text) const;
    // Writes the window's picture to `file` (ImageMagick's import) once what it shows has
    // stopped moving; false (and a failure of the test) when it cannot.
    bool screenshot(const std::string& file) const;
    // screenshot(), once the window no longer shows the screenshot `before` (after a click
    // whose effect no log line tells).
    bool screenshotChangedFrom(const std::string& file, const std::string& before) const;
    // Waits until what the window shows has stopped moving (a screenshot of it is not kept).
    bool waitUntilStill() const;
    // Waits for the game to end: its exit status, or -1 when it did not end well in time.
    int waitForExit(double seconds = 5.0);

    std::string log() const { return dir.read("log.txt"); }

    testing_support::TempDir dir;
    const XvfbServer server;
    const std::string env;
    pid_t game = -1;
    LoggedBoard board;
    GameWindow window;

private:
    pid_t start(const std::vector<std::string>& args) const;
    void findWindow();
};

}  // namespace e2e
