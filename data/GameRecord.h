#pragma once
// One result of a solved puzzle, as the records store keeps it.

#include <cstdint>

#include "data/GameLevel.h"

struct GameRecord {
    uint32_t stars = 0;  // 1 to 3 as the board awards them
    uint32_t time = 0;   // whole seconds
    GameLevel level = kGameLevelEasy;
};
