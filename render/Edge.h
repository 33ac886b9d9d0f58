#pragma once
// One side of a jigsaw piece and the grid conventions shared by the board and the piece renderers.
//
// Grid conventions: an n x n board; rows count from the top of the picture (row 0 = top row),
// columns from the left; grid index = row * n + column; a piece is picture width / n by picture
// height / n (floats, never rounded); y points up, so the neighbour above sits at +h, the one
// below at -h, the one to the right at +w and the one to the left at -w. The four edges of a
// piece always travel in the order top, bottom, left, right.

namespace engine {
class Texture;
}  // namespace engine

// Side kind codes. A piece's bottom and right sides are drawn at random (1 or 4); the top side of
// the piece below and the left side of the piece to the right take the partner kind.
// Inside the mask's area a piece keeps its picture where the mask is opaque or transparent.
constexpr int kEdgeKeepOpaque = 0;               // top/left facing a neighbour's 1
constexpr int kEdgeKeepTransparent = 1;          // bottom/right, mask as stored
constexpr int kEdgeFlat = 2;                     // border side, no mask
constexpr int kEdgeMirroredKeepTransparent = 3;  // top/left facing a neighbour's 4
constexpr int kEdgeMirroredKeepOpaque = 4;       // bottom/right, mask mirrored

// One side of a piece: its kind code and the mask picture that shapes the cut. Plain value,
// copied everywhere; `mask` is not owned (the texture cache keeps it alive).
struct Edge {
    int kind = kEdgeFlat;
    engine::Texture* mask = nullptr;
};

// The kind the facing side of the neighbour takes: 1 gives 0, anything else (that is 4) gives 3.
constexpr int partnerKind(int kind) {
    return kind == kEdgeKeepTransparent ? kEdgeKeepOpaque : kEdgeMirroredKeepTransparent;
}

// The edge the neighbour below (for a bottom edge) or to the right (for a right edge) takes.
inline Edge partnerEdge(const Edge& edge) {
    return Edge{partnerKind(edge.kind), edge.mask};
}

// The four sides of one piece.
struct PieceSides {
    Edge top;
    Edge bottom;
    Edge left;
    Edge right;
};

// The sides of the piece in (row, column) of a gridSize x gridSize cut: on top and on the left
// the partners of `bottomAbove` (the bottom side of the piece above) and `rightBefore` (the
// right side of the piece to the left), on the bottom and on the right a cut drawn with `coin`
// (a function giving 0 or 1: 0 is kind 1, 1 is kind 4; the bottom is drawn first), flat sides on
// the border. The board, the piece-sheet tool and the piece tests all cut with this rule.
template <typename Coin>
PieceSides cutPieceSides(int row, int column, int gridSize, Edge bottomAbove, Edge rightBefore,
                         engine::Texture* mask, Coin&& coin) {
    PieceSides sides;
    if (row > 0)
        sides.top = partnerEdge(bottomAbove);
    if (column > 0)
        sides.left = partnerEdge(rightBefore);
    if (row < gridSize - 1)
        sides.bottom = Edge{coin() == 0 ? kEdgeKeepTransparent : kEdgeMirroredKeepOpaque, mask};
    if (column < gridSize - 1)
        sides.right = Edge{coin() == 0 ? kEdgeKeepTransparent : kEdgeMirroredKeepOpaque, mask};
    return sides;
}

// A piece's grid index.
constexpr int gridIndex(int row, int column, int gridSize) {
    return row * gridSize + column;
}

// Which sides of the piece in (column, row) lie on the picture's border.
constexpr bool isTopBorder(int row) {
    return row == 0;
}
constexpr bool isBottomBorder(int row, int gridSize) {
    return row == gridSize - 1;
}
constexpr bool isLeftBorder(int column) {
    return column == 0;
}
constexpr bool isRightBorder(int column, int gridSize) {
    return column == gridSize - 1;
}
