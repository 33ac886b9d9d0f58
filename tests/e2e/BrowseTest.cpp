// The browsing screens in the real binary: --open with its forms and mistakes, and under Xvfb a
// real mouse that swipes the package list of a five-package catalogue to its second page, opens
// the package there and starts a picture, with screenshots of both screens beside the test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/base/Types.h"
#include "tests/e2e/Processes.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::CommandResult;
using e2e::run;
using engine::Vec2;

// Where things are on the browsing screens, in design units.
const Vec2 kListMiddle(360, 555);
const Vec2 kFirstPackage(225, 835);     // the front picture of the top-left package
const Vec2 kFirstPicture(202.5f, 805);  // the top-left picture of a package

// Waits until the game's log holds `text` `times` times.
bool waitForLog(const testing_support::TempDir& dir, const std::string& text, size_t times = 1) {
    return e2e::waitForText(dir.path() + "log.txt", text, times);
}

// The five-package catalogue of the screen tests, in a content folder inside `dir`.
std::string fixtureContent(const testing_support::TempDir& dir) {
    const std::string content = dir.path() + "content";
    if (::mkdir(content.c_str(), 0755) == 0)
        testing_support::makeContentWithCatalogue(content, "browse_package.json");
    return content;
}

TEST(BrowseBinary, OpenOptionOpensAScreenOrSaysWhatIsWrong) {
    testing_support::TempDir dir;
    const std::string binary = std::string(JIGSAW_BINARY) + " --offscreen --data-dir " +
                               dir.path() + "data --content " + fixtureContent(dir);
    struct Opened {
        std::string target;
        std::string line;
    };
    for (const Opened& c :
         {Opened{"packages:0", "I/screen: package list"},
          Opened{"package:0:4", "I/screen: package \"Mixed\" at level 0, 5 pictures"}}) {
        SCOPED_TRACE(c.target);
        CommandResult r = run("JIGSAW_LOG=info " + binary + " --frames 3 --open " + c.target);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
    }
    struct Wrong {
        std::string target;
        std::string message;
    };
    for (const Wrong& c : {Wrong{"packages:3", "the level must be 0, 1 or 2, not 3"},
                           Wrong{"package:0:7", "level 0 has 5 packages; there is no package 7"},
                           Wrong{"package:0", "--open package is written package:LEVEL:INDEX"},
                           Wrong{"packages:x", "LEVEL must be a whole number, not \"x\""},
                           Wrong{"shop",
                                 "--open knows no screen \"shop\" "
                                 "(menu|records|packages:LEVEL|package:LEVEL:INDEX)"}}) {
        SCOPED_TRACE(c.target);
        CommandResult r = run(binary + " --open " + c.target);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(BrowseBinary, RealMouseSwipesToTheSecondPageOpensThePackageAndAPicture) {
    REQUIRE_XVFB();
    REQUIRE_TOOL("import", "imagemagick");
    testing_support::TempDir dir;
    const std::string content = fixtureContent(dir);
    const e2e::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();

    pid_t game = e2e::startInWindow(
        JIGSAW_BINARY,
        {"--content", content, "--data-dir", dir.path() + "data", "--open", "packages:0"},
        server.display(), dir.path() + "log.txt");
    e2e::ChildGuard guard{game};
    ASSERT_TRUE(waitForLog(dir, "I/screen: package list")) << dir.read("log.txt");
    e2e::GameWindow window;
    std::string error;
    ASSERT_TRUE(window.find(server.display(), error)) << error;
    ASSERT_TRUE(window.captureStill(dir.path() + "still.png", error)) << error;

    // A swipe to the left shows the second page, where the fifth package, "Mixed", is first.
    CommandResult moved = window.drag(kListMiddle + Vec2(200, 0), kListMiddle - Vec2(200, 0));
    ASSERT_EQ(moved.status, 0) << moved.output;
    ASSERT_TRUE(window.captureStill("browse-packages-page2-xvfb.png", error)) << error;
    ASSERT_EQ(window.click(kFirstPackage).status, 0);
    ASSERT_TRUE(waitForLog(dir, "I/screen: package \"Mixed\" at level 0, 5 pictures"))
        << dir.read("log.txt");
    ASSERT_TRUE(window.captureStill("browse-package-xvfb.png", error)) << error;

    // Its first picture in the catalogue's order starts the puzzle; Escape comes back.
    ASSERT_EQ(window.click(kFirstPicture).status, 0);
    ASSERT_TRUE(waitForLog(dir, "I/screen: puzzle of \"pictures/forest/3.jpg\""))
        << dir.read("log.txt");
    run("env DISPLAY=" + server.display() +
        " timeout 20 xdotool search --name Jigsaw windowfocus --sync key Escape");
    EXPECT_TRUE(waitForLog(dir, "I/screen: package \"Mixed\"", 2)) << dir.read("log.txt");
}

}  // namespace
