#include "data/GameData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <utility>

#include "data/JsonText.h"
#include "data/LoadProblems.h"
#include "data/PackageDataManager.h"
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
        if (std::optional<GameRecord> record = readRecord(value, problems)) {
            item.records.push_back(*record);
        }
    }
    return item;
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
    const std::string path = filePath();
    std::optional<std::string> text = engine::Files::getInstance()->readText(path);
    if (!text) {
        if (pathExists(path)) {
            ENGINE_LOG_WARN("data",
                            "%s cannot be read; starting with no records, the file is "
                            "kept aside before the next save",
                            kFileName);
            keepBeforeWrite = true;
        }
        return;
    }

    LoadProblems problems(kFileName);
    std::string error;
    std::optional<Json::Value> root = parseJsonText(*text, error);
    if (!root) {
        problems.add("not valid JSON (" + error + ")");
    } else if (!root->isObject()) {
        problems.add("the top level is not an object");
    } else {
        try {
            const Json::Value& music = (*root)["music"];
            if (music.isNull()) {
                // Every write stores the switch; a file without it reads as off.
                musicOn = false;
            } else if (music.isBool()) {
                musicOn = music.asBool();
            } else {
                problems.add("\"music\" is not a boolean");
            }

            const Json::Value& list = (*root)["items"];
            if (!list.isNull() && !list.isArray()) {
                problems.add("\"items\" is not an array");
            } else {
                for (const Json::Value& entry : list) {
                    std::optional<ImageItem> item = readItem(entry, problems);
                    if (!item)
                        continue;
                    // The first item of a name wins; a later one would be dropped by the next
                    // write, so it counts as damage and the file is kept.
                    auto [kept, inserted] = items.emplace(item->name, std::move(*item));
                    if (!inserted) {
                        problems.add("a second item named " + kept->first);
                        continue;
                    }
                    // Only kept records open insane, so that it stays open after the next
                    // write and restart.
                    for (const GameRecord& record : kept->second.records) {
                        if (record.level == kGameLevelMedium)
                            insaneEnabled = true;
                    }
                }
            }
        } catch (const std::exception& thrown) {
            // Type checks above precede every access; this only guards against a reader quirk.
            problems.add(std::string("unexpected content (") + thrown.what() + ")");
        }
    }
    if (!problems.empty()) {
        keepBeforeWrite = true;
        problems.log(root && root->isObject()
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
        if (record.time >= stored.time)
            return;
        stored = record;
        save();
        return;
    }
    found->second.records.push_back(record);
    save();
    PackageDataManager::getInstance()->sortImage();
}

void GameData::save() {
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

    const std::string path = filePath();
    if (keepBeforeWrite) {
        if (!keepDamagedFile(path))
            return;
        keepBeforeWrite = false;
    }
    // A temporary file renamed over the old one: a crash mid-write leaves the old or the new file.
    (void)engine::Files::writeFileAtomically(path, text.str());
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
