#include "data/PackageDataManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/io/Files.h"
#include "tests/data/DataFixture.h"

namespace {

using Names = std::vector<std::string>;

// A package.json with one package per difficulty, each holding `images`.
std::string catalogue(const Names& images, int difficulties = 3) {
    std::string list;
    for (const std::string& image : images) list += (list.empty() ? "\"" : ", \"") + image + "\"";
    std::string levels;
    for (int i = 0; i < difficulties; ++i) {
        levels += (i ? ", " : "") + std::string("[{\"name\": \"P\", \"preview\": \"p.png\", ") +
                  "\"images\": [" + list + "]}]";
    }
    return "{\"levels\": [" + levels + "]}";
}

std::string recordsFile(const std::string& items) {
    return "{\"music\": true, \"items\": [" + items + "]}";
}

std::string item(const std::string& name, int level, int stars) {
    return "{\"name\": \"" + name + "\", \"records\": [{\"level\": " + std::to_string(level) +
           ", \"stars\": " + std::to_string(stars) + ", \"time\": 10}]}";
}

}  // namespace

class PackageDataManagerTest : public DataFixture {};

// The catalogue shipped with the game: three difficulties of at least five packages (two pages
// of the package list each), four to eight pictures per package that all exist, a music track
// for every package, eight star rows and three sounds; with no records every package is in
// plain name order.
TEST_F(PackageDataManagerTest, LoadsTheShippedCatalogue) {
    engine::Files* files = engine::Files::getInstance();
    files->setContentRoot(JIGSAW_CONTENT_DIR);
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(catalogue->getPackage(0, 0).name, "Meadow");
    EXPECT_EQ(catalogue->getPackage(0, 0).preview, "pictures/meadow/1.jpg");
    EXPECT_EQ(catalogue->getPackage(2, 0).name, "Nebula");
    for (int level = 0; level < 3; ++level) {
        EXPECT_GE(catalogue->getPackageCount(level), 5) << level;
        EXPECT_GE(catalogue->getPageCount(level), 2) << level;
        for (int index = 0; index < catalogue->getPackageCount(level); ++index) {
            const Package& package = catalogue->getPackage(level, index);
            SCOPED_TRACE(package.name);
            EXPECT_FALSE(package.ownPictures);
            EXPECT_TRUE(files->fileExists("music/" + package.name + ".mp3"));
            EXPECT_TRUE(files->fileExists(package.preview));
            EXPECT_GE(package.images.size(), 4u);
            EXPECT_LE(package.images.size(), 8u);
            EXPECT_TRUE(std::is_sorted(package.images.begin(), package.images.end()));
            for (const std::string& image : package.images) {
                EXPECT_TRUE(files->fileExists(image)) << image;
            }
        }
    }
    EXPECT_EQ(catalogue->getStarTime(2), (std::vector<int>{15, 30}));
    EXPECT_EQ(catalogue->getStarTime(9), (std::vector<int>{600, 1200}));
    EXPECT_EQ(catalogue->getMusic(1), "music/star1.wav");
    EXPECT_EQ(catalogue->getMusic(3), "music/star3.wav");
}

TEST_F(PackageDataManagerTest, PagesHoldFourPackages) {
    for (auto [packages, pages] : {std::pair{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}}) {
        std::string list;
        for (int i = 0; i < packages; ++i) {
            list += std::string(i ? ", " : "") + R"({"name": "P", "images": ["a.png"]})";
        }
        content.write("package.json", "{\"levels\": [[" + list + "], [], []]}");
        restart();
        EXPECT_EQ(PackageDataManager::getInstance()->getPackageCount(0), packages);
        EXPECT_EQ(PackageDataManager::getInstance()->getPageCount(0), pages) << packages;
    }
}

// Unplayed pictures first by byte order, then played ones by stars; only records of the
// package's own difficulty count.
TEST_F(PackageDataManagerTest, SortsUnplayedByNameThenPlayedByStars) {
    content.write("package.json", catalogue({"x", "w", "z", "y"}));
    data.write("game.json", recordsFile(item("y", 1, 3) + ", " + item("z", 1, 1) + ", " +
                                        item("w", 0, 1) + ", " + item("x", 2, 2)));
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    EXPECT_EQ(catalogue->getPackage(1, 0).images, (Names{"w", "x", "z", "y"}));
    EXPECT_EQ(catalogue->getPackage(0, 0).images, (Names{"x", "y", "z", "w"}));
    EXPECT_EQ(catalogue->getPackage(2, 0).images, (Names{"w", "y", "z", "x"}));
}

TEST_F(PackageDataManagerTest, ComparesNamesAsBytes) {
    content.write("package.json",
                  catalogue({"b.png", "a.png", "B.png", "ab.png", "a", "\xc3\xa9"}));
    EXPECT_EQ(PackageDataManager::getInstance()->getPackage(0, 0).images,
              (Names{"B.png", "a", "a.png", "ab.png", "b.png", "\xc3\xa9"}));
}

// Damaged catalogues load what they can with one log line and always give three difficulty
// lists; packages without pictures are left out.
TEST_F(PackageDataManagerTest, DamagedPackageFilesKeepWhatTheyCan) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"missing", nullptr, {0, 0, 0}},
        {"not json", R"({"levels": [[{"name": )", {0, 0, 0}},
        {"top level array", R"([[{"name": "P", "images": ["a.png"]}]])", {0, 0, 0}},
        {"levels object", R"({"levels": {"name": "P"}})", {0, 0, 0}},
        {"one difficulty", R"({"levels": [[{"name": "P", "images": ["a.png"]}]]})", {1, 0, 0}},
        {"difficulty not a list",
         R"({"levels": [7, [{"name": "P", "images": ["a.png"]}], []]})",
         {0, 1, 0}},
        {"bad packages",
         R"({"levels": [[{"name": "no images"}, {"images": ["a.png"]}, 3,
            {"name": "N", "images": "a.png"}, {"name": "M", "images": [1, "", "/etc/x", ")"
         "\xe9"
         R"(.png", "b.png"]},
            {"name": 5, "preview": 6, "images": [null, "../c.png"]}], [], []]})",
         {2, 0, 0}},
        {"four difficulties",
         R"({"levels": [[], [], [], [{"name": "P", "preview": "a.png", "images": ["a.png"]}]]})",
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((content.path() + "package.json").c_str());
        if (c.text)
            content.write("package.json", c.text);
        warnings.clear();
        restart();
        PackageDataManager* catalogue = PackageDataManager::getInstance();
        EXPECT_EQ(warnings.size(), std::string(c.name) == "four difficulties" ? 0u : 1u);
        for (size_t level = 0; level < c.counts.size(); ++level) {
            EXPECT_EQ(catalogue->getPackageCount(static_cast<int>(level)), c.counts[level]);
        }
        EXPECT_EQ(catalogue->getPackageCount(-1), 0);
        EXPECT_TRUE(catalogue->getPackage(0, 99).images.empty());
        EXPECT_TRUE(catalogue->getPackage(7, 0).images.empty());
    }
    // What the "bad packages" case keeps: a package without a name keeps its pictures, a missing
    // preview becomes the first picture, bad picture names are dropped.
    content.write("package.json", cases[6].text);
    restart();
    const Package& unnamed = PackageDataManager::getInstance()->getPackage(0, 0);
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.preview, "a.png");
    EXPECT_EQ(PackageDataManager::getInstance()->getPackage(0, 1).images, (Names{"b.png"}));
}

// Whatever "score.json" holds, the board finds two positive limits for every grid size from 2
// to 9 and the game-over panel a sound for one to three stars.
TEST_F(PackageDataManagerTest, DamagedScoreFilesStillGiveEightRowsAndThreeSounds) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::vector<int> row2;
        std::vector<int> row9;
        const char* sound2;
    };
    const Case cases[] = {
        {"missing", nullptr, {15, 30}, {600, 1200}, "music/star2.wav"},
        {"not json", "{\"star\": [[1, 2]", {15, 30}, {600, 1200}, "music/star2.wav"},
        {"short rows",
         R"({"star": [[5], [], 3, [7, "8"], [9, 10, 11]], "music": ["a", "b"]})",
         {15, 30},
         {600, 1200},
         "b"},
        {"star string",
         R"({"star": "fast", "music": "loud"})",
         {15, 30},
         {600, 1200},
         "music/star2.wav"},
        {"negative and huge",
         R"({"star": [[-5, 10], [0, 1], [1e12, 5], [4294967296, 1],
            [2147483647, 2147483647]], "music": [7, "", "c", "d"]})",
         {15, 30},
         {600, 1200},
         "music/star2.wav"},
        {"empty music",
         R"({"star": [[1, 2], [3, 4], [5, 6], [7, 8], [9, 10], [11, 12],
            [13, 14], [15, 16, 17]], "music": []})",
         {1, 2},
         {15, 16, 17},
         "music/star2.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((content.path() + "score.json").c_str());
        if (c.text)
            content.write("score.json", c.text);
        warnings.clear();
        restart();
        PackageDataManager* catalogue = PackageDataManager::getInstance();
        EXPECT_EQ(warnings.size(), 1u);
        for (int n = 2; n <= 9; ++n) {
            const std::vector<int>& row = catalogue->getStarTime(n);
            ASSERT_GE(row.size(), 2u) << n;
            EXPECT_GT(row[0], 0) << n;
            EXPECT_GT(row[1], 0) << n;
        }
        EXPECT_EQ(catalogue->getStarTime(2), c.row2);
        EXPECT_EQ(catalogue->getStarTime(9), c.row9);
        EXPECT_EQ(catalogue->getMusic(2), c.sound2);
        for (int stars = 1; stars <= 3; ++stars) EXPECT_FALSE(catalogue->getMusic(stars).empty());
        // Outside the table: the nearest row and sound rather than a read past the end.
        EXPECT_EQ(catalogue->getStarTime(1), catalogue->getStarTime(2));
        EXPECT_EQ(catalogue->getStarTime(40), catalogue->getStarTime(9));
        EXPECT_EQ(catalogue->getMusic(0), catalogue->getMusic(1));
    }
}

// The player's packages come from "player/package.json" in the save folder and follow the
// shipped packages of their difficulty. They may only name files of the player's folder, and
// pictures that are gone are left out; their names key records like any other picture.
TEST_F(PackageDataManagerTest, PlayerPackagesFollowTheShippedOnesAndKeepRecords) {
    for (const char* name : {"player/trip/01.jpg", "player/trip/02.jpg", "player/cats/01.jpg"}) {
        data.write(name, "a picture");
    }
    content.write("e/secret.png", "shipped");
    data.write("player/package.json", R"({"levels": [
        [{"name": "Trip", "preview": "player/trip/preview.jpg",
          "images": ["player/trip/02.jpg", "player/trip/01.jpg", "player/trip/03.jpg"]}],
        [],
        [{"name": "Cats", "preview": "player/cats/01.jpg",
          "images": ["player/cats/01.jpg", "e/secret.png", "player/../e/secret.png", "/etc/passwd"]},
         {"name": "Gone", "preview": "player/gone/01.jpg", "images": ["player/gone/01.jpg"]}],
        [{"name": "Beyond", "images": ["player/trip/01.jpg"]}]]})");
    restart();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    ASSERT_EQ(catalogue->getPackageCount(0), 2);
    EXPECT_EQ(catalogue->getPackage(0, 0).name, "Easy");
    EXPECT_FALSE(catalogue->getPackage(0, 0).ownPictures);
    const Package& trip = catalogue->getPackage(0, 1);
    EXPECT_EQ(trip.name, "Trip");
    EXPECT_TRUE(trip.ownPictures);
    EXPECT_EQ(trip.images, (Names{"player/trip/01.jpg", "player/trip/02.jpg"}));
    EXPECT_EQ(catalogue->getPackageCount(1), 1);
    ASSERT_EQ(catalogue->getPackageCount(2), 2)
        << "a package whose pictures are all gone is left out";
    EXPECT_EQ(catalogue->getPackage(2, 1).images, (Names{"player/cats/01.jpg"}));
    // One line for the damaged entries of the player's file, none for the shipped one.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("player/package.json"), std::string::npos) << warnings[0];
    // The pictures load through the normal content lookup, from the save folder.
    EXPECT_EQ(engine::Files::getInstance()->readText("player/trip/01.jpg"),
              std::optional<std::string>("a picture"));

    // A result is stored under the picture's name, survives a restart and sorts the package.
    GameData::getInstance()->save("player/trip/01.jpg", GameRecord{2, 40, kGameLevelEasy});
    EXPECT_NE(gameFile().find("\"player/trip/01.jpg\""), std::string::npos) << gameFile();
    restart();
    const GameRecord* stored =
        GameData::getInstance()->getGameRecord(kGameLevelEasy, "player/trip/01.jpg");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->time, 40u);
    EXPECT_EQ(PackageDataManager::getInstance()->getPackage(0, 1).images,
              (Names{"player/trip/02.jpg", "player/trip/01.jpg"}));
}

TEST_F(PackageDataManagerTest, ADamagedPlayerCatalogueCostsOnlyThePlayersPackages) {
    data.write("player/package.json", "{\"levels\": [[{\"name\": ");
    restart();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    EXPECT_EQ(catalogue->getPackageCount(0), 1);
    EXPECT_EQ(catalogue->getPackageCount(1), 1);
    EXPECT_EQ(catalogue->getPackageCount(2), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("player/package.json: not valid JSON"), std::string::npos)
        << warnings[0];
}
