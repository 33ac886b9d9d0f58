#pragma once
// Renders the image of one jigsaw piece: the piece's region of the picture cut by its four side
// masks into a shape target, then copied with a 2-pixel rim into the returned target. Holds no
// state; one instance for the whole program.

#include "render/Edge.h"

namespace engine {
class RenderTexture;
class RenderTextureAtlas;
class Texture;
}  // namespace engine

class ItemTextureManager {
public:
    static ItemTextureManager* getInstance();

    // The image of the piece in `column` (from the left) and `row` (from the top) of a `gridSize`
    // x `gridSize` cut of `picture`: an autoreleased render texture of trunc(2 x cell width) by
    // trunc(2 x cell height) pixels with the cell centre at (cell width, cell height). Complete
    // when it returns. Null (logged) when there is no picture, the grid size is not positive or
    // the image would be empty or larger than GL allows.
    // With an `atlas` of that size the image is a slot of the atlas's shared page, so that the
    // pieces of one board are drawn together; otherwise, or when the atlas has no room, it has a
    // texture of its own.
    engine::RenderTexture* getTextrue(int column, int row, int gridSize, engine::Texture* picture,
                                      Edge top, Edge bottom, Edge left, Edge right,
                                      engine::RenderTextureAtlas* atlas = nullptr);

    ItemTextureManager(const ItemTextureManager&) = delete;
    ItemTextureManager& operator=(const ItemTextureManager&) = delete;

private:
    ItemTextureManager() = default;
};
