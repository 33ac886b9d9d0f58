// The real binary's options for comparing runs (--seed, --no-effects) and its mouse pointer over
// the board in a real window under Xvfb.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::CommandResult;
using e2e::run;

const std::string binary = JIGSAW_BINARY;

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

// A headless run of the hardest level of a dark picture: the board it logs (grid size, piece
// places) and the screenshot file's bytes.
struct Shot {
    std::vector<std::string> board;
    std::string picture;
};

Shot playHeadless(const testing_support::TempDir& dir, const std::string& args) {
    const std::string file = dir.path() + "shot.png";
    CommandResult r =
        run("JIGSAW_LOG=info " + binary + " --offscreen --frames 3 --data-dir " + dir.path() +
            "data --play pictures/nebula/1.jpg --level 2 " + args + " --screenshot " + file);
    EXPECT_EQ(r.status, 0) << r.output;
    Shot shot;
    shot.board = linesStarting(r.output, "I/play:");
    EXPECT_GT(shot.board.size(), 49u) << r.output;
    shot.picture = dir.read("shot.png");
    EXPECT_FALSE(shot.picture.empty());
    return shot;
}

}  // namespace

// The same seed gives the same grid size, cuts and scatter, and so the same picture; another
// seed another board. Without effects the same board is drawn, only plainer.
TEST(BoardFeelBinary, SeedRepeatsTheBoardAndNoEffectsDrawsTheSameBoardPlain) {
    testing_support::TempDir dir;
    const Shot first = playHeadless(dir, "--seed 4");
    const Shot again = playHeadless(dir, "--seed 4");
    EXPECT_EQ(first.board, again.board);
    EXPECT_EQ(first.picture, again.picture);

    const Shot other = playHeadless(dir, "--seed 5");
    EXPECT_NE(first.board, other.board);

    const Shot plain = playHeadless(dir, "--seed 4 --no-effects");
    EXPECT_EQ(first.board, plain.board);
    EXPECT_NE(first.picture, plain.picture);

    for (const char* bad : {"--seed", "--seed -1", "--seed 4294967296", "--seed four"}) {
        SCOPED_TRACE(bad);
        CommandResult r = run(binary + " --offscreen " + bad);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("--seed needs"), std::string::npos) << r.output;
    }
}

// Over a piece the pointer is an open hand, while dragging a closed hand, and outside the board
// the arrow again.
TEST(BoardFeelBinary, PointerIsAHandOverAPieceAndClosedWhileDragging) {
    REQUIRE_XVFB();
    const e2e::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();
    testing_support::TempDir dir;
    const std::string logPath = dir.path() + "log.txt";
    pid_t game = e2e::startInWindow(binary,
                                    {"--data-dir", dir.path() + "data", "--play",
                                     "pictures/meadow/1.jpg", "--level", "0", "--seed", "1"},
                                    server.display(), logPath);
    e2e::ChildGuard guard{game};
    e2e::GameWindow window;
    std::string error;
    ASSERT_TRUE(window.find(server.display(), error)) << error;

    // The piece made last lies on top of the others at its centre.
    float x = 0, y = 0;
    int pieces = 0;
    for (int i = 0; i < 100 && pieces == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const std::string& line : linesStarting(dir.read("log.txt"), "I/play: piece ")) {
            if (std::sscanf(line.c_str(), "I/play: piece %*d at %f %f", &x, &y) == 2)
                ++pieces;
        }
    }
    ASSERT_GT(pieces, 0) << dir.read("log.txt");
    const engine::Vec2 piece(x, y);

    // Waits until the log holds `count` pointer lines and returns them.
    auto pointerLines = [&](size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 50 && lines.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lines = linesStarting(dir.read("log.txt"), "I/pointer: ");
        }
        return lines;
    };
    const std::string xdotool = "env DISPLAY=" + server.display() + " timeout 20 xdotool ";
    const std::string at = " mousemove --window " + window.id + " ";
    run(xdotool + at + window.pixel(piece));
    EXPECT_EQ(pointerLines(1), std::vector<std::string>({"I/pointer: open hand"}));
    run(xdotool + "mousedown 1 sleep 0.1" + at + window.pixel(piece + engine::Vec2(15, 0)) +
        " sleep 0.1" + at + window.pixel(piece + engine::Vec2(30, 0)));
    EXPECT_EQ(pointerLines(2).back(), "I/pointer: closed hand");
    run(xdotool + "mouseup 1");
    EXPECT_EQ(pointerLines(3).back(), "I/pointer: open hand");
    // The clock above the board.
    run(xdotool + at + window.pixel(engine::Vec2(360, 1155)));
    EXPECT_EQ(pointerLines(4).back(), "I/pointer: arrow") << dir.read("log.txt");
}
