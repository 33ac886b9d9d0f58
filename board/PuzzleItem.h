#pragma once
// One jigsaw piece: its cell in the grid, its size and four sides, shown as the piece image made
// for it once at creation. Owned by the group that holds it (PuzzleContainer); the board's index
// only points at it.

#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "render/Edge.h"

namespace engine {
struct AlphaCopy;
class RenderTexture;
class RenderTextureAtlas;
class Texture;
class Touch;
}  // namespace engine

class Puzzle;
class PuzzleContainer;

// Snap tolerance in scene units: a dropped piece joins its true neighbour when it lies closer
// than this to its place next to it.
constexpr float kSnapTolerance = 25.0f;

// How far the drawn part of a piece image reaches beyond the diamond inscribed in the image:
// far enough to take in the piece's 2-pixel rim (and its smoothed edge) at the corners of the
// cell, which lie on that diamond. Everything of the image outside it is transparent.
constexpr float kImageDiamondMargin = 3.5f;

// The part of a `width` x `height` piece image that is drawn, in the image's pixels from its
// bottom-left corner: the inscribed diamond grown by kImageDiamondMargin and cut to the image
// (an octagon), its points in counter-clockwise order.
std::vector<engine::Vec2> imageOutline(float width, float height);

// A piece of the board; its origin is the centre of its cell, and its touch area is the diamond
// with the corners (0, h), (w, 0), (0, -h), (-w, 0) around it.
class PuzzleItem : public engine::Node {
public:
    // A new autoreleased piece with its image rendered; `gridSize` is only passed on to the
    // image composer, and `atlas` (if any) holds the image. Never fails: a piece whose image
    // cannot be made is logged and has none.
    static PuzzleItem* create(int column, int row, float itemWidth, float itemHeight,
                              engine::Texture* picture, Edge top, Edge bottom, Edge left,
                              Edge right, int gridSize,
                              engine::RenderTextureAtlas* atlas = nullptr);
    // The same, showing `image`, made for it by a PieceImageBatch of the board's picture and
    // grid size; with a null image the piece is logged and has none.
    static PuzzleItem* create(int column, int row, float itemWidth, float itemHeight, Edge top,
                              Edge bottom, Edge left, Edge right, int gridSize,
                              engine::RenderTexture* image);

    PuzzleItem(int column, int row, float itemWidth, float itemHeight, Edge top, Edge bottom,
               Edge left, Edge right);
    ~PuzzleItem() override;

    // Whether the touch lies inside the piece's diamond (even-odd crossing test).
    bool isTouched(const engine::Touch* touch) const;
    // The same test for a point in the piece's own coordinates.
    bool containsLocalPoint(engine::Vec2 point) const;
    // Whether the piece image is drawn (more opaque than not) at `point`, in the piece's own
    // coordinates: worked out from the piece's sides and `mask`, the alpha of its sides' mask
    // picture, the way the image is cut, so that nothing is read back from the GPU. The 2-pixel
    // rim around the cut is not counted.
    bool isOpaqueAt(engine::Vec2 point, const engine::AlphaCopy& mask) const;

    Edge topEdge() const { return top; }
    Edge bottomEdge() const { return bottom; }
    Edge leftEdge() const { return left; }
    Edge rightEdge() const { return right; }

    int getColumn() const { return column; }
    int getRow() const { return row; }
    float getItemWidth() const { return itemWidth; }
    float getItemHeight() const { return itemHeight; }

    // The piece image (a child of the piece, not owned here), or null when it could not be made.
    engine::RenderTexture* getImage() const { return image; }

    // The group that holds the piece (not owned); set by PuzzleContainer::addItem.
    PuzzleContainer* getPuzzleContainer() const { return container; }
    void setPuzzleContainer(PuzzleContainer* value) { container = value; }

    // Snap test against the piece `index` of `board`, which belongs `expected` away from this
    // one: when it lies closer than kSnapTolerance to that place and in another group, that group
    // takes over this piece's group.
    void split(Puzzle* board, int index, engine::Vec2 expected);
    // The snap test of one side, run only when the piece has a neighbour on that side.
    void splitTop(Puzzle* board, int gridSize);
    void splitRight(Puzzle* board, int gridSize);
    void splitBottom(Puzzle* board, int gridSize);
    void splitLeft(Puzzle* board, int gridSize);

private:
    // Shows `image` centred on the piece; logs when there is none.
    void showImage(engine::RenderTexture* image, int gridSize);

    int column = 0;
    int row = 0;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    PuzzleContainer* container = nullptr;    // not owned
    engine::RenderTexture* image = nullptr;  // not owned: a child
    Edge top;
    Edge bottom;
    Edge left;
    Edge right;
};
