#pragma once
// The enlarged picture of the puzzle and records screens: from a thumbnail, the picture grows to
// its own pixel size in the middle of the screen over a dimming layer that takes every touch;
// a tap on it (once it has grown) shrinks it back onto the thumbnail and removes the layer.
// Neither tap makes a sound.

#include <cstdint>
#include <string>

namespace engine {
class Layout;
class Node;
class Scene;
}  // namespace engine

// Seconds of each half of the zoom.
constexpr float kPictureZoomSeconds = 0.5f;
// Opacity (of 255) of the black dimming layer under the enlarged picture.
constexpr uint8_t kPictureZoomDimming = 80;

// Shows `picture` enlarged from `thumbnail` over `screen`; the dimming layer is named
// `layerName` and returned (it removes itself once the picture is back).
engine::Layout* showPictureZoom(engine::Scene* screen, engine::Node* thumbnail,
                                const std::string& picture, const char* layerName);
