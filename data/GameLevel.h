#pragma once
// The difficulty of a puzzle. Stored in the records file as a signed integer, so any value read
// from there fits; the game itself only uses the three named ones.

#include <cstdint>

using GameLevel = int32_t;

constexpr GameLevel kGameLevelEasy = 0;
constexpr GameLevel kGameLevelMedium = 1;
constexpr GameLevel kGameLevelInsane = 2;
// Difficulties the game offers; the catalogue always has at least this many package lists.
constexpr int kGameLevelCount = 3;
