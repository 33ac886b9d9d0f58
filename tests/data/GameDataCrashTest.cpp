#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "data/GameData.h"
#include "tests/data/DataFixture.h"

namespace {

bool hasTemporaryFile(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("game.json.tmp-", 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

class GameDataCrashTest : public DataFixture {};

// A process killed at any moment of a save leaves "game.json" as it was before or after that
// save, never cut short: a child rewrites a large store over and over and is killed at random
// moments (half of them while a temporary file shows a write under way); after each kill the file
// must be exactly one of the two texts it alternates between.
TEST_F(GameDataCrashTest, AKillDuringASaveLeavesTheOldOrTheNewFile) {
    std::string items;
    for (int i = 0; i < 4000; ++i) {
        char entry[160];
        std::snprintf(entry, sizeof entry,
                      "%s{\"name\": \"pictures/p%04d.jpg\", \"records\": [{\"level\": %d, "
                      "\"stars\": %d, \"time\": %d}]}",
                      i ? ", " : "", i, i % 3, 1 + i % 3, 10 + i);
        items += entry;
    }
    data.write("game.json", "{\"music\": true, \"items\": [" + items + "]}");
    GameData::getInstance()->save();
    const std::string musicOn = gameFile();
    GameData::getInstance()->switchMusic();
    const std::string musicOff = gameFile();
    ASSERT_NE(musicOn, musicOff);
    ASSERT_GT(musicOn.size(), 300000u);

    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    int killedMidWrite = 0;
    constexpr int kKills = 40;
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child: a fresh store from the file, saving until it is killed.
            restart();
            for (;;) GameData::getInstance()->switchMusic();
        }
        if (kill % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        } else {
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!hasTemporaryFile(data.path()) && std::chrono::steady_clock::now() < giveUp) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random) / 100));
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string text = gameFile();
        ASSERT_TRUE(text == musicOn || text == musicOff)
            << "kill " << kill << " left " << text.size() << " bytes";
        // A temporary file left behind shows that the kill landed inside a write.
        for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
            if (entry.path().filename().string().rfind("game.json.tmp-", 0) == 0) {
                ++killedMidWrite;
                std::filesystem::remove(entry.path());
            }
        }
    }
    RecordProperty("killedMidWrite", killedMidWrite);
    EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a write; the test proved nothing";
}
