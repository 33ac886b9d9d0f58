#pragma once
// Plans the drags that solve a board when only the pieces' starting places are known (the real
// binary only logs them): a model of the board's pick, snap and drawing-order rules, carried
// forward drag by drag. Each planned drag takes one group by a point where no group drawn above
// it comes near and drops it on its place in the solved picture, centred on `solvedCentre`.

#include <optional>
#include <vector>

#include "engine/base/Types.h"

namespace testing_support {

class DragPlan {
public:
    struct Drag {
        engine::Vec2 from;
        engine::Vec2 to;
    };

    // `starts` are the world positions of the pieces by grid index, w by h the piece size, and
    // `area` the world rectangle where presses may land (the board area).
    DragPlan(int gridSize, float w, float h, const std::vector<engine::Vec2>& starts,
             engine::Rect area, engine::Vec2 solvedCentre);

    // The drags that solve the board from here, found by trying the order in which the groups
    // are placed (a group can only be taken where none drawn above it lies); nothing when no
    // order works within `budget` tried drags. Where the groups cannot all be taken, single
    // pieces are moved out of the way to a corner first, and the picture may be put together
    // a little above or below `solvedCentre`. Boards that no such order solves (many pieces
    // lying over each other) are put together where they lie instead (see assemble).
    std::optional<std::vector<Drag>> solve(int budget = 20000) const;
    // The drags that put the board together around the group of piece 0 wherever it lies, as a
    // player would: a neighbour's group is brought to it, or it to the neighbour; where every
    // neighbour lies hidden, the group covering one is moved off it. Nothing when `most` drags
    // are not enough.
    std::optional<std::vector<Drag>> assemble(int most = 400) const;
    // Carries `drag` out on the model the way the board does.
    void apply(const Drag& drag);

    int groupCount() const;
    engine::Vec2 piecePosition(int index) const { return pos[static_cast<size_t>(index)]; }

private:
    struct Group {
        int z = 0;
        unsigned arrival = 0;
        std::vector<int> items;
        bool merged = false;
    };

    // One safe drag for each group that is not in its place yet, topmost group first.
    // With `parking`, drags of single pieces to a corner of the area instead.
    std::vector<Drag> candidates(bool parking) const;
    engine::Vec2 parkingSpot(int group) const;
    bool search(std::vector<Drag>& path, int& budget) const;
    engine::Vec2 target(int index) const;
    bool covers(int group, engine::Vec2 point, float reach) const;
    std::vector<int> drawOrder() const;
    // The group a press at `point` takes; with `margin`, -1 also when a group drawn above the
    // one taken comes within that fraction of a piece of the point, or when away from the middle
    // of the taken group's piece a group below reaches the point (it may be drawn there).
    int pick(engine::Vec2 point, float margin = 0.0f) const;
    void setZ(int group, int z);
    // A drag that takes `group` at a point of piece `item` where nothing drawn above comes near
    // and moves it by `shift`, keeping the press, the release and the group's origin (its first
    // piece, where the board clamps it) on the area; false when there is none.
    bool grab(int group, int item, engine::Vec2 shift, Drag& out) const;
    // Moves `group` to a place where it lies whole on the area; false when it cannot be taken.
    bool relocate(int group, unsigned& seed, Drag& out) const;
    // Moves a group that covers piece `item` off it; false when none can be moved.
    bool uncover(int item, unsigned& seed, Drag& out) const;
    void merge(int into, int from, engine::Vec2 shift);

    int n;
    float w, h;
    engine::Rect area;
    engine::Vec2 centre;
    std::vector<engine::Vec2> pos;
    std::vector<int> groupOf;
    std::vector<Group> groups;
    std::vector<int> containers;
    unsigned arrivals = 0;
    int parked = 0;
};

}  // namespace testing_support
