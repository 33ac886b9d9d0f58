#pragma once
// A short line that tells the player something went wrong with their records (a result that
// could not be kept and why, or saving turned off in a second game) or with the content (a
// picture that could not be loaded): the game's font on a dark band, scaled down to fit `width`
// design units, anchored at its centre.

#include <functional>
#include <string>

namespace engine {
class Node;
}  // namespace engine

// Name of the notice node, for tests and screenshots.
constexpr const char* kNoticeLineName = "notice";

engine::Node* createNoticeLine(const std::string& text, float width);

// Runs `then` once the last save of the records is settled (written, or failed): at once, or,
// where the host's storage confirms saves later (the browser's), in the first frame after it has
// answered while `owner` is in the running scene (a watcher node added under `owner`).
void whenSaveIsSettled(engine::Node* owner, const std::function<void()>& then);
