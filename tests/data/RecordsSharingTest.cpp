// Two games on one records folder: each save merges what the file holds by then, so neither
// drops the other's results (even where the folder lock does not hold), and the lock itself.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/RecordsLock.h"
#include "tests/data/DataFixture.h"

namespace {

// A game in a child process with a store of its own, loaded when the child starts and then
// changed only on the parent's word, so that the parent decides how saves of two games interleave.
class WriterProcess {
public:
    WriterProcess() {
        int toChild[2], toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            serve(toChild[0], toParent[1]);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        commands = ::fdopen(toChild[1], "w");
        answers = ::fdopen(toParent[0], "r");
        ready = answer() == "loaded";
    }
    ~WriterProcess() {
        if (commands)
            std::fclose(commands);  // the child ends when its command pipe closes
        if (answers)
            std::fclose(answers);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }

    bool isReady() const { return ready; }
    // "save NAME LEVEL TIME STARS" or "music"; true once the child has done it.
    bool order(const std::string& command) {
        std::fprintf(commands, "%s\n", command.c_str());
        std::fflush(commands);
        return answer() == "done";
    }

private:
    [[noreturn]] static void serve(int in, int out) {
        FILE* input = ::fdopen(in, "r");
        FILE* output = ::fdopen(out, "w");
        GameData::resetInstance();
        GameData* store = GameData::getInstance();
        std::fprintf(output, "loaded\n");
        std::fflush(output);
        char line[256];
        while (std::fgets(line, sizeof line, input)) {
            char name[128];
            int level = 0;
            unsigned time = 0, stars = 0;
            if (std::sscanf(line, "save %127s %d %u %u", name, &level, &time, &stars) == 4) {
                GameRecord record;
                record.level = level;
                record.time = time;
                record.stars = stars;
                store->save(name, record);
            } else if (std::string(line) == "music\n") {
                store->switchMusic();
            }
            std::fprintf(output, "done\n");
            std::fflush(output);
        }
        ::_exit(0);
    }

    std::string answer() {
        char line[64] = {};
        if (!answers || !std::fgets(line, sizeof line, answers))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    pid_t pid = -1;
    FILE* commands = nullptr;
    FILE* answers = nullptr;
    bool ready = false;
};

}  // namespace

class RecordsSharingTest : public DataFixture {};

// Both games load the folder before either saves, so each holds a copy without the other's
// results, as two windows opened one after the other do.
TEST_F(RecordsSharingTest, TwoGamesSavingToOneFolderKeepEveryBestResult) {
    struct Step {
        int writer;  // 0 or 1
        const char* command;
    };
    struct Expected {
        const char* name;
        GameLevel level;
        uint32_t time;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Expected> kept;
        bool musicOn;
    };
    const Case cases[] = {
        {"first then second",
         {{0, "save e/1.png 0 50 2"}, {1, "save e/2.png 0 40 3"}},
         {{"e/1.png", kGameLevelEasy, 50}, {"e/2.png", kGameLevelEasy, 40}},
         true},
        {"second then first",
         {{1, "save e/2.png 0 40 3"}, {0, "save e/1.png 0 50 2"}},
         {{"e/1.png", kGameLevelEasy, 50}, {"e/2.png", kGameLevelEasy, 40}},
         true},
        {"interleaved on one picture",
         {{0, "save e/1.png 0 50 2"},
          {1, "save e/1.png 0 40 3"},
          {0, "save e/1.png 1 30 1"},
          {1, "save m/1.png 1 20 3"}},
         {{"e/1.png", kGameLevelEasy, 40},
          {"e/1.png", kGameLevelMedium, 30},
          {"m/1.png", kGameLevelMedium, 20}},
         true},
        // The later game's slower time is its own best, but the file's faster one stays.
        {"a slower result saved later",
         {{0, "save e/1.png 0 30 3"}, {1, "save e/1.png 0 90 1"}},
         {{"e/1.png", kGameLevelEasy, 30}},
         true},
        // The switch is the saver's: the second game never switched it off.
        {"music switched by the first",
         {{0, "music"}, {1, "save e/1.png 0 30 3"}},
         {{"e/1.png", kGameLevelEasy, 30}},
         true},
        {"music switched by the last",
         {{0, "save e/1.png 0 30 3"}, {1, "music"}},
         {{"e/1.png", kGameLevelEasy, 30}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((data.path() + "game.json").c_str());
        WriterProcess writers[2];
        ASSERT_TRUE(writers[0].isReady() && writers[1].isReady());
        for (const Step& step : c.steps) ASSERT_TRUE(writers[step.writer].order(step.command));

        restart();
        GameData* store = GameData::getInstance();
        size_t records = 0;
        for (const auto& [name, item] : store->getAllRecords()) records += item.records.size();
        EXPECT_EQ(records, c.kept.size());
        for (const Expected& expected : c.kept) {
            const GameRecord* kept = store->getGameRecord(expected.level, expected.name);
            ASSERT_NE(kept, nullptr) << expected.name << " at " << expected.level;
            EXPECT_EQ(kept->time, expected.time) << expected.name << " at " << expected.level;
        }
        EXPECT_EQ(store->isMusicOn(), c.musicOn);
        EXPECT_TRUE(warnings.empty());
    }
}

// A game that holds the folder keeps a second game out, and an import waits for another import
// but not for a game; the lock goes with its holder.
TEST_F(RecordsSharingTest, TheLockKeepsOneHolderPerFolderAndSaysWhoHasIt) {
    std::string why;
    RecordsLock game = RecordsLock::take(data.path(), RecordsLock::Holder::Game, why);
    ASSERT_TRUE(game.held()) << why;

    // flock locks belong to the open file, so a second take in this process meets the first.
    RecordsLock second = RecordsLock::take(data.path(), RecordsLock::Holder::Game, why);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_EQ(why, "another Jigsaw is open on " + data.path());
    RecordsLock import = RecordsLock::take(data.path(), RecordsLock::Holder::Import, why, 30);
    EXPECT_FALSE(import.held()) << "an import must not wait for a game";
    EXPECT_EQ(why, "another Jigsaw is open on " + data.path());

    game.release();
    import = RecordsLock::take(data.path(), RecordsLock::Holder::Import, why);
    ASSERT_TRUE(import.held()) << why;
    RecordsLock late = RecordsLock::take(data.path(), RecordsLock::Holder::Game, why);
    EXPECT_FALSE(late.held());
    EXPECT_EQ(why, "an import of pictures is adding to " + data.path());
    // A second import waits for the first, here for as long as it is given.
    RecordsLock waiting = RecordsLock::take(data.path(), RecordsLock::Holder::Import, why, 0.2);
    EXPECT_FALSE(waiting.held());
    import.release();
    waiting = RecordsLock::take(data.path(), RecordsLock::Holder::Import, why, 0.2);
    EXPECT_TRUE(waiting.held()) << why;
}

// A game that does not hold the folder keeps nothing, says why for the panel, and writes nothing.
TEST_F(RecordsSharingTest, WithSavingOffAResultIsNotWrittenAndTheReasonIsKept) {
    GameRecord record;
    record.stars = 3;
    record.time = 12;
    GameData::turnSavingOff("another Jigsaw has the records open");
    GameData::getInstance()->save("e/1.png", record);
    EXPECT_EQ(GameData::getInstance()->getUnsavedReason(), "another Jigsaw has the records open");
    EXPECT_FALSE(data.exists("game.json"));

    GameData::turnSavingOff("");
    GameData::getInstance()->switchMusic();
    EXPECT_TRUE(GameData::getInstance()->getUnsavedReason().empty());
    restart();
    ASSERT_NE(GameData::getInstance()->getGameRecord(kGameLevelEasy, "e/1.png"), nullptr);
}
