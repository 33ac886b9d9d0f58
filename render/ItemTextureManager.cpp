#include "render/ItemTextureManager.h"

#include <initializer_list>

#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/RenderTextureAtlas.h"
#include "render/AlphaItemRender.h"
#include "render/ItemRender.h"
#include "render/StrokeRender.h"

using namespace engine;

ItemTextureManager* ItemTextureManager::getInstance() {
    static ItemTextureManager instance;
    return &instance;
}

RenderTexture* ItemTextureManager::getTextrue(int column, int row, int gridSize, Texture* picture,
                                              Edge top, Edge bottom, Edge left, Edge right,
                                              RenderTextureAtlas* atlas) {
    if (!picture || gridSize <= 0) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece without a picture or with grid size %d",
                        gridSize);
        return nullptr;
    }
    const Size pictureSize = picture->getContentSize();
    const float cellWidth = pictureSize.width / static_cast<float>(gridSize);
    const float cellHeight = pictureSize.height / static_cast<float>(gridSize);
    const int targetWidth = static_cast<int>(cellWidth + cellWidth);
    const int targetHeight = static_cast<int>(cellHeight + cellHeight);
    if (targetWidth <= 0 || targetHeight <= 0) {
        ENGINE_LOG_WARN("pieces", "a %g x %g picture is too small for a %d x %d cut",
                        pictureSize.width, pictureSize.height, gridSize, gridSize);
        return nullptr;
    }
    Renderer* renderer = Controller::getInstance()->getRenderer();

    // ---- shape: the picture region, cut by the four side masks --------------------------------
    RenderTexture* shape = RenderTexture::create(targetWidth, targetHeight);
    ItemRender* mesh = ItemRender::create();
    AlphaItemRender* leftMask = AlphaItemRender::create();
    AlphaItemRender* rightMask = AlphaItemRender::create();
    AlphaItemRender* topMask = AlphaItemRender::create();
    AlphaItemRender* bottomMask = AlphaItemRender::create();
    if (!shape || !mesh || !leftMask || !rightMask || !topMask || !bottomMask) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece image of %d x %d pixels", targetWidth,
                        targetHeight);
        return nullptr;
    }
    mesh->setParam(column, row, gridSize, picture);
    leftMask->setEdge(left);
    rightMask->setEdge(right);
    topMask->setEdge(top);
    bottomMask->setEdge(bottom);

    // Every mask sits on the midpoint of its side, one cell in size. Top and bottom are turned a
    // quarter clockwise and scaled first, so the turned diamond is again one cell wide and high.
    const Size cell{cellWidth, cellHeight};
    for (AlphaItemRender* mask : {leftMask, rightMask, topMask, bottomMask}) {
        mask->setContentSize(cell);
    }
    leftMask->setPosition(cellWidth / 2, cellHeight);
    rightMask->setPosition(cellWidth / 2 + cellWidth, cellHeight);
    topMask->setPosition(cellWidth, cellHeight / 2 + cellHeight);
    bottomMask->setPosition(cellWidth, cellHeight / 2);
    for (AlphaItemRender* mask : {topMask, bottomMask}) {
        mask->setRotation(90.0f);
        mask->setScale(cellHeight / cellWidth, cellWidth / cellHeight);
    }

    // The nodes have no parent, so their positions are the target's pixels.
    shape->beginWithClear(0, 0, 0, 0);
    for (Node* node :
         std::initializer_list<Node*>{mesh, leftMask, rightMask, topMask, bottomMask}) {
        node->visit(renderer, Mat4::identity());
    }
    // end() executes the queued drawing at once, so the shape is complete before the stroke
    // target samples it below.
    shape->end();

    // ---- stroke: the shape with its rim
    // ----------------------------------------------------------
    // The shape target is never in the atlas: the stroke target samples it while drawing, and a
    // texture must not be read and written in one draw.
    RenderTexture* stroke = nullptr;
    if (atlas && atlas->getSlotWidth() == targetWidth && atlas->getSlotHeight() == targetHeight) {
        stroke = atlas->createRenderTexture();
    }
    if (!stroke)
        stroke = RenderTexture::create(targetWidth, targetHeight);
    StrokeRender* rim = StrokeRender::create(shape->getSprite()->getTexture());
    if (!stroke || !rim) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece image of %d x %d pixels", targetWidth,
                        targetHeight);
        return nullptr;
    }
    stroke->beginWithClear(0, 0, 0, 0);
    rim->visit(renderer, Mat4::identity());
    stroke->end();
    return stroke;
}
