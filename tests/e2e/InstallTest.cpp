// The installed game: `cmake --install` into a temporary prefix puts every file where a Linux
// desktop looks for it, the menu entry and the metainfo pass their validators, and the installed
// binary plays from any folder on its own installed content.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::CommandResult;
using e2e::run;

const std::string kAppId = "org.jigsawgame.Jigsaw";

// How many different colours a PNG has (0 when it cannot be read), and its size.
struct PictureSummary {
    int width = 0;
    int height = 0;
    size_t colours = 0;
};

PictureSummary summarise(const std::string& path) {
    PictureSummary summary;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return summary;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!picture)
        return summary;
    summary.width = picture->w;
    summary.height = picture->h;
    std::set<Uint32> colours;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch);
        for (int x = 0; x < picture->w; ++x) colours.insert(row[x]);
    }
    summary.colours = colours.size();
    SDL_FreeSurface(picture);
    return summary;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommandResult installed = run(std::string(JIGSAW_CMAKE) + " --install " + JIGSAW_BUILD_DIR +
                                      " --prefix " + prefix());
        ASSERT_EQ(installed.status, 0) << installed.output;
    }
    std::string prefix() const { return root.path() + "prefix"; }

    testing_support::TempDir root;
};

TEST_F(InstallTest, FilesLandWhereTheDesktopLooksAndPassTheirValidators) {
    const std::string share = prefix() + "/share/";
    for (const std::string& file :
         {prefix() + "/bin/jigsaw", share + "jigsaw/package.json", share + "jigsaw/CREDITS",
          share + "applications/" + kAppId + ".desktop",
          share + "metainfo/" + kAppId + ".metainfo.xml"}) {
        EXPECT_EQ(access(file.c_str(), R_OK), 0) << file;
    }
    for (int size : {64, 128, 256}) {
        const std::string icon = share + "icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/" + kAppId + ".png";
        const PictureSummary picture = summarise(icon);
        EXPECT_EQ(picture.width, size) << icon;
        EXPECT_EQ(picture.height, size) << icon;
    }

    REQUIRE_TOOL("desktop-file-validate", "desktop-file-utils");
    CommandResult entry =
        run("desktop-file-validate " + share + "applications/" + kAppId + ".desktop");
    EXPECT_EQ(entry.status, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << entry.output;

    REQUIRE_TOOL("appstreamcli", "appstream");
    CommandResult metainfo =
        run("appstreamcli validate --no-net " + share + "metainfo/" + kAppId + ".metainfo.xml");
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
}

// From a folder with no content in it, with no --content: the installed content is found beside
// the binary, --list says so, and a puzzle is drawn (a screenshot of many colours, not a blank).
TEST_F(InstallTest, InstalledBinaryPlaysFromAnyFolder) {
    const std::string elsewhere = root.path() + "elsewhere";
    ASSERT_EQ(run("mkdir -p " + elsewhere).status, 0);
    const std::string binary = prefix() + "/bin/jigsaw";
    const std::string start = "cd " + elsewhere + " && " + binary + " --data-dir data ";

    CommandResult listed = run(start + "--list");
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("Pictures of " + prefix() + "/share/jigsaw,"), std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("    pictures/meadow/1.jpg\n"), std::string::npos)
        << listed.output;

    CommandResult played =
        run(start + "--offscreen --frames 5 --play pictures/meadow/1.jpg --screenshot shot.png");
    ASSERT_EQ(played.status, 0) << played.output;
    const PictureSummary shot = summarise(elsewhere + "/shot.png");
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 1280);
    EXPECT_GT(shot.colours, 1000u) << "the screenshot is (nearly) blank";
}

// The Debian package that `cpack` makes of the build: its control fields name the game and the
// libraries it needs, it unpacks into a scratch root with everything under /usr, and the game
// unpacked there plays on its own content.
TEST(DebianPackage, BuildsUnpacksAndTheUnpackedGamePlays) {
    REQUIRE_TOOL("file", "file");  // CPack's Debian generator needs it
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    testing_support::TempDir dir;
    CommandResult packed = run(std::string(JIGSAW_CPACK) + " --config " + JIGSAW_BUILD_DIR +
                               "/CPackConfig.cmake -B " + dir.path() + "out");
    ASSERT_EQ(packed.status, 0) << packed.output;
    CommandResult listed = run("ls " + dir.path() + "out/*.deb");
    ASSERT_EQ(listed.status, 0) << packed.output;
    const std::string deb = listed.output.substr(0, listed.output.find('\n'));

    CommandResult fields = run("dpkg-deb --field " + deb + " Package Depends");
    ASSERT_EQ(fields.status, 0) << fields.output;
    EXPECT_NE(fields.output.find("Package: jigsaw"), std::string::npos) << fields.output;
    for (const char* library : {"libsdl2-2.0-0", "libsdl2-image", "libsdl2-mixer", "libjsoncpp"})
        EXPECT_NE(fields.output.find(library), std::string::npos) << fields.output;

    const std::string root = dir.path() + "root";
    CommandResult unpacked = run("dpkg-deb -x " + deb + " " + root);
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    const std::string binary = root + "/usr/bin/jigsaw";
    const std::string start = "cd " + dir.path() + " && " + binary + " --data-dir data ";
    CommandResult listedPictures = run(start + "--list");
    ASSERT_EQ(listedPictures.status, 0) << listedPictures.output;
    EXPECT_NE(listedPictures.output.find("Pictures of " + root + "/usr/share/jigsaw,"),
              std::string::npos)
        << listedPictures.output;
    CommandResult played =
        run(start + "--offscreen --frames 5 --play pictures/meadow/1.jpg --screenshot shot.png");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_GT(summarise(dir.path() + "shot.png").colours, 1000u) << "the screenshot is blank";
}

}  // namespace
