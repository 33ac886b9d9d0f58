// File utilities: content lookup, refused names, whole-file reads and atomic writes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "tests/support/TempDir.h"

using engine::Files;
using testing_support::TempDir;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.write("pictures/a.txt", "picture");
        Files::getInstance()->setContentRoot(content.path());
    }
    TempDir content;
    TempDir data;
};

TEST_F(FilesTest, ContentNamesResolveInsideTheContentFolderOnly) {
    Files* files = Files::getInstance();
    EXPECT_EQ(files->readText("pictures/a.txt"), std::optional<std::string>("picture"));
    EXPECT_EQ(files->readText("pictures/missing.txt"), std::nullopt);
    for (const char* refused : {"../secret", "pictures/../pictures/a.txt", "..", "", "a/../../b"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(Files::isSafeContentName(refused));
        EXPECT_EQ(files->contentPath(refused), std::nullopt);
    }
    EXPECT_EQ(files->contentPath(content.path() + "pictures/a.txt"), std::nullopt)
        << "absolute names are not content names";
    // Absolute paths are read as they are (the save folder's files).
    std::string absolute = data.write("game.json", "{}");
    EXPECT_EQ(files->readText(absolute), std::optional<std::string>("{}"));
    EXPECT_FALSE(files->fileExists(data.path() + "nothing.json"));
}

// A mounted prefix resolves in its own folder (an empty folder meaning the save folder), with
// the same refusals as any content name; other names stay in the content folder.
TEST_F(FilesTest, MountedPrefixesResolveInTheirOwnFolder) {
    Files* files = Files::getInstance();
    const std::string oldWritable = files->saveFolder();
    content.write("player/a.txt", "shipped");
    data.write("player/a.txt", "written");
    files->setSaveFolder(data.path());
    ASSERT_EQ(files->readText("player/a.txt"), std::optional<std::string>("shipped"))
        << "nothing is mounted yet";
    files->mountFolder("player/", "");
    EXPECT_EQ(files->readText("player/a.txt"), std::optional<std::string>("written"));
    EXPECT_EQ(files->readText("pictures/a.txt"), std::optional<std::string>("picture"));
    EXPECT_EQ(files->contentPath("player/../pictures/a.txt"), std::nullopt);
    EXPECT_EQ(files->contentPath("player/missing.txt"), std::nullopt);
    // The save folder is read when a name is looked up, not when it was mounted.
    TempDir other;
    other.write("player/a.txt", "elsewhere");
    files->setSaveFolder(other.path());
    EXPECT_EQ(files->readText("player/a.txt"), std::optional<std::string>("elsewhere"));
    files->mountFolder("player/", content.path() + "pictures");
    EXPECT_EQ(files->contentPath("player/a.txt"), std::nullopt) << "the mount was replaced";
    files->mountFolder("player/", "");
    files->setSaveFolder(oldWritable);
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFile) {
    std::string path = data.write("game.json", "old content that is longer");
    ASSERT_TRUE(Files::writeFileAtomically(path, "new"));
    EXPECT_EQ(data.read("game.json"), "new");
    EXPECT_FALSE(Files::writeFileAtomically(data.path() + "no/such/folder/x.json", "x"));
}

TEST_F(FilesTest, EachFailingSaveStepIsReportedAndLeavesAWholeFile) {
    struct Case {
        Files::SaveStep step;
        const char* logged;
        const char* left;  // what the file holds afterwards
    };
    const std::vector<Case> cases = {
        {Files::SaveStep::Create, "creating the temporary file failed", "old"},
        {Files::SaveStep::Write, "writing failed", "old"},
        {Files::SaveStep::Sync, "syncing failed", "old"},
        {Files::SaveStep::Rename, "renaming failed", "old"},
        // The rename has happened; only its durability is in doubt.
        {Files::SaveStep::FolderSync, "syncing the folder failed", "new content"},
    };
    std::vector<std::string> errors;
    engine::setLogHook(
        [&](engine::LogLevel level, const std::string& tag, const std::string& text) {
            if (level == engine::LogLevel::Error && tag == "files")
                errors.push_back(text);
        });
    for (const Case& test : cases) {
        SCOPED_TRACE(test.logged);
        errors.clear();
        std::string path = data.write("game.json", "old");
        Files::failSaveStepForTesting(test.step);
        EXPECT_FALSE(Files::writeFileAtomically(path, "new content"));
        Files::failSaveStepForTesting(std::nullopt);
        EXPECT_EQ(data.read("game.json"), test.left);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(test.logged), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Input/output error"), std::string::npos) << errors[0];
        // No temporary file is left behind.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
            EXPECT_EQ(entry.path().filename(), "game.json");
            ++files;
        }
        EXPECT_EQ(files, 1);
    }
    // Control: the same save succeeds once nothing is made to fail.
    errors.clear();
    EXPECT_TRUE(Files::writeFileAtomically(data.path() + "game.json", "new content"));
    EXPECT_EQ(data.read("game.json"), "new content");
    EXPECT_TRUE(errors.empty());
    engine::setLogHook({});
}

// A host that stores the folder elsewhere later (the browser's storage) reports on the writes
// handed to it: a write is pending until a report covers it, and a stored one also settles the
// failed ones before it (the storage then holds the whole folder).
TEST_F(FilesTest, WritesHandedOnArePendingUntilTheHostReportsThem) {
    std::vector<std::pair<std::string, uint64_t>> handedOn;
    const std::string path = data.path() + "game.json";
    ASSERT_TRUE(Files::writeFileAtomically(path, "before any host"));
    EXPECT_EQ(Files::lastHandedOnSave(), 0u);
    EXPECT_FALSE(Files::handedOnSave(0).pending);

    Files::setSaveListener([&](const std::string& p, uint64_t n) { handedOn.emplace_back(p, n); });
    Files::failSaveStepForTesting(Files::SaveStep::Write);
    EXPECT_FALSE(Files::writeFileAtomically(path, "failed here"));
    Files::failSaveStepForTesting(std::nullopt);
    EXPECT_TRUE(handedOn.empty());  // a failed write is not handed on
    std::vector<uint64_t> numbers;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Files::writeFileAtomically(path, "write " + std::to_string(i)));
        numbers.push_back(Files::lastHandedOnSave());
    }
    ASSERT_EQ(handedOn.size(), 3u);
    EXPECT_EQ(handedOn[0].first, path);
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(numbers[2], numbers[1] + 1);
    EXPECT_EQ(handedOn[2].second, numbers[2]);

    struct Step {
        uint64_t upTo;
        const char* failure;
        // Then, for each of the three writes: 'p' pending, 's' stored, 'f' failed.
        const char* states;
    };
    const Step steps[] = {
        {0, "", "ppp"},
        {numbers[0], "the browser's storage is full", "fpp"},
        {numbers[1], "", "ssp"},
        {numbers[2], "the browser's storage is full", "ssf"},
        {numbers[1], "an older report", "ssf"},
        {numbers[2], "", "sss"},
        {numbers[1], "a late failure", "sss"},
    };
    for (const Step& step : steps) {
        if (step.upTo)
            Files::reportHandedOnSaves(step.upTo, step.failure);
        for (size_t i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE(std::string(step.states) + " at write " + std::to_string(i));
            const Files::HandedOnSave state = Files::handedOnSave(numbers[i]);
            EXPECT_EQ(state.pending, step.states[i] == 'p');
            if (step.states[i] == 'f')
                EXPECT_FALSE(state.failure.empty());
            else
                EXPECT_EQ(state.failure, "");
        }
    }
    Files::setSaveListener(nullptr);
    EXPECT_EQ(Files::lastHandedOnSave(), 0u);
}

TEST_F(FilesTest, ARelativeWritableFolderIsMadeAbsolute) {
    char working[4096];
    ASSERT_NE(getcwd(working, sizeof working), nullptr);
    ASSERT_EQ(chdir(data.path().c_str()), 0);
    Files* files = Files::getInstance();
    const std::string before = files->saveFolder();
    files->setSaveFolder("rel");
    const std::string made = files->saveFolder();
    files->setSaveFolder("./other/");
    const std::string dotted = files->saveFolder();
    files->setSaveFolder(before);
    ASSERT_EQ(chdir(working), 0);
    EXPECT_EQ(made, data.path() + "rel/");
    EXPECT_EQ(dotted, data.path() + "other/");
    EXPECT_TRUE(std::filesystem::is_directory(data.path() + "rel"));
}

TEST_F(FilesTest, AWriteKilledHalfwayLeavesTheOldFile) {
    std::string path = data.write("game.json", "old");
    const std::string huge(256u << 20, 'x');
    for (int attempt = 0; attempt < 3; ++attempt) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = Files::writeFileAtomically(path, huge);
            _exit(ok ? 0 : 1);
        }
        usleep(20000 + attempt * 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string now = data.read("game.json");
        // Either the write had not finished (old content) or it had (all of the new content).
        EXPECT_TRUE(now == "old" || now.size() == huge.size()) << now.size();
        if (now != "old")
            break;
    }
}
