/*
 * Checks how the records store loads, changes and writes "game.json", and how its results order
 * the catalogue. A test may first put a file into the temporary save folder; it then takes the
 * store, acts on it and looks at the store, the text on disk and the collected warnings. The
 * fixture has already dropped both singletons, so such a file must be in place before the first
 * getInstance(), which does the loading. A restart() followed by getInstance() shows what really
 * reached the disk.
 */
#include "data/GameData.h"

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/GameApplication.h"
#include "data/PackageDataManager.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "tests/data/DataFixture.h"

namespace {

GameRecord record(uint32_t stars, uint32_t time, GameLevel level) {
    GameRecord made;
    made.stars = stars;
    made.time = time;
    made.level = level;
    return made;
}

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then differs from any store text that was written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class GameDataTest : public DataFixture {};

// With no file the music is on, a missing result is a null pointer, and loading alone creates no
// file. The absent file is a normal start, so it gives no warning.
TEST_F(GameDataTest, FirstStartHasDefaultsAndWritesNothing) {
    GameData* store = GameData::getInstance();
    EXPECT_TRUE(store->isMusicOn());
    EXPECT_FALSE(store->IsInsanceEnable());
    EXPECT_EQ(store->getGameRecord(kGameLevelEasy, "e/1.png"), nullptr);
    EXPECT_TRUE(store->getAllRecords().empty());
    EXPECT_FALSE(data.exists("game.json"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(GameDataTest, WritesTheExactTextOfASmallStore) {
    GameData* store = GameData::getInstance();
    store->save("pictures/b.jpg", record(2, 75, kGameLevelMedium));
    store->save("pictures/a.jpg", record(3, 12, kGameLevelEasy));
    store->save("pictures/a.jpg", record(1, 4000, kGameLevelInsane));
    store->switchMusic();
    // The music switch saves too, so the file now holds all three results and the music turned
    // off. Comparing with a stored text pins the format itself, which a round trip through the
    // store could not do.
    EXPECT_EQ(gameFile(), readFile(JIGSAW_TEST_DATA_DIR "/data/fixtures/small_store.json"));

    restart();
    store = GameData::getInstance();
    EXPECT_FALSE(store->isMusicOn());
    // The medium result of b.jpg is what opens insane here; the insane result itself is not needed
    // for it.
    EXPECT_TRUE(store->IsInsanceEnable());
    // Three results make two entries, because both results of a.jpg sit under one name.
    ASSERT_EQ(store->getAllRecords().size(), 2u);
    const GameRecord* insane = store->getGameRecord(kGameLevelInsane, "pictures/a.jpg");
    ASSERT_NE(insane, nullptr);
    EXPECT_EQ(insane->stars, 1u);
    EXPECT_EQ(insane->time, 4000u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(GameDataTest, EmptyStoreWritesItemsAsNullAndReadsBackEmpty) {
    GameData::getInstance()->switchMusic();
    // No item was ever added, so the list is written as null rather than as an empty array.
    // Loading must accept that null without a warning, or every store without results would count
    // as damaged.
    EXPECT_EQ(gameFile(), "{\n\t\"items\" : null,\n\t\"music\" : false\n}\n");
    restart();
    EXPECT_TRUE(GameData::getInstance()->getAllRecords().empty());
    EXPECT_FALSE(GameData::getInstance()->isMusicOn());
    EXPECT_TRUE(warnings.empty());
}

// Only a strictly shorter time replaces a stored result, whatever the stars; anything else
// changes nothing and leaves the file untouched.
TEST_F(GameDataTest, OnlyAStrictlyFasterTimeReplacesAResult) {
    struct Case {
        uint32_t stars;
        uint32_t time;
        bool replaces;
    };
    // The stored result has 3 stars in 50. A time of 40 replaces it even with 1 star, an equal 50
    // does not, and 60 does not either.
    for (const Case& c : {Case{1, 40, true}, Case{3, 50, false}, Case{3, 60, false}}) {
        SCOPED_TRACE(c.time);
        // Each case needs an empty store. Without removing the file and restarting, the 40 kept by
        // the first case would beat the 50 that the next one saves.
        std::remove((data.path() + "game.json").c_str());
        restart();
        GameData* store = GameData::getInstance();
        store->save("e/1.png", record(3, 50, kGameLevelEasy));
        const std::string before = gameFile();
        const unsigned long inodeBefore = inodeOf("game.json");

        store->save("e/1.png", record(c.stars, c.time, kGameLevelEasy));
        const GameRecord* kept = store->getGameRecord(kGameLevelEasy, "e/1.png");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->time, c.replaces ? c.time : 50u);
        EXPECT_EQ(kept->stars, c.replaces ? c.stars : 3u);
        EXPECT_EQ(store->getAllRecords().at("e/1.png").records.size(), 1u);
        // The inode tells a skipped save from one that wrote the same text again, which comparing
        // the texts alone would miss.
        EXPECT_EQ(inodeOf("game.json") != inodeBefore, c.replaces);
        EXPECT_EQ(gameFile() != before, c.replaces);
    }
}

TEST_F(GameDataTest, AResultAtAnotherDifficultyIsAppended) {
    GameData* store = GameData::getInstance();
    store->save("e/1.png", record(2, 90, kGameLevelInsane));
    store->save("e/1.png", record(3, 20, kGameLevelEasy));
    // Results keep the order in which they were saved, not the order of difficulty: insane was
    // saved first and stays at index 0.
    const std::vector<GameRecord>& records = store->getAllRecords().at("e/1.png").records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, kGameLevelInsane);
    EXPECT_EQ(records[1].level, kGameLevelEasy);
    EXPECT_EQ(records[1].time, 20u);
    EXPECT_EQ(store->getGameRecord(kGameLevelMedium, "e/1.png"), nullptr);
}

TEST_F(GameDataTest, NewResultsResortTheCatalogueButAReplacedOneDoesNot) {
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    // This is a reference into the catalogue, so each later sort shows through it without fetching
    // the package again.
    const Package& easy = catalogue->getPackage(kGameLevelEasy, 0);
    // The fixture lists e/2.png first; with neither image played, loading puts them in name order.
    ASSERT_EQ(easy.images, (std::vector<std::string>{"e/1.png", "e/2.png"}));

    GameData* store = GameData::getInstance();
    store->save("e/1.png", record(3, 50, kGameLevelEasy));  // played moves behind unplayed
    EXPECT_EQ(easy.images, (std::vector<std::string>{"e/2.png", "e/1.png"}));
    store->save("e/2.png", record(2, 50, kGameLevelEasy));  // fewer stars come first
    EXPECT_EQ(easy.images, (std::vector<std::string>{"e/2.png", "e/1.png"}));
    store->save("e/2.png", record(3, 40, kGameLevelEasy));  // replaced: no re-sort yet
    // The stars are now 3 for e/2.png and 1 for e/1.png, so a sort would swap the two. The old
    // order still stands because both saves replaced a result instead of adding one.
    store->save("e/1.png", record(1, 10, kGameLevelEasy));
    EXPECT_EQ(easy.images, (std::vector<std::string>{"e/2.png", "e/1.png"}));
    // An explicit sort picks up the replaced results: 1 star comes before 3.
    catalogue->sortImage();
    EXPECT_EQ(easy.images, (std::vector<std::string>{"e/1.png", "e/2.png"}));
}

// A file without "music" differs from no file at all, where the music is on. The missing key is
// not reported as damage, and the items still load.
TEST_F(GameDataTest, MissingMusicReadsAsOff) {
    data.write("game.json", R"({"items": [{"name": "e/1.png",
        "records": [{"level": 0, "stars": 2, "time": 30}]}]})");
    GameData* store = GameData::getInstance();
    EXPECT_FALSE(store->isMusicOn());
    ASSERT_NE(store->getGameRecord(kGameLevelEasy, "e/1.png"), nullptr);
    EXPECT_TRUE(warnings.empty());
}

// The difficulty of the result counts, not the package the image belongs to: an easy result on
// m/1.png leaves insane closed. After the restart the answer has to come from the stored records.
TEST_F(GameDataTest, AMediumResultOpensInsaneNowAndAfterARestart) {
    GameData* store = GameData::getInstance();
    store->save("m/1.png", record(1, 300, kGameLevelEasy));
    EXPECT_FALSE(store->IsInsanceEnable());
    store->save("m/1.png", record(1, 300, kGameLevelMedium));
    EXPECT_TRUE(store->IsInsanceEnable());
    restart();
    EXPECT_TRUE(GameData::getInstance()->IsInsanceEnable());
}

TEST_F(GameDataTest, SwitchMusicTwiceRestoresTheSwitchAndWritesTwice) {
    GameData* store = GameData::getInstance();
    store->switchMusic();
    const unsigned long first = inodeOf("game.json");
    EXPECT_FALSE(store->isMusicOn());
    store->switchMusic();
    EXPECT_TRUE(store->isMusicOn());
    // The switch is back where it began, so only a new inode shows that the second call wrote the
    // file again.
    EXPECT_NE(inodeOf("game.json"), first);
    restart();
    EXPECT_TRUE(GameData::getInstance()->isMusicOn());
}

// The first of two items with one name wins; the next write drops the second, so the file is
// first kept aside.
TEST_F(GameDataTest, DuplicateNamesKeepTheFirstAndTheFileIsKeptAside) {
    const std::string original = R"({"music": true, "items": [
        {"name": "e/1.png", "records": [{"level": 0, "stars": 3, "time": 10}]},
        {"name": "e/1.png", "records": [{"level": 1, "stars": 1, "time": 99}]}]})";
    data.write("game.json", original);
    GameData* store = GameData::getInstance();
    const GameRecord* kept = store->getGameRecord(kGameLevelEasy, "e/1.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->time, 10u);
    EXPECT_EQ(store->getGameRecord(kGameLevelMedium, "e/1.png"), nullptr);
    // Insane follows only kept records, so it does not close again after the next restart.
    EXPECT_FALSE(store->IsInsanceEnable());
    EXPECT_EQ(warnings.size(), 1u);

    // Loading leaves the damaged file in place; it is this save that moves the original text aside
    // before writing the single kept item.
    store->save();
    EXPECT_EQ(data.read("game.json.bad"), original);
    restart();
    EXPECT_EQ(GameData::getInstance()->getAllRecords().at("e/1.png").records.size(), 1u);
}

// Damaged files: loading keeps what it can read, logs one line, and the original text survives
// the next save as "game.json.bad".
TEST_F(GameDataTest, DamagedFilesLoadWhatTheyCanAndAreKeptAside) {
    // The last three fields are what must remain after loading the text. The music falls back to
    // on when its value cannot be read.
    struct Case {
        const char* name;
        const char* text;
        bool musicOn;
        size_t items;
        size_t records;  // of "a.png", when present
    };
    // Deeper than the reader's nesting limit, where it throws rather than failing.
    const std::string deep(5000, '[');
    // Each text tests one kind of damage. In "negative and huge" only the fifth record has every
    // number in range, its time 4294967295 being the largest a uint32_t holds, so one of five
    // stays. In "stars out of range" 4000000000 fits the type but not the 1 to 3 range, and the
    // record is kept with its stars brought into it. In "bad names" the byte \xe9 needs an
    // ordinary literal between the raw ones, since raw strings do not process escapes; alone
    // before ".png" it is not valid UTF-8.
    const Case cases[] = {
        {"not json", R"({"music": true, "items": [{"name": "a.png", "reco)", true, 0, 0},
        {"empty file", "", true, 0, 0},
        {"top level array", R"([{"name": "a.png"}])", true, 0, 0},
        {"deep nesting", deep.c_str(), true, 0, 0},
        {"items object", R"({"music": false, "items": {"name": "a.png"}})", false, 0, 0},
        {"music string", R"({"music": "yes", "items": null})", true, 0, 0},
        {"stars string", R"({"music": false, "items": [{"name": "a.png", "records": [
            {"level": 0, "stars": "3", "time": 5}, {"level": 1, "stars": 2, "time": 6}]}]})",
         false, 1, 1},
        {"negative and huge", R"({"music": true, "items": [{"name": "a.png", "records": [
            {"level": 0, "stars": -1, "time": 5}, {"level": 1, "stars": 2, "time": 1e20},
            {"level": 99999999999, "stars": 2, "time": 6}, {"level": 2, "stars": 2, "time": -6},
            {"level": 2, "stars": 2, "time": 4294967295}]}]})",
         true, 1, 1},
        {"stars out of range", R"({"music": true, "items": [{"name": "a.png", "records": [
            {"level": 0, "stars": 4000000000, "time": 5}]}]})",
         true, 1, 1},
        {"bad names",
         R"({"music": true, "items": [{"records": []}, {"name": 7},
            {"name": "/etc/passwd"}, {"name": "../x.png"}, {"name": ""}, 3, {"name": ")"
         "\xe9"
         R"(.png"},
            {"name": "a.png", "records": [null, 1, {"level": 0, "stars": 1, "time": 1}]}]})",
         true, 1, 1},
        {"records object", R"({"music": true, "items": [{"name": "a.png", "records": {}}]})", true,
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by the previous case would push this one to another name, and the check
        // after the save would read the wrong text.
        std::remove((data.path() + "game.json.bad").c_str());
        data.write("game.json", c.text);
        warnings.clear();
        restart();
        GameData* store = GameData::getInstance();
        // One warning is expected however many problems the text has, as with the seven unusable
        // items in "bad names".
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(store->isMusicOn(), c.musicOn);
        EXPECT_EQ(store->getAllRecords().size(), c.items);
        auto found = store->getAllRecords().find("a.png");
        if (c.items > 0 && found != store->getAllRecords().end()) {
            EXPECT_EQ(found->second.records.size(), c.records);
            // Checks the range on what was kept, so a record with odd stars may be dropped or
            // corrected but must not come through unchanged.
            for (const GameRecord& kept : found->second.records) {
                EXPECT_GE(kept.stars, 1u);
                EXPECT_LE(kept.stars, 3u);
            }
        }

        store->save();
        EXPECT_EQ(data.read("game.json.bad"), c.text);
        Json::Value reread;
        // Parsed with the JSON library directly, so the result does not depend on the store's own
        // tolerance for damage.
        EXPECT_TRUE(Json::Reader().parse(gameFile(), reread));
        // The rewritten file is clean: a restart reads it without a warning.
        warnings.clear();
        restart();
        GameData::getInstance();
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(GameDataTest, AnEarlierKeptCopyIsNeverOverwritten) {
    data.write("game.json.bad", "first damaged file");
    data.write("game.json.bad.1", "second damaged file");
    data.write("game.json", "{ broken");
    // Loading meets the broken text and the save moves it aside. Since ".bad" and ".bad.1" are
    // taken, it goes to the next free number, 2.
    GameData::getInstance()->switchMusic();
    EXPECT_EQ(data.read("game.json.bad"), "first damaged file");
    EXPECT_EQ(data.read("game.json.bad.1"), "second damaged file");
    EXPECT_EQ(data.read("game.json.bad.2"), "{ broken");
    // Kept once: later saves replace the now clean file without another copy.
    GameData::getInstance()->switchMusic();
    EXPECT_FALSE(data.exists("game.json.bad.3"));
}

// Something that exists under the name but cannot be read as a file (here a folder, which also
// works when the tests run as root) is moved aside rather than replaced.
TEST_F(GameDataTest, AnUnreadableFileIsKeptAsideNotReplaced) {
    data.write("game.json/records", "precious");
    GameData* store = GameData::getInstance();
    EXPECT_TRUE(store->isMusicOn());
    EXPECT_EQ(warnings.size(), 1u);
    // The save moves the folder with its contents, which frees the name for a regular file. That
    // file holds the defaults with the music switched off.
    store->switchMusic();
    EXPECT_EQ(data.read("game.json.bad/records"), "precious");
    EXPECT_EQ(gameFile(), "{\n\t\"items\" : null,\n\t\"music\" : false\n}\n");
}

TEST_F(GameDataTest, ACleanFileIsNotKeptAside) {
    data.write("game.json", R"({"music": true, "items": [{"name": "a.png",
        "records": [{"level": 0, "stars": 3, "time": 5}]}]})");
    // The save does rewrite the file, but everything in it was understood, so nothing would be
    // lost and no copy is made.
    GameData::getInstance()->switchMusic();
    EXPECT_FALSE(data.exists("game.json.bad"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(GameDataTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
    data.write("game.json.tmp-a1B2c3", "{\"music\": fa");
    data.write("game.json.bad", "kept");
    data.write("other.tmp-x", "not ours");
    // Creating the store is enough to clear the leftovers. Only names starting with
    // "game.json.tmp-" go; the kept copy and the other program's temporary file must stay.
    GameData::getInstance();
    EXPECT_FALSE(data.exists("game.json.tmp-a1B2c3"));
    EXPECT_TRUE(data.exists("game.json.bad"));
    EXPECT_TRUE(data.exists("other.tmp-x"));
}

// The catalogue sorts with the store on its first load, and a store saving before the catalogue
// exists creates it; either order of first use works.
TEST_F(GameDataTest, EitherSingletonCanBeUsedFirst) {
    data.write("game.json", R"({"music": true, "items": [{"name": "e/1.png",
        "records": [{"level": 0, "stars": 3, "time": 5}]}]})");
    // The catalogue is used first here. Played e/1.png can only fall behind e/2.png if the stored
    // results are already loaded when the catalogue sorts.
    EXPECT_EQ(PackageDataManager::getInstance()->getPackage(kGameLevelEasy, 0).images.front(),
              "e/2.png");
    restart();
    // Now the store comes first. Both images have results, and e/2.png leads because its 1 star is
    // fewer than the 3 of e/1.png.
    GameData::getInstance()->save("e/2.png", record(1, 5, kGameLevelEasy));
    EXPECT_EQ(PackageDataManager::getInstance()->getPackage(kGameLevelEasy, 0).images.front(),
              "e/2.png");
}

// A save folder given relative to the working folder (a relative --data-dir, or the fallback
// when neither HOME nor XDG_DATA_HOME is set) holds records that read back after a restart.
TEST_F(GameDataTest, RecordsReadBackFromARelativeOrFallbackFolder) {
    struct Case {
        const char* name;
        const char* folder;  // given to Files; empty for the default
        const char* home;    // HOME during the case; null to unset it
        const char* stored;  // where the records file lands, under the working folder
    };
    // Each case stores under a different path, so no case can pass by reading the records of an
    // earlier one.
    const Case cases[] = {
        {"relative folder", "rel", "/nonexistent-home", "rel/game.json"},
        {"HOME unset", "", nullptr, "jigsaw-data/game.json"},
        {"relative HOME", "", "home", "home/.local/share/jigsaw/game.json"},
    };
    char working[4096];
    ASSERT_NE(getcwd(working, sizeof working), nullptr);
    const char* oldHome = std::getenv("HOME");
    // Copied because changing the environment may invalidate the pointer getenv returned. Later
    // the pointer itself serves only to tell a variable that was unset from one that was empty.
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    // Relative paths now land inside the temporary folder, where data.exists() can find them and
    // nothing is left in the real working folder.
    ASSERT_EQ(chdir(data.path().c_str()), 0);
    // Cleared so that HOME alone decides the default folder in the last two cases.
    unsetenv("XDG_DATA_HOME");
    // The default folders carry the name the game gives the engine.
    engine::Files::getInstance()->setAppName(kAppName);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.home) {
            setenv("HOME", test.home, 1);
        } else {
            unsetenv("HOME");
        }
        // Set before the restart, so the next store loads from this case's folder; an empty name
        // selects the default one.
        engine::Files::getInstance()->setSaveFolder(test.folder);
        restart();
        GameData::getInstance()->save("e/1.png", record(2, 40, kGameLevelEasy));
        // Without this the result would come from memory and say nothing about the path it was
        // written to.
        restart();
        const GameRecord* kept = GameData::getInstance()->getGameRecord(kGameLevelEasy, "e/1.png");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->time, 40u);
        // GoogleTest evaluates the streamed part only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_TRUE(data.exists(test.stored));
        EXPECT_FALSE(data.exists(std::string(test.stored) + ".bad"));
    }
    // The working folder and the environment belong to the whole process, so they are put back for
    // the tests that follow.
    ASSERT_EQ(chdir(working), 0);
    if (oldHome) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    // Returns to the test's own folder; TearDown later restores the one from before the test.
    engine::Files::getInstance()->setSaveFolder(data.path());
}

// A file with several problems gives one warning with the first and their count; each of the
// others follows at debug level.
TEST_F(GameDataTest, EveryProblemOfADamagedFileIsListed) {
    std::vector<std::string> debugLines;
    // Added beside the fixture's hook, which goes on collecting the warnings checked below.
    const int hook = engine::addLogHook(
        [&](engine::LogLevel level, const std::string& tag, const std::string& text) {
            if (level == engine::LogLevel::Debug && tag == "data")
                debugLines.push_back(text);
        });
    // Four problems in file order: the music, the item 7, the records of a.png and the 9 stars of
    // b.png. The first goes into the warning with "3 more", and the other three become debug
    // lines.
    data.write("game.json", R"({"music": 3, "items": [7, {"name": "a.png", "records": 5},
        {"name": "b.png", "records": [{"level": 0, "stars": 9, "time": 5}]}]})");
    GameData::getInstance();
    // The hook refers to a local list, so it must be removed before the test returns; doing it
    // ahead of the ASSERT checks covers their early exits.
    engine::removeLogHook(hook);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"music\" is not a boolean (and 3 more problems"),
              std::string::npos)
        << warnings[0];
    ASSERT_EQ(debugLines.size(), 3u);
    EXPECT_NE(debugLines[0].find("an item is not an object"), std::string::npos);
    EXPECT_NE(debugLines[1].find("\"records\" of a.png is not an array"), std::string::npos);
    EXPECT_NE(debugLines[2].find("stars outside 1 to 3"), std::string::npos);
}
