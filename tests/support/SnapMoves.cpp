/*
 * Lists the drags that would bring a group into line with a neighbouring piece of another group.
 * Groups are taken from the top down, a visible grab point is looked for in each, and every open
 * side of its pieces yields one move. Moves that keep the group on the board come first in the
 * result.
 */
#include "tests/support/SnapMoves.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"

using namespace engine;

namespace testing_support {
namespace {

// The board's groups, topmost first.
std::vector<PuzzleContainer*> topmostFirst(const Puzzle* board) {
    std::vector<PuzzleContainer*> groups(board->getContainers().begin(),
                                         board->getContainers().end());
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PuzzleContainer* a, const PuzzleContainer* b) {
                         // The higher draw order wins, and among equals the group inserted later.
                         if (a->getDrawOrder() != b->getDrawOrder())
                             return a->getDrawOrder() > b->getDrawOrder();
                         return a->getInsertionOrder() > b->getInsertionOrder();
                     });
    return groups;
}

}  // namespace

std::vector<SnapMove> findSnapMoves(Puzzle* board) {
    const int n = board->getGridSize();
    const Size size = board->getContentSize();
    std::vector<SnapMove> inside, outside;
    for (PuzzleContainer* group : topmostFirst(board)) {
        // The first piece centre at which the board finds this very group. A group covered at all
        // its piece centres cannot be picked up there and yields no moves.
        std::optional<Vec2> grab;
        for (const PuzzleItem* item : group->getPuzzleItems()) {
            const Vec2 centre = item->convertToWorldSpace(Vec2(0, 0));
            if (board->groupAt(centre) == group) {
                grab = centre;
                break;
            }
        }
        if (!grab)
            continue;
        for (const PuzzleItem* item : group->getPuzzleItems()) {
            const int r = item->getRow(), c = item->getColumn();
            const float w = item->getItemWidth(), h = item->getItemHeight();
            struct Side {
                int row, column;
                Vec2 expected;  // the neighbour's centre from this piece's
            };
            // The y axis points up, so the row before lies at +h and the row after at -h.
            const Side sides[4] = {
                {r - 1, c, {0, h}}, {r + 1, c, {0, -h}}, {r, c - 1, {-w, 0}}, {r, c + 1, {w, 0}}};
            for (const Side& side : sides) {
                if (side.row < 0 || side.row >= n || side.column < 0 || side.column >= n)
                    continue;
                // Pieces are numbered row by row: on a 4 x 4 board, row 1 and column 2 give piece
                // 6.
                const PuzzleItem* neighbour = board->getPuzzleItem(side.row * n + side.column);
                if (neighbour->getPuzzleContainer() == group)
                    continue;
                // The shift that puts this piece where the neighbour expects it. With w = 50, a
                // piece at (100, 100) and its right neighbour at (300, 120), it is (300 - 50 -
                // 100, 120 - 0 - 100) = (150, 20).
                const Vec2 delta = neighbour->convertToWorldSpace(Vec2(0, 0)) - side.expected -
                                   item->convertToWorldSpace(Vec2(0, 0));
                const Vec2 origin = group->getPosition() + delta;
                // The group's origin is measured from the board's centre and must stay 1 unit
                // inside the edge: on a board 600 wide, x may run from -299 to 299.
                const bool onBoard = std::fabs(origin.x) <= size.width / 2 - 1 &&
                                     std::fabs(origin.y) <= size.height / 2 - 1;
                (onBoard ? inside : outside).push_back(SnapMove{*grab, delta, onBoard});
            }
        }
    }
    // Appending keeps the topmost-first order within both parts.
    inside.insert(inside.end(), outside.begin(), outside.end());
    return inside;
}

}  // namespace testing_support
