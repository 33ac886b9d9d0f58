#include "render/ItemTextureManager.h"

#include "render/PieceImageBatch.h"

using namespace engine;

ItemTextureManager* ItemTextureManager::getInstance() {
    static ItemTextureManager instance;
    return &instance;
}

RenderTexture* ItemTextureManager::getTextrue(int column, int row, int gridSize, Texture* picture,
                                              Edge top, Edge bottom, Edge left, Edge right,
                                              RenderTextureAtlas* atlas) {
    // A batch of one: the shape goes through the shared shape page, the rim into the image.
    PieceImageBatch batch(picture, gridSize, atlas);
    RenderTexture* image = batch.add(column, row, top, bottom, left, right);
    if (image)
        batch.render();
    return image;
}
