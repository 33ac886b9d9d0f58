#include "data/PackageDataManager.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "data/GameData.h"
#include "data/GameLevel.h"
#include "data/JsonText.h"
#include "data/LoadProblems.h"
#include "data/PlayerPackages.h"
#include "engine/io/Files.h"

namespace {

constexpr const char* kPackageFile = "package.json";
constexpr const char* kScoreFile = "score.json";

// Star limits used for any grid size whose row in "score.json" is missing or unusable: the
// board compares the solve time with entries 0 and 1, so every row needs two positive limits.
constexpr int kStarRowsNeeded = 8;  // grid sizes 2 to 9
constexpr int kDefaultStarTimes[kStarRowsNeeded][2] = {
    {15, 30}, {30, 60}, {60, 120}, {120, 240}, {180, 360}, {300, 600}, {420, 840}, {600, 1200},
};
// Result sounds used where "music" has no usable name, so the game-over panel always finds one
// for one, two and three stars.
constexpr int kStarSoundsNeeded = 3;
constexpr const char* kDefaultStarSounds[kStarSoundsNeeded] = {
    "music/star1.wav",
    "music/star2.wav",
    "music/star3.wav",
};

std::vector<int> defaultStarRow(size_t row) {
    size_t index = std::min<size_t>(row, kStarRowsNeeded - 1);
    return {kDefaultStarTimes[index][0], kDefaultStarTimes[index][1]};
}

// The parsed top-level object of a content file, or nothing (with the reason in `problems`).
std::optional<Json::Value> readContentObject(const char* name, LoadProblems& problems) {
    std::optional<std::string> text = engine::Files::getInstance()->readText(name);
    if (!text) {
        problems.add("missing or unreadable");
        return std::nullopt;
    }
    std::string error;
    std::optional<Json::Value> root = parseJsonText(*text, error);
    if (!root) {
        problems.add("not valid JSON (" + error + ")");
        return std::nullopt;
    }
    if (!root->isObject()) {
        problems.add("the top level is not an object");
        return std::nullopt;
    }
    return root;
}

// One package object. Pictures must be usable content names that can key a record (valid
// UTF-8); a package left with none is dropped, since every screen that shows a package shows
// its pictures. A missing title stays empty and a missing preview becomes the first picture.
// The player's packages may only name files of the player's folder, and pictures that are gone
// (a folder removed by hand) are left out quietly.
std::optional<Package> readPackage(const Json::Value& value, bool ownPictures,
                                   LoadProblems& problems) {
    if (!value.isObject()) {
        problems.add("a package is not an object");
        return std::nullopt;
    }
    Package package;
    package.ownPictures = ownPictures;
    const Json::Value& name = value["name"];
    if (name.isString()) {
        package.name = name.asString();
    } else {
        problems.add("a package has no \"name\"");
    }
    auto usable = [ownPictures](const std::string& picture) {
        // A picture must be a content name that the records file can store unchanged.
        if (!engine::Files::isSafeContentName(picture) || !survivesJsonText(picture))
            return false;
        return !ownPictures || isPlayerContentName(picture);
    };
    const Json::Value& images = value["images"];
    if (!images.isArray()) {
        problems.add("package \"" + package.name + "\" has no \"images\" array");
    } else {
        for (const Json::Value& image : images) {
            if (!image.isString() || !usable(image.asString())) {
                problems.add("package \"" + package.name + "\" lists an invalid picture name");
            } else if (!ownPictures || engine::Files::getInstance()->fileExists(image.asString())) {
                package.images.push_back(image.asString());
            }
        }
    }
    if (package.images.empty()) {
        problems.add("package \"" + package.name + "\" has no pictures and is left out");
        return std::nullopt;
    }
    const Json::Value& preview = value["preview"];
    if (preview.isString() && usable(preview.asString())) {
        package.preview = preview.asString();
    } else {
        problems.add("package \"" + package.name + "\" has no \"preview\"");
        package.preview = package.images.front();
    }
    return package;
}

}  // namespace

PackageDataManager* PackageDataManager::getInstance() {
    return DataSingleton<PackageDataManager>::get();
}

void PackageDataManager::resetInstance() {
    DataSingleton<PackageDataManager>::reset();
}

bool PackageDataManager::hasInstance() {
    return DataSingleton<PackageDataManager>::exists();
}

PackageDataManager::PackageDataManager(Passkey) {
    loadPackages();
    loadScores();
    // The first sort reads the records store, which is created here if nothing needed it yet.
    sortImage();
}

// "package.json": the packages of each difficulty in file order. Whatever cannot be read is
// left out with one log line; the catalogue always ends with at least three difficulty lists
// (empty ones if need be), which the menus and the package list index by difficulty. The
// player's own packages follow the shipped ones of their difficulty.
void PackageDataManager::loadPackages() {
    LoadProblems problems(kPackageFile);
    bool readable = false;  // a missing or non-JSON file needs no further reasons
    try {
        std::optional<Json::Value> root = readContentObject(kPackageFile, problems);
        readable = root.has_value();
        readLevels(root, false, problems, levels);
    } catch (const std::exception& thrown) {
        // Type checks precede every access; this only guards against a reader quirk.
        problems.add(std::string("unexpected content (") + thrown.what() + ")");
    }
    if (levels.size() < static_cast<size_t>(kGameLevelCount)) {
        if (readable)
            problems.add("fewer than three difficulties");
        levels.resize(kGameLevelCount);
    }
    problems.log("the catalogue keeps what could be read");
    loadPlayerPackages();
}

// "player/package.json" in the save folder: the packages made from the player's pictures.
// Having none is normal; a damaged file costs only the player's packages (one log line).
void PackageDataManager::loadPlayerPackages() {
    mountPlayerFolder();
    if (!engine::Files::getInstance()->fileExists(kPlayerCatalogue))
        return;
    LoadProblems problems(kPlayerCatalogue);
    try {
        std::optional<Json::Value> root = readContentObject(kPlayerCatalogue, problems);
        std::vector<std::vector<Package>> own;
        readLevels(root, true, problems, own);
        // Difficulties beyond those of the shipped catalogue are not shown anywhere.
        for (size_t level = 0; level < own.size() && level < levels.size(); ++level) {
            for (Package& package : own[level]) levels[level].push_back(std::move(package));
        }
    } catch (const std::exception& thrown) {
        problems.add(std::string("unexpected content (") + thrown.what() + ")");
    }
    problems.log("the player's packages keep what could be read");
}

// Appends one list of packages per element of the file's "levels" array to `lists`.
void PackageDataManager::readLevels(const std::optional<Json::Value>& root, bool ownPictures,
                                    LoadProblems& problems,
                                    std::vector<std::vector<Package>>& lists) {
    const Json::Value& list = root ? (*root)["levels"] : Json::Value::nullSingleton();
    if (root && !list.isArray())
        problems.add("no \"levels\" array");
    for (const Json::Value& entry : list.isArray() ? list : Json::Value::nullSingleton()) {
        std::vector<Package>& packages = lists.emplace_back();
        if (!entry.isArray()) {
            problems.add("a difficulty is not an array of packages");
            continue;
        }
        for (const Json::Value& value : entry) {
            if (std::optional<Package> package = readPackage(value, ownPictures, problems)) {
                packages.push_back(std::move(*package));
            }
        }
    }
}

// "score.json": star limits per grid size and the result sounds. Rows and sounds that cannot be
// used are replaced by the built-in ones above, so there are always eight rows of at least two
// positive limits and three sounds; extra rows and sounds are kept.
void PackageDataManager::loadScores() {
    LoadProblems problems(kScoreFile);
    bool readable = false;  // a missing or non-JSON file needs no further reasons
    try {
        std::optional<Json::Value> root = readContentObject(kScoreFile, problems);
        readable = root.has_value();
        const Json::Value& star = root ? (*root)["star"] : Json::Value::nullSingleton();
        if (root && !star.isArray())
            problems.add("no \"star\" array");
        for (const Json::Value& value : star.isArray() ? star : Json::Value::nullSingleton()) {
            std::vector<int> row;
            if (value.isArray()) {
                for (const Json::Value& limit : value) {
                    if (!limit.isInt())
                        break;  // entries past a bad one lose their meaning
                    row.push_back(limit.asInt());
                }
            }
            if (row.size() < 2 || row[0] <= 0 || row[1] <= 0) {
                problems.add("star row " + std::to_string(starTimes.size()) +
                             " does not start with two positive whole seconds");
                row = defaultStarRow(starTimes.size());
            }
            starTimes.push_back(std::move(row));
        }

        const Json::Value& sounds = root ? (*root)["music"] : Json::Value::nullSingleton();
        if (root && !sounds.isArray())
            problems.add("no \"music\" array");
        for (const Json::Value& value : sounds.isArray() ? sounds : Json::Value::nullSingleton()) {
            if (value.isString() && !value.asString().empty()) {
                music.push_back(value.asString());
            } else {
                problems.add("a \"music\" entry is not a sound name");
                // Entry k is the sound of k + 1 stars, so a bad one keeps its place.
                if (music.size() < kStarSoundsNeeded)
                    music.push_back(kDefaultStarSounds[music.size()]);
            }
        }
    } catch (const std::exception& thrown) {
        problems.add(std::string("unexpected content (") + thrown.what() + ")");
    }
    if (starTimes.size() < kStarRowsNeeded) {
        if (readable)
            problems.add("fewer than eight star rows");
        while (starTimes.size() < kStarRowsNeeded)
            starTimes.push_back(defaultStarRow(starTimes.size()));
    }
    if (music.size() < kStarSoundsNeeded) {
        if (readable)
            problems.add("fewer than three sounds in \"music\"");
        while (music.size() < kStarSoundsNeeded) music.push_back(kDefaultStarSounds[music.size()]);
    }
    problems.log("built-in limits and sounds stand in for what is missing");
}

const Package& PackageDataManager::getPackage(int level, int index) const {
    static const Package kNoPackage;
    if (level < 0 || index < 0 || static_cast<size_t>(level) >= levels.size())
        return kNoPackage;
    const std::vector<Package>& packages = levels[static_cast<size_t>(level)];
    if (static_cast<size_t>(index) >= packages.size())
        return kNoPackage;
    return packages[static_cast<size_t>(index)];
}

int PackageDataManager::getPackageCount(int level) const {
    if (level < 0 || static_cast<size_t>(level) >= levels.size())
        return 0;
    return static_cast<int>(levels[static_cast<size_t>(level)].size());
}

int PackageDataManager::getPageCount(int level) const {
    return static_cast<int>((static_cast<unsigned>(getPackageCount(level)) + 3u) / 4u);
}

const std::vector<int>& PackageDataManager::getStarTime(int n) const {
    long row =
        std::clamp<long>(static_cast<long>(n) - 2, 0, static_cast<long>(starTimes.size()) - 1);
    return starTimes[static_cast<size_t>(row)];
}

const std::string& PackageDataManager::getMusic(int stars) const {
    long entry =
        std::clamp<long>(static_cast<long>(stars) - 1, 0, static_cast<long>(music.size()) - 1);
    return music[static_cast<size_t>(entry)];
}

void PackageDataManager::sortImage() {
    const GameData* records = GameData::getInstance();
    for (size_t level = 0; level < levels.size(); ++level) {
        const GameLevel gameLevel = static_cast<GameLevel>(level);
        // Unplayed pictures first, by byte order of their names; played ones by stars, fewest
        // first. Equal stars have no order of their own (the time does not break the tie).
        auto comesBefore = [records, gameLevel](const std::string& a, const std::string& b) {
            const GameRecord* recordA = records->getGameRecord(gameLevel, a);
            const GameRecord* recordB = records->getGameRecord(gameLevel, b);
            if (!recordA && !recordB)
                return a < b;
            if (!recordA)
                return true;
            if (!recordB)
                return false;
            return recordA->stars < recordB->stars;
        };
        for (Package& package : levels[level]) {
            std::sort(package.images.begin(), package.images.end(), comesBefore);
        }
    }
}
