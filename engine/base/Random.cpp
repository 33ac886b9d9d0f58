/*
 * Draws from one Mersenne Twister shared by all callers, seeded from the system's random device
 * until setRandomSeed reseeds it.
 */
#include "engine/base/Random.h"

#include <random>

namespace engine {
namespace {

std::mt19937& generator() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

int randomInt(int min, int max) {
    return std::uniform_int_distribution<int>(min, max)(generator());
}

float randomFloat(float min, float max) {
    // Negated so that a NaN bound also returns min, without drawing a number.
    if (!(min < max))
        return min;
    float value = std::uniform_real_distribution<float>(min, max)(generator());
    return value > max ? max : value;
}

void setRandomSeed(uint32_t seed) {
    generator().seed(seed);
}

}  // namespace engine
