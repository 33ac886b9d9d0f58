// The real executable: headless screenshot, bad command lines, no display, and a real window
// under Xvfb driven by xdotool.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::CommandResult;
using e2e::run;

const std::string binary = JIGSAW_BINARY;

// How many times `text` is in `log`.
size_t countLines(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

const char* const kRefused = "full screen needs a window manager";

}  // namespace

TEST(Binary, HeadlessRunWritesADesignSizedScreenshot) {
    testing_support::TempDir dir;
    std::string shot = dir.path() + "out.png";
    CommandResult r = run(binary + " --offscreen --frames 3 --data-dir " + dir.path() +
                          "data --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 720);
    EXPECT_EQ(picture->h, 1280);
    SDL_FreeSurface(picture);
}

// What a plain start shows after half a second: the main menu, not a black screen.
TEST(Binary, PlainStartShowsTheMainMenu) {
    testing_support::TempDir dir;
    const std::string shot = dir.path() + "menu.png";
    CommandResult r = run(binary + " --offscreen --frames 30 --data-dir " + dir.path() +
                          "data --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // A design point (y up) of the 720 x 1280 screenshot.
    auto at = [picture](int x, int y) {
        const auto* p =
            static_cast<const uint8_t*>(picture->pixels) + (1279 - y) * picture->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto easy = at(270, 620), medium = at(270, 480), insane = at(270, 340);
    const auto background = at(20, 20);
    SDL_FreeSurface(picture);
    EXPECT_GT(easy[1], easy[0] + 40) << "the easy button is green";
    EXPECT_GT(medium[0], medium[2] + 80) << "the medium button is orange";
    EXPECT_LT(std::abs(insane[0] - insane[1]), 30) << "insane is grey, locked";
    EXPECT_LT(background[0] + background[1] + background[2], 200) << "a dark background";
    EXPECT_GT(background[0] + background[1] + background[2], 0) << "not a black screen";
}

// A player's terminal shows warnings and errors only; JIGSAW_LOG shows more. The runs with the
// level raised are the positive control: the same lines are there when asked for.
TEST(Binary, LogLevelHidesInfoAndDebugUnlessAsked) {
    testing_support::TempDir dir;
    const std::string args = " --offscreen --frames 3 --data-dir " + dir.path();
    const struct {
        const char* level;  // nothing: the variable is unset
        bool info;
        bool debug;
    } cases[] = {{nullptr, false, false},
                 {"warning", false, false},
                 {"info", true, false},
                 {"debug", true, true}};
    for (const auto& c : cases) {
        const std::string env =
            c.level ? std::string("env JIGSAW_LOG=") + c.level : std::string("env -u JIGSAW_LOG");
        CommandResult r = run(env + " " + binary + args);
        SCOPED_TRACE(env);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("I/screen: launch scene") != std::string::npos, c.info) << r.output;
        EXPECT_EQ(r.output.find("D/main: start") != std::string::npos, c.debug) << r.output;
        EXPECT_EQ(r.output.find("I/") != std::string::npos, c.info) << r.output;
    }
}

// --open menu shows the launch scene alone; --open records puts the records screen over it.
TEST(Binary, OpenOptionShowsTheMenuOrTheRecords) {
    testing_support::TempDir dir;
    const std::string start = "JIGSAW_LOG=info " + binary + " --offscreen --frames 3 --data-dir " +
                              dir.path() + " --open ";
    CommandResult menu = run(start + "menu");
    EXPECT_EQ(menu.status, 0) << menu.output;
    EXPECT_NE(menu.output.find("I/screen: launch scene"), std::string::npos) << menu.output;
    EXPECT_EQ(menu.output.find("I/screen: records"), std::string::npos) << menu.output;
    CommandResult records = run(start + "records");
    EXPECT_EQ(records.status, 0) << records.output;
    EXPECT_NE(records.output.find("I/screen: records"), std::string::npos) << records.output;
    CommandResult wrong = run(start + "records:1");
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.output.find("--open records is written records"), std::string::npos)
        << wrong.output;
}

// The attract mode walks the real screens, one round when headless, and keeps its results in a
// throwaway folder: the player's own records are never touched, and nothing is left behind,
// also when the demo is stopped by SIGTERM.
TEST(Binary, DemoWalksTheScreensAndLeavesNoRecordsBehind) {
    testing_support::TempDir home;
    testing_support::TempDir tmp;
    const std::string env = "env HOME=" + home.path() + " XDG_DATA_HOME=" + home.path() +
                            "share TMPDIR=" + tmp.path() + " JIGSAW_LOG=info ";
    CommandResult r = run(env + binary + " --offscreen --demo");
    ASSERT_EQ(r.status, 0) << r.output;
    size_t at = 0;
    for (const char* screen : {"launch scene", "package list", "package \"", "puzzle of",
                               "package \"", "package list", "launch scene"}) {
        at = r.output.find(std::string("I/screen: ") + screen, at);
        ASSERT_NE(at, std::string::npos) << screen << " not reached in order\n" << r.output;
        ++at;
    }
    EXPECT_NE(r.output.find("an advertisement would be shown here"), std::string::npos);
    EXPECT_FALSE(home.exists("share/jigsaw/game.json"));
    EXPECT_EQ(run("ls -A " + tmp.path()).output, "");

    // Stopped in the middle of a puzzle.
    CommandResult stopped = run(
        env + binary + " --offscreen --demo --frames 100000 > " + home.path() + "demo-log.txt " +
        "2>&1 & pid=$!; for i in $(seq 200); do grep -q 'screen: puzzle of' " + home.path() +
        "demo-log.txt && break; sleep 0.1; done; ls -A " + tmp.path() +
        "; kill -TERM $pid; wait $pid");
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_NE(home.read("demo-log.txt").find("screen: puzzle of"), std::string::npos)
        << home.read("demo-log.txt");
    EXPECT_NE(stopped.output.find("jigsaw-demo-"), std::string::npos)
        << "the demo's folder should exist while it runs\n"
        << stopped.output;
    EXPECT_EQ(run("ls -A " + tmp.path()).output, "");
}

TEST(Binary, BadCommandLinesFailWithAMessage) {
    struct Case {
        std::string args;
        std::string message;
    };
    for (const Case& c :
         {Case{"--bogus", "unknown option \"--bogus\""}, Case{"--frames", "--frames needs a value"},
          Case{"--frames zero", "--frames needs a whole number"},
          Case{"--add-pictures", "--add-pictures needs a value"},
          Case{"--offscreen --content /nonexistent/folder",
               "cannot read the content folder \"/nonexistent/folder\""}}) {
        SCOPED_TRACE(c.args);
        CommandResult r = run(binary + " " + c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// Every line of `output` is one of ours: a log line ("W/audio: ...") or the host's own.
void expectOnlyOurLines(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const bool logLine = line.size() > 2 && line[1] == '/' &&
                             std::string("DIWE").find(line[0]) != std::string::npos;
        EXPECT_TRUE(logLine || line.rfind("jigsaw: ", 0) == 0) << "not ours: " << line;
    }
}

TEST(Binary, NoDisplayNamesTheOffscreenFlagAndNothingElseSpeaks) {
    CommandResult r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " + binary +
            " --frames 2");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("--offscreen"), std::string::npos) << r.output;
    expectOnlyOurLines(r.output);
}

// Without a sound card the player reads one line of ours that the game runs silent, and not
// the sound libraries' complaints.
TEST(Binary, NoSoundCardGivesOneLineOfOurs) {
    if (std::system("ls /dev/snd/pcmC*p >/dev/null 2>&1") == 0)
        GTEST_SKIP() << "this machine has a sound card";
    testing_support::TempDir dir;
    CommandResult r = run("env -u SDL_AUDIODRIVER " + binary +
                          " --offscreen --demo --frames 30 --data-dir " + dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    const size_t line = r.output.find("W/audio: no sound device");
    ASSERT_NE(line, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the game runs silent", line), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("/audio:", line + 2), std::string::npos) << r.output;
    expectOnlyOurLines(r.output);
}

// A records folder named relative to the working folder is read like any other: a good file
// gives no complaint, a broken one does (so the check sees a failed read).
TEST(Binary, RelativeDataFolderIsReadFromTheWorkingFolder) {
    testing_support::TempDir dir;
    dir.write("good/game.json",
              "{\"items\":[{\"name\":\"pictures/meadow/1.jpg\",\"records\":[{\"level\":0,"
              "\"stars\":3,\"time\":3}]}],\"music\":true}");
    dir.write("broken/game.json", "{\"items\":[");
    for (const char* folder : {"good", "broken"}) {
        SCOPED_TRACE(folder);
        CommandResult r = run("cd " + dir.path() + " && JIGSAW_LOG=warning " + binary +
                              " --offscreen --frames 2 --data-dir " + folder);
        EXPECT_EQ(r.status, 0) << r.output;
        const bool complained = r.output.find("game.json") != std::string::npos;
        EXPECT_EQ(complained, std::string(folder) == "broken") << r.output;
    }
}

// On a screen too small for the usual 450 x 800 the window opens smaller, in the game's shape,
// leaving room for a title bar; on a large one it opens at 450 x 800.
TEST(Binary, WindowOpensAtASizeTheScreenHasRoomFor) {
    REQUIRE_XVFB();
    struct Case {
        int screenWidth, screenHeight;
        int width, height;
    };
    for (Case c : {Case{640, 480, 234, 416}, Case{1024, 1024, 450, 800}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        testing_support::TempDir dir;
        const e2e::XvfbServer server(c.screenWidth, c.screenHeight);
        ASSERT_FALSE(server.display().empty()) << server.failure();
        pid_t pid = e2e::startInWindow(binary, {"--data-dir", dir.path() + "data"},
                                       server.display(), dir.path() + "log.txt", "warning");
        const e2e::ChildGuard guard{pid};
        e2e::GameWindow window;
        std::string error;
        ASSERT_TRUE(window.find(server.display(), error))
            << error << "\nthe game: " << e2e::describeProcess(pid) << "\n"
            << dir.read("log.txt");
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
    }
}

// A window manager that gives every window the whole screen (here a kiosk one, as a full screen
// would): the window keeps the manager's size, the game is drawn in the middle between bars, and
// the mouse lands on what is drawn there: a click in a bar does nothing, a click on the puzzle's
// close button closes it.
TEST(Binary, WindowGivenTheWholeScreenCentresTheGameBetweenBars) {
    REQUIRE_XVFB();
    REQUIRE_TOOL("matchbox-window-manager", "matchbox-window-manager");
    REQUIRE_TOOL("xprop", "x11-utils");
    testing_support::TempDir dir;
    const e2e::XvfbServer server(1280, 800);
    ASSERT_FALSE(server.display().empty()) << server.failure();
    const std::string env = "env -u SDL_VIDEODRIVER DISPLAY=" + server.display() + " ";
    // The close button's middle is at (70, 1155) in design units: on a 1280 x 800 screen the
    // 450 x 800 design area starts 415 pixels from the left, at 0.625 pixels a unit.
    const std::string click =
        env + "timeout 20 xdotool search --name Jigsaw mousemove --window %1 ";
    // Waits (up to 20 s: a sanitizer build starts slowly) until the game logs `screen` on top
    // after the puzzle was opened (or, for the puzzle itself, at all).
    auto waitFor = [&](const std::string& screen) {
        return "for i in $(seq 200); do sed -n '/I\\/screen: puzzle of/,$p' " + dir.path() +
               "log.txt | grep -q 'I/screen: " + screen +
               "' && break; sleep 0.1; done; sleep 0.3; ";
    };
    CommandResult r = run(
        env + "matchbox-window-manager -use_titlebar no >/dev/null 2>&1 & wm=$!; " +
        // The game starts once the manager has taken the screen (it names itself on the
        // root window), so that its window is managed from the start.
        "for i in $(seq 200); do " + env +
        "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; "
        "sleep 0.1; done; " +
        env + "JIGSAW_LOG=info SDL_AUDIODRIVER=dummy " + binary + " --data-dir " + dir.path() +
        "data --play pictures/meadow/1.jpg > " + dir.path() + "log.txt 2>&1 & pid=$!; " + env +
        "timeout 60 xdotool search --sync --name Jigsaw getwindowgeometry; " +
        waitFor("puzzle of") + click + "300 78 click 1; sleep 0.5; cp " + dir.path() + "log.txt " +
        dir.path() + "bar.txt; " + click + "459 78 click 1; " + waitFor("launch scene") +
        "kill $pid; "
        "wait $pid; kill $wm");
    int width = 0, height = 0;
    const size_t at = r.output.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << r.output << dir.read("log.txt");
    ASSERT_EQ(std::sscanf(r.output.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 800);
    // The click in the bar left the puzzle open; the one on the button closed it.
    const std::string afterBar = dir.read("bar.txt");
    const std::string log = dir.read("log.txt");
    const size_t opened = afterBar.find("I/screen: puzzle of");
    ASSERT_NE(opened, std::string::npos) << afterBar;
    EXPECT_EQ(afterBar.find("I/screen: launch scene", opened), std::string::npos) << afterBar;
    EXPECT_NE(log.find("I/screen: launch scene", opened), std::string::npos) << log;
}

// A real X window: each of Escape, Backspace and Return ends the game from the main menu.
TEST(Binary, RealWindowQuitsOnBackKeys) {
    REQUIRE_XVFB();
    testing_support::TempDir dir;
    const e2e::XvfbServer server;
    const std::string& display = server.display();
    ASSERT_FALSE(display.empty()) << server.failure();
    for (const char* key : {"Escape", "BackSpace", "Return"}) {
        SCOPED_TRACE(key);
        std::string env = "env -u SDL_VIDEODRIVER DISPLAY=" + display + " ";
        std::string command =
            env + binary + " --data-dir " + dir.path() + " > " + dir.path() +
            "log.txt 2>&1 & pid=$!; " + "for i in $(seq 50); do " + env +
            "timeout 20 xdotool search --name Jigsaw >/dev/null 2>&1 && break; sleep 0.2; done; " +
            // A key that comes while the game is still starting may be lost on a busy machine:
            // pressed again every second until the game is gone.
            "for k in $(seq 5); do sleep 0.5; " + env +
            "timeout 20 xdotool search --name Jigsaw windowfocus --sync key " + key +
            " >/dev/null 2>&1; for i in $(seq 10); do kill -0 $pid 2>/dev/null || break; "
            "sleep 0.1; done; kill -0 $pid 2>/dev/null || break; done; " +
            "if kill -0 $pid 2>/dev/null; then kill $pid; exit 9; fi; wait $pid";
        CommandResult r = run(command);
        EXPECT_EQ(r.status, 0) << r.output << dir.read("log.txt");
    }
}

namespace {

// How far apart two captures of the same window are: the mean difference of a colour channel
// (0 to 255); 255 when either cannot be read or their sizes differ.
double captureDifference(const std::string& a, const std::string& b) {
    SDL_Surface* loadedA = IMG_Load(a.c_str());
    SDL_Surface* loadedB = IMG_Load(b.c_str());
    double difference = 255;
    if (loadedA && loadedB && loadedA->w == loadedB->w && loadedA->h == loadedB->h) {
        SDL_Surface* first = SDL_ConvertSurfaceFormat(loadedA, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* second = SDL_ConvertSurfaceFormat(loadedB, SDL_PIXELFORMAT_RGBA32, 0);
        long long sum = 0;
        for (int y = 0; y < first->h; ++y) {
            const auto* p = static_cast<const uint8_t*>(first->pixels) + y * first->pitch;
            const auto* q = static_cast<const uint8_t*>(second->pixels) + y * second->pitch;
            for (int x = 0; x < first->w * 4; ++x)
                if (x % 4 != 3)
                    sum += std::abs(p[x] - q[x]);
        }
        difference = static_cast<double>(sum) / (3.0 * first->w * first->h);
        SDL_FreeSurface(first);
        SDL_FreeSurface(second);
    }
    SDL_FreeSurface(loadedA);
    SDL_FreeSurface(loadedB);
    return difference;
}

// The mean colour channel (0 to 255) of a picture; 0 when it cannot be read.
double meanLevel(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return 0;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    long long sum = 0;
    for (int y = 0; y < picture->h; ++y) {
        const auto* p = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < picture->w * 4; ++x)
            if (x % 4 != 3)
                sum += p[x];
    }
    const double mean = static_cast<double>(sum) / (3.0 * picture->w * picture->h);
    SDL_FreeSurface(picture);
    return mean;
}

}  // namespace

// With no window manager nothing can make the window full screen: F11 leaves it as it was, the
// menu drawn whole in it, and a second F11 changes nothing either. The menu's own capture is the
// control: it is not black.
TEST(Binary, FullScreenKeyWithoutWindowManagerKeepsTheWindow) {
    REQUIRE_XVFB();
    REQUIRE_TOOL("import", "imagemagick");
    testing_support::TempDir dir;
    const e2e::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();
    pid_t pid = e2e::startInWindow(binary, {"--data-dir", dir.path() + "data"}, server.display(),
                                   dir.path() + "log.txt");
    const e2e::ChildGuard guard{pid};
    e2e::GameWindow window;
    std::string error;
    ASSERT_TRUE(window.find(server.display(), error)) << error;
    const std::string env = "env DISPLAY=" + server.display() + " ";
    auto waitForMenu = [&] {
        for (int i = 0; i < 200; ++i) {
            if (dir.read("log.txt").find("I/screen: launch scene") != std::string::npos)
                return;
            run("sleep 0.1");
        }
    };
    waitForMenu();
    ASSERT_TRUE(window.captureStill(dir.path() + "before.png", error)) << error;
    EXPECT_GT(meanLevel(dir.path() + "before.png"), 20.0) << "the menu is drawn";
    for (const char* step : {"on", "off"}) {
        SCOPED_TRACE(step);
        const size_t refused = countLines(dir.read("log.txt"), kRefused);
        CommandResult key =
            run(env + "timeout 20 xdotool windowfocus --sync " + window.id + " key F11");
        ASSERT_EQ(key.status, 0) << key.output;
        // The game answers each press with its line (the window never went full screen); then
        // the window has had its chance to change.
        for (int i = 0; i < 200 && countLines(dir.read("log.txt"), kRefused) == refused; ++i)
            run("sleep 0.05");
        e2e::GameWindow after;
        ASSERT_TRUE(after.find(server.display(), error)) << error;
        EXPECT_EQ(after.width, window.width);
        EXPECT_EQ(after.height, window.height);
        const std::string shot = dir.path() + step + ".png";
        ASSERT_TRUE(after.captureStill(shot, error)) << error;
        EXPECT_LT(captureDifference(dir.path() + "before.png", shot), 4.0) << dir.read("log.txt");
    }
    EXPECT_EQ(countLines(dir.read("log.txt"), kRefused), 2u) << dir.read("log.txt");
}

// A second game on a records folder that a running game holds says so in one line, shows the
// note on its menu and keeps nothing; the first start (the control) says nothing of the kind.
TEST(Binary, ASecondGameOnTheSameRecordsFolderSaysItKeepsNothing) {
    testing_support::TempDir dir;
    const std::string args = " --offscreen --data-dir " + dir.path() + "data";
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::execl("/bin/sh", "sh", "-c",
                ("exec " + binary + args + " --frames 100000 >/dev/null 2>&1").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    e2e::ChildGuard guard{first};
    // The first game holds the folder once its lock file names it.
    for (int i = 0; i < 200 && dir.read("data/jigsaw.lock").rfind("game ", 0) != 0; ++i)
        ::usleep(20000);
    ASSERT_EQ(dir.read("data/jigsaw.lock").rfind("game ", 0), 0u);

    const std::string line = "another Jigsaw is open on " + dir.path() + "data/";
    CommandResult second = run(binary + args + " --frames 2");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find(line), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find(line), second.output.rfind(line)) << "one line";

    e2e::stopProcess(first);
    first = -1;
    CommandResult alone = run(binary + args + " --frames 2");
    EXPECT_EQ(alone.status, 0) << alone.output;
    EXPECT_EQ(alone.output.find("another Jigsaw"), std::string::npos) << alone.output;
}

// The headless demo on damaged content, case by case: a round it cannot play ends the run within
// its frame limit, with one line saying why and a failing status; a round it can play despite
// the damage ends as usual. Never a run that goes on for ever.
struct DamagedContent {
    const char* name;
    const char* file;     // the content entry replaced (or left out)
    const char* text;     // its new text; null: left out
    const char* fixture;  // or a copy of this data fixture
    int status;           // -1: either a played round (0) or a given-up one (3)
};

// Test names show the case by its name.
void PrintTo(const DamagedContent& c, std::ostream* out) {
    *out << c.name;
}

class HeadlessDemo : public ::testing::TestWithParam<DamagedContent> {};

// One case per test, so that each slow round (a sanitizer build plays a round in minutes) has
// a time limit of its own.
TEST_P(HeadlessDemo, OnDamagedContentAlwaysEnds) {
    const DamagedContent& c = GetParam();
    const std::string content = JIGSAW_CONTENT_DIR;
    const std::string fixtures = std::string(JIGSAW_TEST_DATA_DIR) + "/data/fixtures/";
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.path() + "content");
    for (const auto& entry : std::filesystem::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        if (name != c.file)
            std::filesystem::create_symlink(entry.path(), dir.path() + "content/" + name);
        else if (c.text)
            dir.write("content/" + name, c.text);
        else if (c.fixture)
            std::filesystem::copy_file(fixtures + c.fixture, dir.path() + "content/" + name);
    }
    // A run that does not end is stopped after five minutes (status 124).
    const CommandResult r =
        run("timeout 300 " + binary + " --offscreen --demo --seed 2 " + "--content " + dir.path() +
            "content --data-dir " + dir.path() + "data");
    ASSERT_NE(r.status, 124) << "the demo did not end\n" << r.output;
    const std::string line = "the demo cannot play this round and stops";
    const size_t lines = r.output.find(line) == std::string::npos      ? 0
                         : r.output.find(line) == r.output.rfind(line) ? 1
                                                                       : 2;
    if (c.status >= 0) {
        EXPECT_EQ(r.status, c.status) << r.output;
    }
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.output;
    EXPECT_EQ(lines, r.status == 3 ? 1u : 0u) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Binary, HeadlessDemo,
    ::testing::Values(
        DamagedContent{"no catalogue", "package.json", nullptr, nullptr, 3},
        DamagedContent{"damaged catalogue", "package.json", nullptr, "package_damaged.json", -1},
        DamagedContent{"damaged star limits", "score.json", nullptr, "score_damaged.json", 0},
        DamagedContent{"no menu scene", "MainScene.csb", nullptr, nullptr, 3},
        DamagedContent{"no puzzle scene", "PuzzleScene.csb", nullptr, nullptr, -1},
        DamagedContent{"broken puzzle scene", "PuzzleScene.csb", "{\"root\": [", nullptr, -1},
        DamagedContent{"no panel scene", "GameOVer.csb", nullptr, nullptr, 3},
        DamagedContent{"broken panel scene", "GameOVer.csb", "not json", nullptr, 3},
        DamagedContent{"no mask", "alpha.png", nullptr, nullptr, -1},
        DamagedContent{"no pictures", "pictures", nullptr, nullptr, 3}),
    [](const ::testing::TestParamInfo<DamagedContent>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });
