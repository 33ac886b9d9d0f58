#pragma once
// The picture catalogue: the packages of each difficulty, the star time limits per grid size and
// the result sounds, read once from "package.json" and "score.json". A singleton, created and
// loaded on the first getInstance, kept until exit; only the picture order changes afterwards.

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

#include "data/DataSingleton.h"
#include "data/Package.h"

class LoadProblems;

class PackageDataManager {
    struct Passkey {};
    friend class DataSingleton<PackageDataManager>;

public:
    static PackageDataManager* getInstance();
    // Drops the catalogue so that the next getInstance reads the content files again. For tests
    // and tools; references from the old catalogue become invalid.
    static void resetInstance();
    // Whether the catalogue has been made (and loaded) yet.
    static bool hasInstance();

    // Package `index` of difficulty `level`; an empty package when either is out of range.
    const Package& getPackage(int level, int index) const;
    int getPackageCount(int level) const;
    // Pages of the package list at four packages per page.
    int getPageCount(int level) const;
    // Time limits (three stars below entry 0, two below entry 1) for an n by n board. Always at
    // least two entries; n outside the rows read is clamped to the nearest row.
    const std::vector<int>& getStarTime(int n) const;
    // Sound for a result of `stars` stars (1 to 3); clamped to the sounds there are.
    const std::string& getMusic(int stars) const;
    // Orders every package's pictures: unplayed at that difficulty first (by name), then by stars.
    void sortImage();

    // Loads the catalogue; use getInstance (the passkey keeps others from constructing one).
    explicit PackageDataManager(Passkey);
    PackageDataManager(const PackageDataManager&) = delete;
    PackageDataManager& operator=(const PackageDataManager&) = delete;

private:
    void loadPackages();
    void loadPlayerPackages();
    // Appends one list of packages per element of the file's "levels" array to `lists`.
    static void readLevels(const std::optional<Json::Value>& root, bool ownPictures,
                           LoadProblems& problems, std::vector<std::vector<Package>>& lists);
    void loadScores();

    std::vector<std::vector<Package>> levels;
    std::vector<std::vector<int>> starTimes;
    std::vector<std::string> music;
};
