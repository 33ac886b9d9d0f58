// Fuzzes the loading of "game.json": any content loads without a crash; a file the loader
// complained about survives the next save byte for byte as "game.json.bad"; what is written
// reads back without complaint and unchanged; storing a result afterwards works.

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "fuzz/FuzzFolder.h"

namespace {

// Runs each input through two loads of the same store. The setup writes a fixed package list and
// score file once, so that only game.json varies between inputs. Each run then writes the input,
// resets both singletons, loads, and keeps a copy of the records and settings. It saves, resets
// the store again and compares the second load with that copy. The order matters because warnings
// are counted per load and the singletons outlive a run.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool sameRecords(const std::map<std::string, ImageItem>& a,
                 const std::map<std::string, ImageItem>& b) {
    if (a.size() != b.size())
        return false;
    // Only the left iterator is tested against its end; the size check above keeps the right one
    // in range. With two entries against one, the second step would otherwise read past the end.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || left->second.name != right->second.name)
            return false;
        const std::vector<GameRecord>& x = left->second.records;
        const std::vector<GameRecord>& y = right->second.records;
        if (x.size() != y.size())
            return false;
        // Records are compared by position, so the same records in another order count as a
        // change.
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].stars != y[i].stars || x[i].time != y[i].time || x[i].level != y[i].level) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFolders();
    std::string packages = fuzzing::kValidPackageFile;
    std::string score = fuzzing::kValidScoreFile;
    fuzzing::writeInput(fuzzing::contentFolder(), "package.json",
                        reinterpret_cast<const uint8_t*>(packages.data()), packages.size());
    fuzzing::writeInput(fuzzing::contentFolder(), "score.json",
                        reinterpret_cast<const uint8_t*>(score.data()), score.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::clearDataFolder();
    fuzzing::writeInput(fuzzing::dataFolder(), "game.json", data, size);
    PackageDataManager::resetInstance();
    GameData::resetInstance();
    // Drops the warnings gathered so far, so that the count taken after the load belongs to this
    // input alone.
    fuzzing::takeDataWarnings();

    GameData* store = GameData::getInstance();
    const bool damaged = fuzzing::takeDataWarnings() > 0;
    // A copy, not a reference, as it must outlive the store that is reset further down.
    const std::map<std::string, ImageItem> items = store->getAllRecords();
    const bool musicOn = store->isMusicOn();
    const bool insane = store->IsInsanceEnable();
    for (const auto& [name, item] : items) {
        for (const GameRecord& record : item.records) {
            fuzzing::check(record.stars >= 1 && record.stars <= 3, "stars outside 1 to 3");
            fuzzing::check(store->getGameRecord(record.level, name) != nullptr, "lookup");
        }
    }

    store->save();
    if (damaged) {
        const std::string original(reinterpret_cast<const char*>(data), size);
        fuzzing::check(readFile(fuzzing::dataFolder() + "game.json.bad") == original,
                       "a damaged file was not kept aside unchanged");
    }

    // Without this reset the comparison would test the records in memory against themselves and
    // not against the written file.
    GameData::resetInstance();
    store = GameData::getInstance();
    fuzzing::check(fuzzing::takeDataWarnings() == 0, "a written file reads back with complaints");
    fuzzing::check(sameRecords(store->getAllRecords(), items), "records changed on the way back");
    fuzzing::check(store->isMusicOn() == musicOn && store->IsInsanceEnable() == insane,
                   "settings changed on the way back");

    GameRecord result;
    result.stars = 2;
    result.time = 30;
    result.level = 1;
    store->save("pictures/forest/1.jpg", result);
    fuzzing::check(store->IsInsanceEnable(), "a medium result opens insane");
    return 0;
}
