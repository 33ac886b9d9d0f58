// Fuzzes the loading of "score.json": any content loads without a crash and still gives two
// positive limits for every grid size and a sound for every star count.

#include <cstdint>
#include <string>

#include "data/PackageDataManager.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFolders();
    std::string packages = fuzzing::kValidPackageFile;
    fuzzing::writeInput(fuzzing::contentFolder(), "package.json",
                        reinterpret_cast<const uint8_t*>(packages.data()), packages.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInput(fuzzing::contentFolder(), "score.json", data, size);
    PackageDataManager::resetInstance();
    PackageDataManager* catalogue = PackageDataManager::getInstance();

    for (int n = -1; n <= 12; ++n) {
        const std::vector<int>& row = catalogue->getStarTime(n);
        fuzzing::check(row.size() >= 2 && row[0] > 0 && row[1] > 0, "a star row without limits");
    }
    for (int stars = -1; stars <= 5; ++stars) {
        fuzzing::check(!catalogue->getMusic(stars).empty(), "a star count without a sound");
    }
    return 0;
}
