#pragma once
// The mouse pointer on the puzzle screen: an open hand over a piece that a press would pick up,
// a closed hand while a group is dragged, the arrow anywhere else (and on every other screen).

#include <optional>

#include "engine/base/Types.h"
#include "engine/platform/Cursor.h"

class PuzzleScene;

// The shape for the pointer at `pointer` (design units; nothing when it is outside the window)
// over `scene` (null when the running screen is not a puzzle screen).
engine::CursorShape pointerShapeFor(PuzzleScene* scene, std::optional<engine::Vec2> pointer);

// Updates the pointer's shape every frame from now on.
void followPointerEveryFrame();
