// The real binary in a real X window whose size a window manager decides (a kiosk-like manager
// that forces its own size) or that nobody changes (no manager): on screens of several shapes the
// game is drawn at 9 : 16 between bars in the window's real drawable, measured in a capture, and
// real mouse presses and drags land where the pointer is.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/platform/Window.h"
#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::run;
using engine::PixelRect;
using engine::Vec2;

const std::string binary = JIGSAW_BINARY;
const engine::Size kDesign(720, 1280);
// Every wait on the X server or the game gives up after this long (a sanitizer build starts
// slowly on a busy machine).
constexpr int kWaitSeconds = 20;
// The game's first board, from its launch: a sanitizer build on two busy cores took over 20 s.
constexpr int kStartSeconds = 90;

// Measures the game's window on `display` once it has settled: the size the window manager left
// it at, which the game has logged as its own, drawn and standing still in `shot` (captured at
// that size). False, and `error` says why, when it does not settle within kWaitSeconds.
bool settledWindow(const std::string& display, const std::string& logPath, const std::string& shot,
                   e2e::GameWindow& window, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!window.find(display, error))
            return false;
        const std::string logged = "D/window: window " + std::to_string(window.width) + " x " +
                                   std::to_string(window.height);
        if (!e2e::waitForText(logPath, logged, 1, kWaitSeconds)) {
            error = "the game never logged its window as " + std::to_string(window.width) + " x " +
                    std::to_string(window.height);
            return false;
        }
        if (!window.captureStill(shot, error, kWaitSeconds))
            return false;
        // Still the same size after the still capture: nothing was on its way.
        e2e::GameWindow again;
        if (!again.find(display, error))
            return false;
        if (again.width == window.width && again.height == window.height)
            return true;
    }
    error = "the window kept changing its size";
    return false;
}

// The black bars of a capture: how many whole columns on the left and right and whole rows on the
// top and bottom are black; `drawn` is false when the capture cannot be read or is black through.
struct Bars {
    bool drawn = false;
    int width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

Bars measureBars(const std::string& path) {
    Bars bars;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return bars;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    bars.width = picture->w;
    bars.height = picture->h;
    auto black = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
        return p[0] < 4 && p[1] < 4 && p[2] < 4;
    };
    auto blackColumn = [&](int x) {
        for (int y = 0; y < picture->h; ++y)
            if (!black(x, y))
                return false;
        return true;
    };
    auto blackRow = [&](int y) {
        for (int x = 0; x < picture->w; ++x)
            if (!black(x, y))
                return false;
        return true;
    };
    while (bars.left < picture->w && blackColumn(bars.left)) ++bars.left;
    bars.drawn = bars.left < picture->w;
    if (bars.drawn) {
        while (blackColumn(picture->w - 1 - bars.right)) ++bars.right;
        while (blackRow(bars.top)) ++bars.top;
        while (blackRow(picture->h - 1 - bars.bottom)) ++bars.bottom;
    }
    SDL_FreeSurface(picture);
    return bars;
}

// The design area of a window, as the game must lay it out, and the mapping of design units to
// window pixels (y down) through it.
struct Layout {
    PixelRect area;
    int windowHeight = 0;
    float scale() const { return static_cast<float>(area.width) / kDesign.width; }
    Vec2 toWindow(Vec2 design) const {
        const float top = static_cast<float>(windowHeight - area.y - area.height);
        return Vec2(static_cast<float>(area.x) + design.x * scale(),
                    top + (kDesign.height - design.y) * scale());
    }
    Vec2 toDesign(Vec2 pixel) const {
        const float top = static_cast<float>(windowHeight - area.y - area.height);
        return Vec2((pixel.x - static_cast<float>(area.x)) / scale(),
                    kDesign.height - (pixel.y - top) / scale());
    }
};

// The first line of `log` that starts with `prefix`, scanned with `format` into two floats.
bool scanLine(const std::string& log, const std::string& prefix, const char* format, float* a,
              float* b) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::sscanf(line.c_str() + prefix.size(), format, a, b) == 2;
    }
    return false;
}

std::string pixelText(Vec2 p) {
    return std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y));
}

enum class Manager { None, Forcing };

struct Screen {
    int width, height;
};

// One game on one screen under one manager: starts everything, checks the bars, and drags the
// topmost piece by a real mouse drag; with `fullScreenInDrag` F11 is pressed in the middle of the
// drag.
void checkWindow(Manager manager, Screen screen, bool fullScreenInDrag) {
    testing_support::TempDir dir;
    const e2e::XvfbServer server(screen.width, screen.height);
    ASSERT_FALSE(server.display().empty()) << server.failure();
    const std::string env = "env DISPLAY=" + server.display() + " ";
    pid_t wm = -1;
    e2e::ChildGuard wmGuard{wm};
    if (manager == Manager::Forcing) {
        // matchbox keeps its title bar, so the window it forces is smaller than the screen.
        wm = e2e::startInWindow("matchbox-window-manager", {}, server.display(),
                                dir.path() + "wm.txt");
        ASSERT_EQ(run("for i in $(seq " + std::to_string(kWaitSeconds * 10) + "); do " + env +
                      "timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "
                      "window && exit 0; sleep 0.1; done; exit 1")
                      .status,
                  0)
            << "the window manager did not start: " << dir.read("wm.txt");
    }
    // The last piece is drawn above all others at the start, so a press on its middle takes it.
    const std::string logPath = dir.path() + "log.txt";
    pid_t game = e2e::startInWindow(binary,
                                    {"--data-dir", dir.path() + "data", "--play",
                                     "pictures/meadow/1.jpg", "--level", "0", "--seed", "11"},
                                    server.display(), logPath, "debug");
    e2e::ChildGuard gameGuard{game};
    ASSERT_TRUE(e2e::waitForText(logPath, "I/play: piece", 1, kStartSeconds))
        << dir.read("log.txt");
    // The window's size as the manager left it: forced, it is not the asked 9 : 16 shape.
    e2e::GameWindow window;
    std::string error;
    const std::string shot = dir.path() + "window.png";
    ASSERT_TRUE(settledWindow(server.display(), logPath, shot, window, error))
        << error << "\n"
        << dir.read("log.txt");
    if (manager == Manager::Forcing) {
        EXPECT_EQ(window.width, screen.width - 8);
        EXPECT_GT(window.height, screen.height - 64);
    }

    // The capture: black bars only where the 9 : 16 area leaves room, the rest drawn.
    const Layout layout{engine::fitDesignArea(window.width, window.height, kDesign), window.height};
    const Bars bars = measureBars(shot);
    ASSERT_TRUE(bars.drawn) << "the capture is black";
    EXPECT_EQ(bars.width, window.width);
    EXPECT_EQ(bars.height, window.height);
    EXPECT_NEAR(bars.left, layout.area.x, 1);
    EXPECT_NEAR(bars.right, window.width - layout.area.x - layout.area.width, 1);
    EXPECT_NEAR(bars.top, window.height - layout.area.y - layout.area.height, 1);
    EXPECT_NEAR(bars.bottom, layout.area.y, 1);
    const float drawnWidth = static_cast<float>(bars.width - bars.left - bars.right);
    const float drawnHeight = static_cast<float>(bars.height - bars.top - bars.bottom);
    EXPECT_NEAR(drawnWidth / drawnHeight, 9.0f / 16.0f, 2.0f / drawnHeight);

    // The drag: pressed on the middle of the topmost piece, moved by a whole number of pixels.
    const std::string log = dir.read("log.txt");
    const size_t board = log.find(".jpg: ");
    int n = 0;
    ASSERT_TRUE(board != std::string::npos && std::sscanf(log.c_str() + board, ".jpg: %d", &n) == 1)
        << log;
    const std::string topmost = "I/play: piece " + std::to_string(n * n - 1);
    Vec2 piece;
    ASSERT_TRUE(scanLine(log, topmost + " at ", "%f %f", &piece.x, &piece.y)) << log;
    const Vec2 press = layout.toWindow(piece);
    const Vec2 pressPixel(std::round(press.x), std::round(press.y));
    const Vec2 shift(std::round(40 * layout.scale()), std::round(-30 * layout.scale()));
    const std::string xdotool = e2e::xdotool(server.display(), kWaitSeconds);
    auto moveTo = [&](int step) {
        return " mousemove --window " + window.id + " " +
               pixelText(pressPixel + shift * (static_cast<float>(step) / 4.0f)) + " sleep 0.1";
    };
    std::string moves = xdotool + "mousemove --window " + window.id + " " + pixelText(pressPixel) +
                        " sleep 0.2 mousedown 1 sleep 0.2" + moveTo(1) + moveTo(2);
    if (fullScreenInDrag) {
        // F11 with the button held; the drag goes on once the game has logged its new size.
        ASSERT_EQ(run(moves + " key F11").status, 0);
        const std::string whole = "D/window: window " + std::to_string(screen.width) + " x " +
                                  std::to_string(screen.height);
        ASSERT_TRUE(e2e::waitForText(logPath, whole, 1, kWaitSeconds)) << "never full screen\n"
                                                                       << dir.read("log.txt");
        moves = xdotool;
    }
    ASSERT_EQ(run(moves + moveTo(3) + moveTo(4) + " sleep 0.2 mouseup 1").status, 0);
    ASSERT_TRUE(e2e::waitForText(logPath, topmost + " dropped at", 1, kWaitSeconds))
        << dir.read("log.txt");
    e2e::GameWindow after;
    ASSERT_TRUE(after.find(server.display(), error)) << error;
    const Layout end{engine::fitDesignArea(after.width, after.height, kDesign), after.height};
    if (fullScreenInDrag) {
        EXPECT_EQ(after.width, screen.width);
        EXPECT_EQ(after.height, screen.height);
    }

    const std::string played = dir.read("log.txt");
    // The press: the game saw the pointer where xdotool put it and read it as the point under it.
    float x = 0, y = 0;
    ASSERT_TRUE(scanLine(played, "D/window: mouse down at ", "%f %f", &x, &y)) << played;
    EXPECT_EQ(Vec2(x, y), pressPixel);
    Vec2 pressed;
    ASSERT_TRUE(scanLine(played, "D/window: mouse down at ", "%*d %*d, design %f %f", &pressed.x,
                         &pressed.y));
    EXPECT_LT(pressed.distance(layout.toDesign(pressPixel)) * layout.scale(), 1.5f);
    // The drop: the piece lies under the pointer as it lay under it when pressed, to 1.5 pixels.
    Vec2 dropped;
    ASSERT_TRUE(scanLine(played, topmost + " dropped at ", "%f %f", &dropped.x, &dropped.y));
    Vec2 released;
    ASSERT_TRUE(scanLine(played, "D/window: mouse up at ", "%*d %*d, design %f %f", &released.x,
                         &released.y));
    float upX = 0, upY = 0;
    ASSERT_TRUE(scanLine(played, "D/window: mouse up at ", "%f %f", &upX, &upY));
    EXPECT_LT(released.distance(end.toDesign(Vec2(upX, upY))) * end.scale(), 1.5f);
    const Vec2 grip = piece - pressed;
    EXPECT_LT((dropped - (released + grip)).length() * end.scale(), 1.5f)
        << "dropped at " << dropped.x << " " << dropped.y << ", released at " << released.x << " "
        << released.y;
}

// Ends the test when a tool it uses is missing (see REQUIRE_TOOL).
#define REQUIRE_WINDOW_TOOLS()                                              \
    do {                                                                    \
        REQUIRE_XVFB();                                                     \
        REQUIRE_TOOL("import", "imagemagick");                              \
        REQUIRE_TOOL("xprop", "x11-utils");                                 \
        REQUIRE_TOOL("matchbox-window-manager", "matchbox-window-manager"); \
    } while (false)

}  // namespace

TEST(WindowFit, ForcedSizeWindowDrawsTheGameBetweenBarsAndDragsLandUnderThePointer) {
    REQUIRE_WINDOW_TOOLS();
    for (Screen screen : {Screen{1600, 1400}, Screen{1280, 720}, Screen{720, 1280}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        checkWindow(Manager::Forcing, screen, false);
    }
}

TEST(WindowFit, UnmanagedWindowDrawsTheGameWholeAndDragsLandUnderThePointer) {
    REQUIRE_WINDOW_TOOLS();
    for (Screen screen : {Screen{1600, 1400}, Screen{1280, 720}, Screen{720, 1280}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        checkWindow(Manager::None, screen, false);
    }
}

// Full screen taken in the middle of a drag: the piece goes on following the pointer.
TEST(WindowFit, FullScreenInTheMiddleOfADragKeepsThePieceUnderThePointer) {
    REQUIRE_WINDOW_TOOLS();
    checkWindow(Manager::Forcing, Screen{1280, 720}, true);
}
