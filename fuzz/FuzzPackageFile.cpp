// Fuzzes the loading of "package.json", and of the player's "player/package.json" in the data
// folder with the same input: any content loads without a crash, with three or more difficulty
// lists of packages that all have pictures, and sorts against stored records.

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFolders();
    std::filesystem::create_directories(fuzzing::dataFolder() + "player");
    std::string score = fuzzing::kValidScoreFile;
    fuzzing::writeInput(fuzzing::contentFolder(), "score.json",
                        reinterpret_cast<const uint8_t*>(score.data()), score.size());
    // Records for some of the seed pictures, so that sorting compares played pictures too.
    std::string records = R"({"music": true, "items": [
        {"name": "pictures/meadow/1.jpg", "records": [{"level": 0, "stars": 3, "time": 9}]},
        {"name": "pictures/meadow/2.jpg", "records": [{"level": 0, "stars": 1, "time": 9}]},
        {"name": "pictures/forest/4.jpg", "records": [{"level": 1, "stars": 2, "time": 9}]}]})";
    fuzzing::writeInput(fuzzing::dataFolder(), "game.json",
                        reinterpret_cast<const uint8_t*>(records.data()), records.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInput(fuzzing::contentFolder(), "package.json", data, size);
    fuzzing::writeInput(fuzzing::dataFolder(), "player/package.json", data, size);
    PackageDataManager::resetInstance();
    GameData::resetInstance();
    PackageDataManager* catalogue = PackageDataManager::getInstance();

    fuzzing::check(catalogue->getPackageCount(2) >= 0 && catalogue->getPackageCount(-1) == 0,
                   "package counts");
    for (int level = 0; level < 8; ++level) {
        const int count = catalogue->getPackageCount(level);
        fuzzing::check(catalogue->getPageCount(level) == (count + 3) / 4, "page count");
        for (int index = 0; index <= count; ++index) {
            const Package& package = catalogue->getPackage(level, index);
            fuzzing::check(index == count || !package.images.empty(), "a package without pictures");
        }
    }
    catalogue->sortImage();
    return 0;
}
