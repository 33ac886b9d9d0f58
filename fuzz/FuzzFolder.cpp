/*
 * Gives a fuzzing process its own scratch folders and the helpers that fill, empty and check them.
 * setUpFolders has to run first: it sets the paths that the other functions use and installs the
 * log hook that counts warnings. Fuzzers then write inputs, run a loader and pass its promises to
 * check.
 */
#include "fuzz/FuzzFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/io/Files.h"

namespace fuzzing {
namespace {

std::string rootFolder;
std::string content;
std::string data;
int dataWarnings = 0;

void removeRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(rootFolder, ignored);
}

}  // namespace

void setUpFolders() {
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/jigsaw-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    rootFolder = pattern;
    std::atexit(removeRoot);
    // The closing slash matters, because writeInput joins folder and name without adding one.
    content = rootFolder + "/content/";
    data = rootFolder + "/data/";
    std::filesystem::create_directories(content);
    std::filesystem::create_directories(data);
    engine::Files::getInstance()->setContentRoot(content);
    engine::Files::getInstance()->setSaveFolder(data);
    engine::setLogLevel(engine::LogLevel::Error);
    engine::setLogHook([](engine::LogLevel level, const std::string& tag, const std::string&) {
        if (level == engine::LogLevel::Warning && tag == "data")
            ++dataWarnings;
    });
}

// Three lists of one package each; the first two name their pictures out of number order.
const char* const kValidPackageFile = R"({"levels": [
    [{"name": "Meadow", "preview": "pictures/meadow/1.jpg",
      "images": ["pictures/meadow/3.jpg", "pictures/meadow/1.jpg", "pictures/meadow/2.jpg"]}],
    [{"name": "Forest", "preview": "pictures/forest/1.jpg",
      "images": ["pictures/forest/2.jpg", "pictures/forest/1.jpg"]}],
    [{"name": "Nebula", "preview": "pictures/nebula/1.jpg", "images": ["pictures/nebula/1.jpg"]}]
]})";

const char* const kValidScoreFile = R"({"star": [[15, 30], [30, 60], [60, 120], [120, 240],
    [180, 360], [300, 600], [420, 840], [600, 1200]],
    "music": ["music/star1.wav", "music/star2.wav", "music/star3.wav"]})";

void check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // The abort signal is what libFuzzer reports as a crash; a plain return would let the run go
    // on.
    std::abort();
}

const std::string& contentFolder() {
    return content;
}
const std::string& dataFolder() {
    return data;
}

void writeInput(const std::string& folder, const char* name, const uint8_t* bytes, size_t size) {
    // Truncating keeps no tail of a longer earlier input. The stream makes no directories, so one
    // named in `name`, such as player/, must already exist.
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void clearDataFolder() {
    std::error_code ignored;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(data, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

int takeDataWarnings() {
    int count = dataWarnings;
    dataWarnings = 0;
    return count;
}

}  // namespace fuzzing
