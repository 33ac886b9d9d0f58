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
