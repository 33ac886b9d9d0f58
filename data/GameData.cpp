#include "data/GameData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <utility>

#include "data/JsonText.h"
#include "data/LoadProblems.h"
#include "data/PackageDataManager.h"
#include "data/PlayerPackages.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"

namespace {

constexpr const char* kFileName = "game.json";
// Kept copies of damaged files are "game.json.bad", "game.json.bad.1", ...; past this many the
// store stops replacing the file rather than overwrite a copy.
constexpr int kMaxKeptCopies = 1000;

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A save killed mid-write leaves its temporary file ("game.json.tmp-XXXXXX", named by the
// atomic write) behind. Only this store writes such names, so any found at start-up is litter.
void removeStaleTemporaries(const std::string& folder) {
    const std::string prefix = std::string(kFileName) + ".tmp-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.is_regular_file()) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

// The stars of a stored result drive how many star pictures the screens create, so a damaged
// count is brought back into the 1 to 3 that the board awards.
uint32_t clampStars(uint32_t stars) {
    if (stars < 1)
        return 1;
    if (stars > 3)
        return 3;
    return stars;
}

// Reads one record object; nothing when a member is missing or not an integer of its type
// (negative stars or time, numbers beyond 32 bits).
std::optional<GameRecord> readRecord(const Json::Value& value, LoadProblems& problems) {
    if (!value.isObject()) {
        problems.add("a record is not an object");
        return std::nullopt;
    }
    const Json::Value& level = value["level"];
    const Json::Value& stars = value["stars"];
    const Json::Value& time = value["time"];
    if (!level.isInt() || !stars.isUInt() || !time.isUInt()) {
        problems.add("a record has a missing or invalid \"level\", \"stars\" or \"time\"");
        return std::nullopt;
    }
    GameRecord record;
    record.level = level.asInt();
    record.time = time.asUInt();
    record.stars = clampStars(stars.asUInt());
    if (record.stars != stars.asUInt())
        problems.add("a record has stars outside 1 to 3");
    return record;
}

// Reads one item object; nothing when it has no usable name. Names are content names of
// pictures that the catalogue could offer and that the writer stores unchanged.
std::optional<ImageItem> readItem(const Json::Value& entry, LoadProblems& problems) {
    if (!entry.isObject()) {
        problems.add("an item is not an object");
        return std::nullopt;
    }
    const Json::Value& name = entry["name"];
    if (!name.isString() || !engine::Files::isSafeContentName(name.asString()) ||
        !survivesJsonText(name.asString())) {
        problems.add("an item has no valid \"name\"");
        return std::nullopt;
    }
    ImageItem item;
    item.name = name.asString();
    const Json::Value& records = entry["records"];
    if (!records.isNull() && !records.isArray()) {
        problems.add("\"records\" of " + item.name + " is not an array");
        return item;
    }
    for (const Json::Value& value : records) {
        std::optional<GameRecord> record = readRecord(value, problems);
        if (!record)
            continue;
        // One result per difficulty: of two, the faster is kept (as a save would keep it), and
        // the file counts as damaged so that it is kept aside before it is rewritten.
        auto same =
            std::find_if(item.records.begin(), item.records.end(),
                         [&record](const GameRecord& kept) { return kept.level == record->level; });
        if (same == item.records.end()) {
            item.records.push_back(*record);
            continue;
        }
        problems.add("a second result of level " + std::to_string(record->level) + " for " +
                     item.name);
        if (record->time < same->time)
            *same = *record;
    }
    return item;
}

// What one reading of "game.json" found.
struct StoredFile {
    bool found = false;       // something exists under the name
    bool unreadable = false;  // it exists but cannot be read as a file
    bool objectRead = false;  // the top level was an object (so some of it may have been read)
    bool musicOn = true;
    std::map<std::string, ImageItem> items;
    LoadProblems problems{kFileName};
};

// Reads the records file at `path`, keeping what can be read and noting every problem.
StoredFile readStoredFile(const std::string& path) {
    StoredFile stored;
    std::optional<std::string> text = engine::Files::getInstance()->readText(path);
    if (!text) {
        stored.found = stored.unreadable = pathExists(path);
        return stored;
    }
    stored.found = true;
    LoadProblems& problems = stored.problems;
    std::string error;
    std::optional<Json::Value> root = parseJsonText(*text, error);
    if (!root) {
        problems.add("not valid JSON (" + error + ")");
        return stored;
    }
    if (!root->isObject()) {
        problems.add("the top level is not an object");
        return stored;
    }
    stored.objectRead = true;
    try {
        const Json::Value& music = (*root)["music"];
        if (music.isNull()) {
            // Every write stores the switch; a file without it reads as off.
            stored.musicOn = false;
        } else if (music.isBool()) {
            stored.musicOn = music.asBool();
        } else {
            problems.add("\"music\" is not a boolean");
        }

        const Json::Value& list = (*root)["items"];
        if (!list.isNull() && !list.isArray()) {
            problems.add("\"items\" is not an array");
            return stored;
        }
        for (const Json::Value& entry : list) {
            std::optional<ImageItem> item = readItem(entry, problems);
            if (!item)
                continue;
            // The first item of a name wins; a later one would be dropped by the next write,
            // so it counts as damage and the file is kept.
            auto [kept, inserted] = stored.items.emplace(item->name, std::move(*item));
            if (!inserted)
                problems.add("a second item named " + kept->first);
        }
    } catch (const std::exception& thrown) {
        // Type checks above precede every access; this only guards against a reader quirk.
        problems.add(std::string("unexpected content (") + thrown.what() + ")");
    }
    return stored;
}

// Brings the results of `theirs` into `mine`: a picture or difficulty only they have is added,
// and their result replaces ours where it is strictly faster (the rule of storing a result).
// True when `mine` changed.
bool mergeResults(std::map<std::string, ImageItem>& mine,
                  const std::map<std::string, ImageItem>& theirs) {
    bool changed = false;
    for (const auto& [name, item] : theirs) {
        auto found = mine.find(name);
        if (found == mine.end()) {
            mine.emplace(name, item);
            changed = true;
            continue;
        }
        for (const GameRecord& record : item.records) {
            auto same = std::find_if(
                found->second.records.begin(), found->second.records.end(),
                [&record](const GameRecord& stored) { return stored.level == record.level; });
            if (same == found->second.records.end()) {
                found->second.records.push_back(record);
                changed = true;
            } else if (record.time < same->time) {
                *same = record;
                changed = true;
            }
        }
    }
    return changed;
}

// The words shown to the player for why a save failed, from the cause the write gave.
std::string saveFailureInWords(int cause) {
    switch (cause) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "the disk is full";
        case EROFS:
        case EACCES:
        case EPERM:
            return "the records folder cannot be written to";
        case EIO:
            return "the disk reported an error";
        default:
            return std::strerror(cause);
    }
}

}  // namespace

GameData* GameData::getInstance() {
    return DataSingleton<GameData>::get();
}

void GameData::resetInstance() {
    DataSingleton<GameData>::reset();
}

GameData::GameData(Passkey) {
    load();
}

std::string GameData::filePath() {
    return engine::Files::getInstance()->saveFolder() + kFileName;
}

// Reads "game.json". Whatever cannot be read falls back to the defaults (music on, insane closed,
// no records) and is reported in one log line; a file that was not read whole is marked so that
// it is kept aside before the first write replaces it, and no record is lost unseen.
void GameData::load() {
    musicOn = true;
    insaneEnabled = false;
    items.clear();

    removeStaleTemporaries(engine::Files::getInstance()->saveFolder());
    // Records name the player's pictures by content names in the writable folder: every screen
    // that shows a record can load them, whether or not the catalogue has been read yet.
    mountPlayerFolder();
    StoredFile stored = readStoredFile(filePath());
    if (stored.unreadable) {
        ENGINE_LOG_WARN("data",
                        "%s cannot be read; starting with no records, the file is "
                        "kept aside before the next save",
                        kFileName);
        keepBeforeWrite = true;
        return;
    }
    if (!stored.found)
        return;
    musicOn = stored.musicOn;
    items = std::move(stored.items);
    for (const auto& [name, item] : items) {
        // Only kept records open insane, so that it stays open after the next write and restart.
        for (const GameRecord& record : item.records) {
            if (record.level == kGameLevelMedium)
                insaneEnabled = true;
        }
    }
    if (!stored.problems.empty()) {
        keepBeforeWrite = true;
        stored.problems.log(
            stored.objectRead
                ? "keeping what could be read; the file is kept aside before the next save"
                : "starting with no records; the file is kept aside before the next save");
    }
}

const GameRecord* GameData::getGameRecord(GameLevel level, const std::string& name) const {
    auto found = items.find(name);
    if (found == items.end())
        return nullptr;
    for (const GameRecord& record : found->second.records) {
        if (record.level == level)
            return &record;
    }
    return nullptr;
}

void GameData::save(const std::string& name, GameRecord record) {
    // Any medium result opens insane, even one that is not kept.
    if (record.level == kGameLevelMedium)
        insaneEnabled = true;

    auto found = items.find(name);
    if (found == items.end()) {
        items.emplace(name, ImageItem{name, {record}});
        save();
        PackageDataManager::getInstance()->sortImage();
        return;
    }
    for (GameRecord& stored : found->second.records) {
        if (stored.level != record.level)
            continue;
        // Only a strictly faster time replaces a result, whatever the stars.
        if (record.time >= stored.time) {
            // Nothing new, but an earlier change still waits for a save that works: try again.
            if (!unsavedReason.empty())
                save();
            return;
        }
        stored = record;
        save();
        return;
    }
    found->second.records.push_back(record);
    save();
    PackageDataManager::getInstance()->sortImage();
}

// Before writing, the file is read again and its results merged in, so that another game on
// the same folder (one that did not get the lock, as on a network folder) loses nothing: the
// best time per picture and difficulty of both is kept, and the switch is this game's.
void GameData::save() {
    if (!savingOffReason().empty()) {
        unsavedReason = savingOffReason();
        return;
    }
    const std::string path = filePath();
    StoredFile stored = readStoredFile(path);
    if (stored.unreadable || !stored.problems.empty()) {
        // Damaged since start-up, or already known to be: kept aside before it is replaced.
        if (!keepBeforeWrite && !stored.unreadable)
            stored.problems.log("merging what could be read; the file is kept aside");
        keepBeforeWrite = true;
    }
    if (mergeResults(items, stored.items)) {
        for (const auto& [name, item] : items) {
            for (const GameRecord& record : item.records) {
                if (record.level == kGameLevelMedium)
                    insaneEnabled = true;
            }
        }
        // Results another game stored change the picture order, as a new result does.
        if (PackageDataManager::hasInstance())
            PackageDataManager::getInstance()->sortImage();
    }

    Json::Value root(Json::objectValue);
    root["music"] = musicOn;
    // "items" (and an item's "records") only become arrays by appending to them, so an empty
    // store writes null; the loader reads null as no items.
    Json::Value& list = root["items"];
    for (const auto& [name, item] : items) {
        Json::Value entry(Json::objectValue);
        entry["name"] = name;
        Json::Value& records = entry["records"];
        for (const GameRecord& record : item.records) {
            Json::Value value(Json::objectValue);
            value["level"] = Json::Int(record.level);
            value["stars"] = Json::UInt(record.stars);
            value["time"] = Json::UInt(record.time);
            records.append(value);
        }
        list.append(entry);
    }
    std::ostringstream text;
    Json::StyledStreamWriter("\t").write(text, root);

    if (keepBeforeWrite) {
        if (!keepDamagedFile(path)) {
            unsavedReason = "the old records file could not be kept aside";
            return;
        }
        keepBeforeWrite = false;
    }
    // A temporary file renamed over the old one: a crash mid-write leaves the old or the new file.
    if (engine::Files::writeFileAtomically(path, text.str())) {
        unsavedReason.clear();
        lastWrite = engine::Files::lastHandedOnSave();
    } else {
        unsavedReason = saveFailureInWords(errno);
    }
}

std::string GameData::getUnsavedReason() const {
    if (!unsavedReason.empty())
        return unsavedReason;
    return engine::Files::handedOnSave(lastWrite).failure;
}

bool GameData::isSavePending() const {
    return unsavedReason.empty() && engine::Files::handedOnSave(lastWrite).pending;
}

std::string& GameData::savingOffReason() {
    static std::string reason;
    return reason;
}

void GameData::turnSavingOff(const std::string& reason) {
    savingOffReason() = reason;
}

void GameData::switchMusic() {
    musicOn = !musicOn;
    save();
}

bool GameData::keepDamagedFile(const std::string& path) {
    if (!pathExists(path))
        return true;  // gone since start-up: nothing left to keep
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        std::string kept = path + ".bad" + (n == 0 ? "" : "." + std::to_string(n));
        // A hard link keeps the old file without reading it and cannot overwrite a copy.
        if (::link(path.c_str(), kept.c_str()) == 0) {
            ENGINE_LOG_INFO("data", "kept the damaged %s as %s", kFileName, kept.c_str());
            return true;
        }
        if (errno == EEXIST)
            continue;
        // No hard links on this file system: move the file there instead.
        if (!pathExists(kept) && ::rename(path.c_str(), kept.c_str()) == 0) {
            ENGINE_LOG_INFO("data", "kept the damaged %s as %s", kFileName, kept.c_str());
            return true;
        }
        break;
    }
    ENGINE_LOG_ERROR("data", "cannot keep the damaged %s aside (%s); not replacing it", kFileName,
                     std::strerror(errno));
    return false;
}
