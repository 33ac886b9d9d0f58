#pragma once
// Renders the images of many pieces of one cut together, so that a board costs a fixed number of
// passes per page of images rather than a few per piece. First every piece's shape goes into a
// scratch shape page, cleared once: its mesh drawn by the shape program, which applies the masks
// of its sides as it goes (sides cut with a second mask texture, or every side where the program
// is not available, are applied after by mask draws grouped by blend and mask). Then every
// piece's rim goes from there into the piece's own image, all the images of a page in one draw
// that takes the rim's five copies at once (StrokeRender's one-pass program). The batch makes
// the vertices of every pass itself, a few commands per pass whatever the number of pieces. Each
// image comes out as ItemTextureManager::getTextrue makes it.
//
// The shape page is one texture kept in the texture cache and reused by every batch: a grid of
// slots of the image size a margin apart, at most kShapePageMaxPixels. It holds the shapes of
// every piece of a cut of a picture up to 1024 x 1024; larger cuts are drawn in bands of the
// pieces it holds, a shape pass and a rim pass per band, so that the shape page stays small
// beside the images.
// Images are transparent until `render` has run; the batch holds them until then.

#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/RenderTextureAtlas.h"
#include "render/Edge.h"

class PieceImageBatch {
public:
    // The most pixels the shape page holds (4.5 M: the images of any cut of a 1024 x 1024 picture
    // with their gutters).
    static constexpr int kShapePageMaxPixels = 4608 * 1024;
    // Batches of at least this many pieces (every board but one of a single piece) read their
    // masks back once, to draw rims over the cell and its tabs only, not over the whole mesh.
    static constexpr size_t kMaskFootprintMinPieces = 2;
    // The texture cache key of the shape page.
    static constexpr const char* kShapePageKey = "render/piece-shape-page";

    // Whether batches draw the meshes with the shape program, which applies the masks as it
    // goes (on by default); off, every mask is a draw of its own after the meshes, for comparing.
    static void setShapeProgramEnabled(bool enabled);

    // Pieces of a `gridSize` x `gridSize` cut of `picture`. With an `atlas` whose slots have the
    // image size, the images are slots of its pages; otherwise each has a texture of its own.
    PieceImageBatch(engine::Texture* picture, int gridSize,
                    engine::RenderTextureAtlas* atlas = nullptr);
    // Draws what is still pending, so that no image is left empty.
    ~PieceImageBatch();
    PieceImageBatch(const PieceImageBatch&) = delete;
    PieceImageBatch& operator=(const PieceImageBatch&) = delete;

    // The image of the piece in `column` (from the left) and `row` (from the top) with its four
    // sides: an autoreleased render texture of trunc(2 x cell width) by trunc(2 x cell height)
    // pixels, drawn by the next `render`. Null (logged) when the batch has no picture, the grid
    // size is not positive or the image would be empty or larger than GL allows.
    engine::RenderTexture* add(int column, int row, Edge top, Edge bottom, Edge left, Edge right);

    // Adds a piece like `add`, but its image is made inside `render`, while the GPU draws the
    // shapes of its band (for the first image of an atlas page, the page itself), so that making
    // it overlaps the drawing. Returns the piece's number for getImageMadeInRender.
    size_t addImageMadeInRender(int column, int row, Edge top, Edge bottom, Edge left, Edge right);
    // The image of the piece `number` from addImageMadeInRender once `render` has run: as `add`
    // returns it, and null (logged) when it could not be made. The batch holds it while the batch
    // lives.
    engine::RenderTexture* getImageMadeInRender(size_t number) const;

    // Draws every image added since the last call; they are complete when it returns.
    void render();

private:
    // Where a mask can keep anything, read back from its pixels.
    struct MaskFootprint;
    // The steps of drawing one band, with what they share.
    class Band;
    // Piece::madeInRender of a piece whose image `add` made.
    static constexpr size_t kMadeAtAdd = static_cast<size_t>(-1);
    struct Piece {
        int column;
        int row;
        Edge top, bottom, left, right;
        engine::RefPtr<engine::RenderTexture> image;  // null until made, for one made in render
        size_t madeInRender;  // its number in imagesMadeInRender, or kMadeAtAdd
    };

    // A new image for a piece: a slot of the atlas, else a texture of its own; null (logged).
    // With `clearPageInPass`, an atlas page opened for it is cleared by the first pass that draws
    // into it (pagesToClear), not when it is opened.
    engine::RenderTexture* makeImage(bool clearPageInPass = false);
    // Clears the pages still in pagesToClear.
    void clearPagesLeft();

    // Reads `mask` back and finds where it can keep anything.
    static MaskFootprint findMaskFootprint(engine::Texture* mask);
    // The same, worked out once for the pixels of a texture made from pixels.
    static MaskFootprint keptMaskFootprint(engine::Texture* mask);
    // Draws `count` pieces from `first` through the shape page `page` (drawn by
    // `pageFramebuffer`), in slots of `columns` to a row, and makes the images asked for with
    // addImageMadeInRender. Each pass goes to the GPU whole: a pass split in two waits twice
    // for the slowest of the rasteriser's threads.
    void renderBand(engine::Texture* page, unsigned pageFramebuffer, Piece* first, size_t count,
                    int columns, const std::map<const engine::Texture*, MaskFootprint>& footprints);

    engine::RefPtr<engine::Texture> picture;
    int gridSize = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    int imageWidth = 0;
    int imageHeight = 0;
    bool usable = false;
    engine::RefPtr<engine::RenderTextureAtlas> atlas;
    std::vector<Piece> pending;
    std::vector<engine::RefPtr<engine::RenderTexture>> imagesMadeInRender;
    // Atlas pages opened for images made in render and not cleared yet, with a framebuffer that
    // draws into each.
    std::map<const engine::Texture*, unsigned> pagesToClear;
};
