#pragma once
// Drops that solve a board as a player would: each puts one piece of a group exactly at its
// place beside a true neighbour in another group. Shared by the board's solve test and the soak
// benchmark, which drag them through the touch dispatch.

#include <vector>

#include "engine/base/Types.h"

class Puzzle;

namespace testing_support {

struct SnapMove {
    engine::Vec2 grab;   // world point to press: a piece centre where its group is on top
    engine::Vec2 delta;  // movement of the finger
    bool keepsOriginOnBoard = true;  // the group's origin stays a unit inside the board
};

// Every such drop of `board`, the topmost groups first; those that keep the group's origin on
// the board come before the others (the board may hold a group back at its edge).
std::vector<SnapMove> findSnapMoves(Puzzle* board);

}  // namespace testing_support
