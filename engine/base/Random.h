#pragma once
// Uniform random numbers for the game, from one seedable generator.

#include <cstdint>

namespace engine {

// A whole number in [min, max], both ends included.
int randomInt(int min, int max);
// A float in [min, max].
float randomFloat(float min, float max);
// Restarts the sequence; tests use it to make boards repeatable.
void setRandomSeed(uint32_t seed);

}  // namespace engine
