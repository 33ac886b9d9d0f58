// The whole game from its launch, in the real binary under Xvfb with the real mouse and keys:
// menu -> medium -> a package -> a picture -> solved by real drags -> the panel's "back" -> the
// package screen with the new stars -> close -> close -> insane unlocked -> records with the
// picture and its stars -> enlarge and return -> Escape to the menu -> Escape ends the game, and
// the records file holds the result. Every screen is kept as a screenshot in "menu-e2e/" next to
// the test binary, to look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/Types.h"
#include "tests/e2e/PlayedGame.h"

using engine::Vec2;

namespace {

// Where things are on the screens, in design units (the scene files' layout).
const Vec2 kEasy(360, 620);
const Vec2 kMedium(360, 480);
const Vec2 kInsaneFace(270, 340);  // on the button's face, clear of its icon and label
const Vec2 kRecords(470, 150);
const Vec2 kSound(250, 150);
const Vec2 kClose(70, 1155);
const Vec2 kPanelBack(360, 180);
// The first cell of a browsing screen's first page: the front picture of the first package of
// the package list, and the first picture of the package and records screens.
const Vec2 kFirstPackage(225, 835);
const Vec2 kFirstPicture(202.5f, 805);
// The centre of the first (rightmost) star of that picture: 15 + 20 in from the right edge of
// the 255-unit picture, 25 + 20 up from its bottom.
const Vec2 kFirstStar(202.5f + 127.5f - 35, 805 - 127.5f + 45);
// A corner of the screen that only the dimming layer covers.
const Vec2 kCorner(20, 20);

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The colour of the screenshot `file` under the design point `p`.
Rgb colourAt(const std::string& file, Vec2 p) {
    Rgb colour;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        ADD_FAILURE() << file << ": " << IMG_GetError();
        return colour;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const int x = static_cast<int>(std::lround(p.x * static_cast<float>(rgba->w) / 720.0f));
    const int y =
        static_cast<int>(std::lround((1280.0f - p.y) * static_cast<float>(rgba->h) / 1280.0f));
    const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    colour = Rgb{pixel[0], pixel[1], pixel[2]};
    SDL_FreeSurface(rgba);
    return colour;
}

bool isStarGold(Rgb c) {
    return c.r > 220 && c.g > 170 && c.b < 150;
}
int brightness(Rgb c) {
    return c.r + c.g + c.b;
}

class MenuPlay : public ::testing::Test {
protected:
    // Takes the screenshot `name` of the window once it stands still.
    std::string shot(const char* name) {
        ::mkdir("menu-e2e", 0755);
        const std::string file = std::string("menu-e2e/") + name + ".png";
        game.screenshot(file);
        return file;
    }
    // The same, once the window no longer shows the screenshot `before`.
    std::string shotChangedFrom(const char* name, const std::string& before) {
        ::mkdir("menu-e2e", 0755);
        const std::string file = std::string("menu-e2e/") + name + ".png";
        game.screenshotChangedFrom(file, before);
        return file;
    }
    // Clicks `p` and waits for the screen log to name `screen` once more than before.
    void clickInto(Vec2 p, const std::string& screen) {
        const size_t seen = game.countInLog("I/screen: " + screen);
        ASSERT_NO_FATAL_FAILURE(game.click(p));
        ASSERT_TRUE(game.waitForLog("I/screen: " + screen, seen)) << screen << "\n" << game.log();
        ASSERT_TRUE(game.waitUntilStill());
    }
    void keyInto(const char* key, const std::string& screen) {
        const size_t seen = game.countInLog("I/screen: " + screen);
        ASSERT_NO_FATAL_FAILURE(game.key(key));
        ASSERT_TRUE(game.waitForLog("I/screen: " + screen, seen)) << screen << "\n" << game.log();
        ASSERT_TRUE(game.waitUntilStill());
    }

    e2e::PlayedGame game;
};

TEST_F(MenuPlay, MouseAndKeysPlayAMediumPuzzleFromTheMenuToTheRecordsAndOut) {
    REQUIRE_XVFB();
    REQUIRE_TOOL("import", "imagemagick");
    ASSERT_NO_FATAL_FAILURE(game.launch({"--seed", "1"}));
    ASSERT_TRUE(game.waitForLog("I/screen: launch scene")) << game.log();
    const std::string firstMenu = shot("01-menu");
    const Rgb locked = colourAt(firstMenu, kInsaneFace);
    EXPECT_LT(std::abs(locked.r - locked.g), 30) << "insane should be grey at first";

    ASSERT_NO_FATAL_FAILURE(clickInto(kMedium, "package list"));
    shot("02-medium-packages");
    ASSERT_NO_FATAL_FAILURE(clickInto(kFirstPackage, "package \""));
    ASSERT_NE(game.log().find("at level 1"), std::string::npos) << game.log();
    const std::string before = shot("03-package");
    EXPECT_FALSE(isStarGold(colourAt(before, kFirstStar)));

    // A medium board is 4 x 4 to 6 x 6; should no order of drags solve it, the puzzle is left
    // and the picture opened again for a new board.
    bool solved = false;
    for (int attempt = 0; attempt < 4 && !solved; ++attempt) {
        const size_t boards = game.countInLog(" board, piece size ");
        ASSERT_NO_FATAL_FAILURE(game.click(kFirstPicture));
        ASSERT_TRUE(game.waitForLog(" board, piece size ", boards)) << game.log();
        ASSERT_TRUE(game.waitUntilStill());
        e2e::LoggedBoard board;
        ASSERT_TRUE(e2e::parseBoard(game.log(), board)) << game.log();
        ASSERT_GE(board.n, 4);
        ASSERT_LE(board.n, 6);
        testing_support::DragPlan plan(board.n, board.w, board.h, board.pieces, e2e::kBoardArea,
                                       e2e::kBoardCentre);
        if (!plan.solve()) {
            ASSERT_NO_FATAL_FAILURE(keyInto("Escape", "package \""));
            continue;
        }
        if (attempt == 0)
            shot("04-puzzle");
        ASSERT_NO_FATAL_FAILURE(game.solve(board));
        solved = true;
    }
    ASSERT_TRUE(solved) << "no board of four could be planned\n" << game.log();
    ASSERT_TRUE(game.waitForLog("an advertisement would be shown here")) << game.log();
    shot("05-solved");

    // "back" on the panel: the package screen, with the new stars on the picture.
    ASSERT_NO_FATAL_FAILURE(clickInto(kPanelBack, "package \""));
    const std::string after = shot("06-package-stars");
    EXPECT_TRUE(isStarGold(colourAt(after, kFirstStar)));

    ASSERT_NO_FATAL_FAILURE(clickInto(kClose, "package list"));
    ASSERT_NO_FATAL_FAILURE(clickInto(kClose, "launch scene"));
    const std::string unlockedMenu = shot("07-menu-insane-open");
    const Rgb open = colourAt(unlockedMenu, kInsaneFace);
    EXPECT_GT(open.r, open.g + 60) << "insane should be red once a medium puzzle is solved";

    ASSERT_NO_FATAL_FAILURE(clickInto(kRecords, "records"));
    const std::string records = shot("08-records");
    EXPECT_TRUE(isStarGold(colourAt(records, kFirstStar)));
    const Rgb corner = colourAt(records, kCorner);

    // Enlarge: the corner dims; a tap on the picture brings it back.
    ASSERT_NO_FATAL_FAILURE(game.click(kFirstPicture));
    const std::string enlarged = shotChangedFrom("09-records-enlarged", records);
    EXPECT_LT(brightness(colourAt(enlarged, kCorner)), brightness(corner) - 20);
    ASSERT_NO_FATAL_FAILURE(game.click(Vec2(360, 640)));
    const std::string returned = shotChangedFrom("10-records-returned", enlarged);
    EXPECT_NEAR(brightness(colourAt(returned, kCorner)), brightness(corner), 6);
    EXPECT_TRUE(isStarGold(colourAt(returned, kFirstStar)));

    ASSERT_NO_FATAL_FAILURE(keyInto("Escape", "launch scene"));
    ASSERT_NO_FATAL_FAILURE(game.key("Escape"));
    EXPECT_EQ(game.waitForExit(), 0) << "the game did not end well on Escape\n" << game.log();

    const std::string file = game.dir.read("data/game.json");
    const size_t named = file.find("\"name\" : \"pictures/forest/");
    ASSERT_NE(named, std::string::npos) << file;
    EXPECT_NE(file.find("\"level\" : 1", named), std::string::npos) << file;
}

// A window manager that focuses on click hands the game the focus and the press at once: the
// press must still take what is under the mouse (SDL dropped it, so the first click on a game
// window that had not the focus did nothing). Three rounds, the focus taken away in between.
TEST_F(MenuPlay, AClickThatFocusesTheWindowAlsoPresses) {
    ASSERT_NO_FATAL_FAILURE(game.launch({}));
    ASSERT_TRUE(game.waitForLog("I/screen: launch scene")) << game.log();
    const std::string xdotool = e2e::xdotool(game.server.display());
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(
            e2e::run(xdotool + "windowfocus --sync $(" + xdotool + "search --maxdepth 0 --name '')")
                .status,
            0);
        const size_t seen = game.countInLog("I/screen: package list");
        const e2e::CommandResult clicked =
            e2e::run(xdotool + "windowfocus " + game.window.id + " mousemove --window " +
                     game.window.id + " " + game.window.pixel(kEasy) + " click 1");
        ASSERT_EQ(clicked.status, 0) << clicked.output;
        ASSERT_TRUE(game.waitForLog("I/screen: package list", seen))
            << "round " << round << ": the focusing click was lost\n"
            << game.log();
        ASSERT_NO_FATAL_FAILURE(game.key("Escape"));
        ASSERT_TRUE(game.waitForLog("I/screen: launch scene", static_cast<size_t>(round + 1)))
            << game.log();
    }
}

// A quick double click is meant for the screen it was made on: when its first click opens or
// closes a screen, the second does not act on the one that came up (it opened the first picture
// of a package, or went back two screens). On one screen both clicks count.
TEST_F(MenuPlay, ADoubleClickActsOnlyOnTheScreenItWasMadeOn) {
    REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(game.launch({"--seed", "1"}));
    ASSERT_TRUE(game.waitForLog("I/screen: launch scene")) << game.log();
    const auto doubleClick = [this](Vec2 p) {
        const e2e::CommandResult clicked =
            e2e::run(e2e::xdotool(game.server.display()) + "mousemove --window " + game.window.id +
                     " " + game.window.pixel(p) + " click --repeat 2 --delay 80 1");
        ASSERT_EQ(clicked.status, 0) << clicked.output;
    };
    // Both clicks on the speaker count: off and on again, each written.
    ASSERT_NO_FATAL_FAILURE(doubleClick(kSound));
    ASSERT_TRUE(e2e::waitForText(game.dir.path() + "data/game.json", "\"music\" : true"))
        << game.dir.read("data/game.json") << game.log();

    ASSERT_NO_FATAL_FAILURE(clickInto(kEasy, "package list"));
    ASSERT_NO_FATAL_FAILURE(doubleClick(kFirstPackage));
    ASSERT_TRUE(game.waitForLog("I/screen: package \"")) << game.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(game.countInLog("I/screen: puzzle of"), 0u) << game.log();
    // The control: a click of its own there opens the picture.
    ASSERT_NO_FATAL_FAILURE(clickInto(kFirstPicture, "puzzle of"));

    ASSERT_NO_FATAL_FAILURE(doubleClick(kClose));
    ASSERT_TRUE(game.waitForLog("I/screen: package \"", 1)) << game.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(game.countInLog("I/screen: package list"), 1u) << game.log();
    ASSERT_NO_FATAL_FAILURE(clickInto(kClose, "package list"));
}

}  // namespace
