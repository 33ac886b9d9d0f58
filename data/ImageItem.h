#pragma once
// The stored results of one picture: at most one per difficulty, in the order first stored.

#include <string>
#include <vector>

#include "data/GameRecord.h"

struct ImageItem {
    std::string name;  // picture file name, as in the catalogue
    std::vector<GameRecord> records;
};
