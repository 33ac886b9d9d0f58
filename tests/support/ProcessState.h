#pragma once
// The process-wide state tests touch, put back between tests: the engine loop (scenes, actions,
// listeners), the texture cache, the audio engine, the file folders, the catalogue and the
// records store, the game's drawing switches (effects, bevel, settled-groups cache, shape
// program) and the environment variables tests set for SDL.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ProcessState {
public:
    // Notes the environment as it is before the first test.
    void remember();
    // Puts everything back: singletons closed or emptied, so that the next use starts them
    // afresh, and the environment as remembered.
    void restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The game's drawing switches as they were at start-up.
    bool effectsShown = true;
    bool bevelShown = false;
    bool settledCacheEnabled = true;
};

}  // namespace testing_support
