#pragma once
// A group of joined pieces that move as one: its children are its pieces, held in the order they
// joined. Owned by the board; once another group has taken over its pieces it is off the board
// and inert until the board drops it.

#include "board/GroupEffects.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class Touch;
}  // namespace engine

class Puzzle;
class PuzzleItem;

// A group of pieces on the board; piece positions are in the group's coordinates.
class PuzzleContainer : public engine::Node {
public:
    // A new, empty, autoreleased group.
    static PuzzleContainer* create();

    PuzzleContainer() = default;
    ~PuzzleContainer() override;

    // Makes `item` a child of this group where it stands and names this group as its group.
    void addItem(PuzzleItem* item);
    // Whether any of the group's pieces is hit (asked in the order they joined).
    bool isTouched(const engine::Touch* touch) const;
    // Runs the snap tests of every piece, top, bottom, left, right each; may merge groups.
    void split(Puzzle* board, int gridSize);
    // Takes over the pieces of `other`, shifted by `shift` into this group's coordinates, and
    // plays the merge sound. This group keeps its place; `other` leaves the board, merged. Does
    // nothing when `other` was merged already (or is this group).
    void merge(PuzzleContainer* other, engine::Vec2 shift);
    // Whether another group has taken over this group's pieces.
    bool beMerged() const { return merged; }

    // The pieces in the order they joined; a merged group keeps the list it had.
    const engine::RefVector<PuzzleItem>& getPuzzleItems() const { return puzzleItems; }

    // The group's shadow, lift and snap highlight (presentation only).
    GroupEffects& getEffects() { return effects; }
    const GroupEffects& getEffects() const { return effects; }

    // Draws the effects under and over the pieces (when shown), and the pieces.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) override;

private:
    engine::RefVector<PuzzleItem> puzzleItems;
    bool merged = false;
    GroupEffects effects;
};
