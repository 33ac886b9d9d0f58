#pragma once
// Starts the engine without a window, for tests, benchmarks and tools: an offscreen GL surface of
// 720 x 1280 pixels showing the 720 x 1280 design area one unit per pixel, silent audio unless the
// environment asks for another driver.

#include <string>

namespace engine {

// Opens the offscreen view and hands it to the controller (once; later calls only report whether
// it is there). False, with the view's log line, when no GL context can be had.
[[nodiscard]] bool startHeadless(const std::string& title);

}  // namespace engine
