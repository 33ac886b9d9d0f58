#pragma once
// Starts the engine without a window, for tests, benchmarks and tools: an offscreen GL surface
// showing the application's design area one unit per pixel, silent audio unless the environment
// asks for another driver.

#include <string>

#include "engine/base/Types.h"

namespace engine {

// Opens the offscreen window and hands it to the controller (once; later calls only report whether
// it is there). False, with the window's log line, when no GL context can be had.
[[nodiscard]] bool startHeadless(const std::string& title, Size designSize);

}  // namespace engine
