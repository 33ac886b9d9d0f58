#pragma once
// The records and settings store: the best result per picture and difficulty, the music switch
// and whether insane is open. The only state that survives a restart, kept in "game.json" in the
// save folder. A singleton, created and loaded on the first getInstance, kept until exit.

#include <cstdint>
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
    // Writes the whole store to "game.json" (atomically; a failed write leaves the old file),
    // after merging in the results the file holds by then (another game on the same folder).
    void save();
    void switchMusic();

    bool isMusicOn() const { return musicOn; }
    bool IsInsanceEnable() const { return insaneEnabled; }
    const std::map<std::string, ImageItem>& getAllRecords() const { return items; }

    // Why the last change is not on disk (in words for the player, e.g. "the disk is full"), or
    // empty when everything is saved or the save is still pending. A failed save is tried again
    // at the next change.
    std::string getUnsavedReason() const;
    // Whether the last save is written but not yet confirmed by the storage the host keeps the
    // folder in (the browser's); getUnsavedReason tells how it went once this turns false.
    bool isSavePending() const;
    // Keeps every later save from writing (this game is not the one that holds the records
    // folder); `reason` becomes the unsaved reason of each change. Empty turns saving back on.
    // Outlives resetInstance.
    static void turnSavingOff(const std::string& reason);
    // The reason given to turnSavingOff, or empty while saving is on.
    static const std::string& savingOffNote() { return savingOffReason(); }

    // Loads "game.json"; use getInstance (the passkey keeps others from constructing one).
    explicit GameData(Passkey);
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

private:
    static std::string filePath();
    static std::string& savingOffReason();
    void load();
    // Keeps the file found at start-up under a free "game.json.bad*" name before it is replaced,
    // when it could not be read whole. False when that failed (the file must not be replaced).
    bool keepDamagedFile(const std::string& path);

    std::map<std::string, ImageItem> items;
    bool musicOn = true;
    bool insaneEnabled = false;
    // Set when the file found at start-up was damaged: it is kept aside before the first write.
    bool keepBeforeWrite = false;
    std::string unsavedReason;
    // The host's number of the last write (see engine::Files::lastHandedOnSave), 0 for none.
    uint64_t lastWrite = 0;
};
