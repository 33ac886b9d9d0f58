// The player's files against power cuts, kills and a second writer, on the real binary: an
// import and the first save into a new records folder judged from the system calls they made,
// four imports at once, and what a killed import leaves behind.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/Processes.h"
#include "tests/support/SyscallTrace.h"
#include "tests/support/TempDir.h"

using testing_support::TempDir;

namespace {

const std::string binary = JIGSAW_BINARY;

// A w x h picture of soft bands, as PNG, in a folder made if need be.
void writeBands(const std::string& path, int w, int h, int shift = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            row[x * 3] = static_cast<Uint8>((x + y + shift) % 256);
            row[x * 3 + 1] = static_cast<Uint8>(x * 255 / w);
            row[x * 3 + 2] = static_cast<Uint8>(y * 255 / h);
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

Json::Value readJson(const std::string& text) {
    Json::Value root;
    Json::Reader().parse(text, root);
    return root;
}

// The faults of a trace, leaving out the lock file (it holds no data, only who has the folder)
// and the small copies of the pictures (a cell shows the picture when its copy is missing).
std::vector<std::string> dataFaults(const testing_support::DurabilityReport& report) {
    std::vector<std::string> faults;
    for (const std::string& fault : report.faults) {
        if (fault.find("jigsaw.lock") == std::string::npos &&
            fault.find("~thumbnails") == std::string::npos)
            faults.push_back(fault);
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The folders below `folder` whose names begin with `prefix`.
std::vector<std::string> foldersStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind(prefix, 0) == 0)
            found.push_back(name);
    }
    return found;
}

}  // namespace

// The checker itself on hand-made traces: it must see a rename before the sync, a new name whose
// folder is never synced, and a folder made but not synced into its parent; a trace that keeps
// every rule passes.
TEST(ImportDurability, TheTraceCheckerFindsEachBrokenRule) {
    const std::string good =
        "1 mkdir(\"/r/p\", 0755) = 0\n"
        "1 fsync(3</r>) = 0\n"
        "1 openat(AT_FDCWD</>, \"/r/p/a.tmp\", O_RDWR|O_CREAT|O_EXCL, 0600) = 4</r/p/a.tmp>\n"
        "1 write(4</r/p/a.tmp>, \"x\", 1) = 1\n"
        "1 fsync(4</r/p/a.tmp>) = 0\n"
        "1 rename(\"/r/p/a.tmp\", \"/r/p/a\") = 0\n"
        "1 fsync(4</r/p>) = 0\n";
    struct Case {
        const char* name;
        std::string trace;
        bool faulty;
    };
    const Case cases[] = {
        {"all rules kept", good, false},
        {"renamed before the sync",
         "1 mkdir(\"/r/p\", 0755) = 0\n1 fsync(3</r>) = 0\n"
         "1 openat(AT_FDCWD</>, \"/r/p/a.tmp\", O_RDWR|O_CREAT, 0600) = 4</r/p/a.tmp>\n"
         "1 write(4</r/p/a.tmp>, \"x\", 1) = 1\n"
         "1 rename(\"/r/p/a.tmp\", \"/r/p/a\") = 0\n1 fsync(4</r/p/a>) = 0\n1 fsync(4</r/p>) = 0\n",
         true},
        {"folder not synced after the rename", good.substr(0, good.rfind("1 fsync(4</r/p>)")),
         true},
        {"new folder not synced into its parent",
         good.substr(0, good.find("1 fsync(3</r>)")) + good.substr(good.find("1 openat")), true},
        {"failed calls change nothing", good + "1 write(5</r/p/a>, \"y\", 1) = -1 EIO\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::DurabilityReport report =
            testing_support::checkDurability(c.trace, "/r");
        EXPECT_EQ(!report.faults.empty(), c.faulty) << joined(report.faults);
        EXPECT_EQ(report.renames.size(), 1u);
    }
}

// An import and a first save into folders the game makes, each under strace: no file or
// folder they make could be lost or cut short by a power cut, and the steps that matter were
// all there (the pictures put in place before the catalogue names them).
TEST(ImportDurability, AnImportAndAFirstSaveLeaveNothingAPowerCutCouldLose) {
    REQUIRE_TOOL("strace", "strace");
    if (e2e::run("strace -qq true").status != 0) {
        if (testing_support::underCi())
            FAIL() << "strace cannot trace here (ptrace is not allowed)";
        GTEST_SKIP() << "strace cannot trace here (ptrace is not allowed)";
    }
    TempDir dir;
    writeBands(dir.path() + "pictures/sea.png", 700, 500);
    writeBands(dir.path() + "pictures/hill.png", 500, 500, 40);
    struct Case {
        const char* name;
        std::string args;
        std::vector<std::string> renames;  // final names that must come in this order
    };
    const Case cases[] = {
        {"import",
         "--add-pictures " + dir.path() + "pictures --data-dir " + dir.path() + "new/records",
         {dir.path() + "new/records/player/pictures",
          dir.path() + "new/records/player/package.json"}},
        {"first save",
         "--offscreen --demo --play pictures/meadow/1.jpg --level 0 --seed 3 --data-dir " +
             dir.path() + "fresh/records",
         {dir.path() + "fresh/records/game.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string trace = dir.path() + "trace.txt";
        // LeakSanitizer cannot run under a tracer: a sanitizer build checks leaks elsewhere.
        const e2e::CommandResult r =
            e2e::run("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
                     testing_support::durabilityTraceCommand(trace) + binary + " " + c.args);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(std::filesystem::exists(c.renames.back())) << r.output;
        // Watched from the test's folder, above the ones the run makes.
        const testing_support::DurabilityReport report =
            testing_support::checkDurability(dir.read("trace.txt"), dir.path());
        EXPECT_EQ(dataFaults(report), std::vector<std::string>()) << joined(report.faults);
        size_t at = 0;
        for (const std::string& name : c.renames) {
            while (at < report.renames.size() &&
                   report.renames[at].find(" -> " + name) == std::string::npos)
                ++at;
            EXPECT_LT(at, report.renames.size()) << name << " not renamed into place in order\n"
                                                 << joined(report.renames);
        }
    }
}

// Four imports started at once into one folder take turns: four packages, each with its own
// folder of pictures, all named by the catalogue.
TEST(ImportDurability, FourImportsAtOnceMakeFourPackages) {
    TempDir dir;
    std::string command;
    for (int i = 0; i < 4; ++i) {
        const std::string folder = dir.path() + "set" + std::to_string(i);
        writeBands(folder + "/a.png", 600, 600, i * 30);
        writeBands(folder + "/b.png", 640, 480, i * 30 + 10);
        command += binary + " --add-pictures " + folder + " --data-dir " + dir.path() +
                   "records > " + dir.path() + "out" + std::to_string(i) + ".txt 2>&1 & ";
    }
    const e2e::CommandResult r = e2e::run(command + "wait");
    ASSERT_EQ(r.status, 0) << r.output;
    for (int i = 0; i < 4; ++i) {
        const std::string out = dir.read("out" + std::to_string(i) + ".txt");
        EXPECT_NE(out.find("made package"), std::string::npos) << out;
    }
    const Json::Value catalogue = readJson(dir.read("records/player/package.json"));
    ASSERT_EQ(catalogue["levels"][0].size(), 4u) << dir.read("records/player/package.json");
    std::set<std::string> folders;
    for (const Json::Value& package : catalogue["levels"][0]) {
        ASSERT_EQ(package["images"].size(), 2u);
        for (const Json::Value& image : package["images"]) {
            EXPECT_TRUE(dir.exists("records/" + image.asString())) << image.asString();
            folders.insert(image.asString().substr(0, image.asString().rfind('/')));
        }
    }
    EXPECT_EQ(folders.size(), 4u);
}

// An import killed while it writes its pictures leaves a hidden folder that no catalogue names;
// the next start removes it, and an orphan package folder (pictures put in place, no entry yet),
// but keeps a folder with files the game did not write. Nothing else changes.
TEST(ImportDurability, WhatAKilledImportLeftIsRemovedAtTheNextStart) {
    TempDir dir;
    for (int i = 0; i < 24; ++i)
        writeBands(dir.path() + "big/" + std::to_string(100 + i) + ".png", 1600, 1600, i);
    writeBands(dir.path() + "small/a.png", 300, 300);
    const std::string records = dir.path() + "records/";
    const e2e::CommandResult first =
        e2e::run(binary + " --add-pictures " + dir.path() + "small --data-dir " + records);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string catalogue = dir.read("records/player/package.json");

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(binary.c_str(), binary.c_str(), "--add-pictures", (dir.path() + "big").c_str(),
                "--data-dir", records.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Killed once its hidden folder holds a picture.
    bool writing = false;
    for (int i = 0; i < 600 && !writing; ++i) {
        for (const std::string& name : foldersStartingWith(records + "player", ".import-"))
            writing = std::filesystem::exists(records + "player/" + name + "/01.jpg");
        if (!writing)
            ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(writing) << "the import was not caught writing";
    ASSERT_EQ(foldersStartingWith(records + "player", ".import-").size(), 1u);
    EXPECT_EQ(dir.read("records/player/package.json"), catalogue);

    dir.write("records/player/orphan/01.jpg", "pictures an import put in place");
    dir.write("records/player/orphan/preview.jpg", "its preview");
    dir.write("records/player/mine/notes.txt", "the player's own");
    const e2e::CommandResult start =
        e2e::run("JIGSAW_LOG=info " + binary + " --offscreen --frames 1 --data-dir " + records);
    ASSERT_EQ(start.status, 0) << start.output;
    EXPECT_TRUE(foldersStartingWith(records + "player", ".import-").empty()) << start.output;
    EXPECT_FALSE(dir.exists("records/player/orphan")) << start.output;
    EXPECT_TRUE(dir.exists("records/player/mine/notes.txt"));
    EXPECT_TRUE(dir.exists("records/player/small/01.jpg"));
    EXPECT_EQ(dir.read("records/player/package.json"), catalogue);
}
