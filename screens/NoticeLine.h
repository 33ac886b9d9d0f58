#pragma once
// A short line that tells the player something went wrong with their records (a result that
// could not be kept and why, or saving turned off in a second game): the game's font on a dark
// band, scaled down to fit `width` design units, anchored at its centre.

#include <string>

namespace engine {
class Node;
}  // namespace engine

// Name of the notice node, for tests and screenshots.
constexpr const char* kNoticeLineName = "notice";

engine::Node* createNoticeLine(const std::string& text, float width);
