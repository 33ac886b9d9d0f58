#pragma once
// For the tests that run the real binary: shell commands with their output, stopping a child
// process, and a private X server.

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/support/RequiredTool.h"

// Ends the test when the X server or xdotool is missing (see REQUIRE_TOOL).
#define REQUIRE_XVFB()                      \
    do {                                    \
        REQUIRE_TOOL("Xvfb", "xvfb");       \
        REQUIRE_TOOL("xdotool", "xdotool"); \
    } while (false)

namespace e2e {

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command and collects its exit status and combined output.
CommandResult run(const std::string& command);
// Sends SIGTERM to a child and waits for it.
void stopProcess(pid_t pid);
// What a child is doing, for a test's failure message: "ended with status N" (it is then
// reaped), "killed by signal N", or "running, state S, waiting in W" from /proc.
std::string describeProcess(pid_t pid);

// Starts `binary` (a path, or a name looked up in PATH) with `args` on `display` (the game in a
// window, or a window manager), with its output going to `logPath`, the dummy audio driver and
// log lines of `logLevel` and above.
pid_t startInWindow(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& display, const std::string& logPath,
                    const std::string& logLevel = "info");

// How many times `text` is in `in`.
size_t countOf(const std::string& in, const std::string& text);
// Waits until the file at `path` holds `text` at least `times` times, for up to `seconds`.
bool waitForText(const std::string& path, const std::string& text, size_t times = 1,
                 double seconds = 20);

// Ends a child process when a test leaves early.
struct ChildGuard {
    pid_t& pid;
    ~ChildGuard() {
        if (pid > 0)
            stopProcess(pid);
    }
};

// The game's window on an X display, found by its title, and design units mapped to its pixels
// (exact fit on each axis, y down in the window).
struct GameWindow {
    std::string display;
    std::string id;
    int width = 0;
    int height = 0;

    // Waits for the window (up to a minute: a sanitizer build on a loaded machine is slow to
    // open it); false (and `error` says why) when it cannot be found or measured.
    bool find(const std::string& displayName, std::string& error);
    // "x y" in window pixels of a point in design units.
    std::string pixel(engine::Vec2 point) const;
    // A real mouse drag from `from` to `to` (design units) in `steps` moves.
    CommandResult drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) const;
    // A real mouse click at `point`.
    CommandResult click(engine::Vec2 point) const;
    // Writes what the X server shows of the window to `path` (needs ImageMagick's import).
    CommandResult capture(const std::string& path) const;
    // Captures the window to `path` until two captures in a row are the same picture but for a
    // few pixels (what is on screen has stopped moving; a clock may tick), for up to `seconds`;
    // false when it never stood still or could not be captured, and `error` then says which.
    bool captureStill(const std::string& path, std::string& error, double seconds = 30) const;
};

// An Xvfb server (1024 x 1024 unless told) on a free display of its own for the life of the
// object. Xvfb chooses the display (-displayfd); before the server is handed out a client must
// connect to it, and a server that does not take the connection is stopped and one more is
// started. The display name is empty when no server could be used; failure() then says why.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1024, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return name; }
    const std::string& failure() const { return why; }

private:
    // One server started and connected to; false (the server stopped, `why` told) otherwise.
    bool start(int width, int height);
    void stop();

    std::string name;
    std::string why;
    std::string logPath;
    pid_t pid = -1;
};

// Whether two picture files hold the same pixels (false when either cannot be read).
bool samePicture(const std::string& a, const std::string& b);

// The xdotool command line for `display`; every wait of xdotool ends within `seconds`.
std::string xdotool(const std::string& display, double seconds = 20);

}  // namespace e2e
