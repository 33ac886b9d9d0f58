#pragma once
// The records and settings store: the best result per picture and difficulty, the music switch
// and whether insane is open. The only state that survives a restart, kept in "game.json" in the
// save folder. A singleton, created and loaded on the first getInstance, kept until exit.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/DataSingleton.h"
#include "data/GameRecord.h"
#include "data/ImageItem.h"

class GameData {
    struct Passkey {};
    friend class DataSingleton<GameData>;

public:
    static GameData* getInstance();
    // Drops the store so that the next getInstance loads "game.json" again. For tests and tools
    // that change the save folder or the file; pointers from the old store become invalid.
    static void resetInstance();

    // The first record of `name` at `level`, or null. Valid until the next change of the store.
    const GameRecord* getGameRecord(GameLevel level, const std::string& name) const;
    // Stores a result: the first at its difficulty, or one strictly faster than the stored one.
    void save(const std::string& name, GameRecord record);
    // Writes the whole store to "game.json" (atomically; a failed write leaves the old file).
    void save();
    void switchMusic();

    bool isMusicOn() const { return musicOn; }
    bool IsInsanceEnable() const { return insaneEnabled; }
    const std::map<std::string, ImageItem>& getAllRecords() const { return items; }

    // Loads "game.json"; use getInstance (the passkey keeps others from constructing one).
    explicit GameData(Passkey);
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

private:
    static std::string filePath();
    void load();
    // Keeps the file found at start-up under a free "game.json.bad*" name before it is replaced,
    // when it could not be read whole. False when that failed (the file must not be replaced).
    bool keepDamagedFile(const std::string& path);

    std::map<std::string, ImageItem> items;
    bool musicOn = true;
    bool insaneEnabled = false;
    // Set when the file found at start-up was damaged: it is kept aside before the first write.
    bool keepBeforeWrite = false;
};
