#include "board/PuzzleItem.h"

#include <algorithm>
#include <cmath>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "render/ItemTextureManager.h"

using engine::Vec2;

std::vector<Vec2> imageOutline(float width, float height) {
    const float halfW = width / 2.0f;
    const float halfH = height / 2.0f;
    const float reachX = halfW + kImageDiamondMargin;
    const float reachY = halfH + kImageDiamondMargin;
    // Where the grown diamond crosses the image's sides, measured from their middles.
    const float alongX = std::min(halfW, reachX * kImageDiamondMargin / reachY);
    const float alongY = std::min(halfH, reachY * kImageDiamondMargin / reachX);
    return {{halfW - alongX, 0.0f},  {halfW + alongX, 0.0f},   {width, halfH - alongY},
            {width, halfH + alongY}, {halfW + alongX, height}, {halfW - alongX, height},
            {0.0f, halfH + alongY},  {0.0f, halfH - alongY}};
}

namespace {

// How much of the picture a cut side keeps at `point` (pixels from the cell centre, y up) in its
// quarter of the piece: the mask is laid over the diamond on the side's midpoint with its texture
// corners (0, 0), (1, 0) and (0, 1) at `origin`, `alongU` and `alongV` (swapped across its
// diagonal for the mirrored kinds), and the side keeps its opaque or its transparent part.
float sideKeeps(const Edge& edge, const engine::AlphaCopy& mask, Vec2 point, Vec2 origin,
                Vec2 alongU, Vec2 alongV) {
    const Vec2 eu = alongU - origin, ev = alongV - origin, q = point - origin;
    const float det = eu.x * ev.y - ev.x * eu.y;
    if (det == 0.0f)
        return 0.0f;
    float u = (q.x * ev.y - ev.x * q.y) / det;
    float v = (eu.x * q.y - q.x * eu.y) / det;
    const bool mirrored =
        edge.kind == kEdgeMirroredKeepTransparent || edge.kind == kEdgeMirroredKeepOpaque;
    if (mirrored)
        std::swap(u, v);
    const float alpha = static_cast<float>(mask.at(u, v)) / 255.0f;
    const bool keepsTransparent =
        edge.kind == kEdgeKeepTransparent || edge.kind == kEdgeMirroredKeepTransparent;
    return keepsTransparent ? 1.0f - alpha : alpha;
}

}  // namespace

PuzzleItem* PuzzleItem::create(int column, int row, float itemWidth, float itemHeight,
                               engine::Texture* picture, Edge top, Edge bottom, Edge left,
                               Edge right, int gridSize, engine::RenderTextureAtlas* atlas) {
    PuzzleItem* item = engine::makeAutoreleased<PuzzleItem>(column, row, itemWidth, itemHeight, top,
                                                            bottom, left, right);
    item->showImage(ItemTextureManager::getInstance()->getTextrue(column, row, gridSize, picture,
                                                                  top, bottom, left, right, atlas),
                    gridSize);
    return item;
}

PuzzleItem* PuzzleItem::create(int column, int row, float itemWidth, float itemHeight, Edge top,
                               Edge bottom, Edge left, Edge right, int gridSize,
                               engine::RenderTexture* image) {
    PuzzleItem* item = engine::makeAutoreleased<PuzzleItem>(column, row, itemWidth, itemHeight, top,
                                                            bottom, left, right);
    item->showImage(image, gridSize);
    return item;
}

void PuzzleItem::showImage(engine::RenderTexture* image, int gridSize) {
    if (image) {
        image->setPosition(0.0f, 0.0f);
        // Only the part where the piece lies: the rest of the image is transparent.
        image->getSprite()->setDrawnPolygon(
            imageOutline(static_cast<float>(image->getPixelWidth()),
                         static_cast<float>(image->getPixelHeight())));
        addChild(image);
        this->image = image;
    } else {
        ENGINE_LOG_WARN("board", "piece (%d, %d) of %d x %d has no image; it stays invisible",
                        column, row, gridSize, gridSize);
    }
}

PuzzleItem::PuzzleItem(int columnIn, int rowIn, float itemWidthIn, float itemHeightIn, Edge topIn,
                       Edge bottomIn, Edge leftIn, Edge rightIn)
    : column(columnIn),
      row(rowIn),
      itemWidth(itemWidthIn),
      itemHeight(itemHeightIn),
      top(topIn),
      bottom(bottomIn),
      left(leftIn),
      right(rightIn) {}

PuzzleItem::~PuzzleItem() = default;

bool PuzzleItem::isTouched(const engine::Touch* touch) const {
    return containsLocalPoint(convertToNodeSpace(touch->getLocation()));
}

bool PuzzleItem::containsLocalPoint(Vec2 point) const {
    const float px = point.x;
    const float py = point.y;
    const Vec2 corners[4] = {
        {0.0f, itemHeight}, {itemWidth, 0.0f}, {0.0f, -itemHeight}, {-itemWidth, 0.0f}};
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const float x1 = corners[k].x, y1 = corners[k].y;
        const float x2 = corners[(k + 1) % 4].x, y2 = corners[(k + 1) % 4].y;
        if (y1 == y2)
            continue;
        const float low = y1 < y2 ? y1 : y2;
        const float high = y1 < y2 ? y2 : y1;
        if (!(low <= py && py < high))
            continue;
        // Each step rounded to single precision, so the border points fall the same way
        // wherever the test runs.
        const float rise = py - y1;
        const float run = x2 - x1;
        const float product = rise * run;
        const float quotient = product / (y2 - y1);
        const float crossing = quotient + x1;
        if (static_cast<double>(crossing) > static_cast<double>(px))
            ++count;
    }
    return count % 2 == 1;
}

bool PuzzleItem::isOpaqueAt(Vec2 point, const engine::AlphaCopy& mask) const {
    const float w = itemWidth, h = itemHeight;
    if (w <= 0.0f || h <= 0.0f)
        return false;
    const float a = point.x / w, b = point.y / h;
    // Nothing is drawn beyond the diamond through the cell's corners.
    if (std::fabs(a) + std::fabs(b) > 1.0f)
        return false;
    // The cell's diagonals divide the diamond into the quarters of the four sides.
    const bool upperRight = a + b >= 0.0f;
    const bool lowerRight = a - b >= 0.0f;
    const Edge* edge = nullptr;
    float outward = 0.0f;  // how far toward the side, in halves of the cell
    Vec2 origin, alongU, alongV;
    if (upperRight && lowerRight) {
        edge = &right;
        outward = a;
        origin = Vec2(w / 2, h / 2), alongU = Vec2(w, 0), alongV = Vec2(0, 0);
    } else if (upperRight) {
        edge = &top;
        outward = b;
        origin = Vec2(w / 2, h / 2), alongU = Vec2(0, 0), alongV = Vec2(0, h);
    } else if (lowerRight) {
        edge = &bottom;
        outward = -b;
        origin = Vec2(w / 2, -h / 2), alongU = Vec2(0, -h), alongV = Vec2(0, 0);
    } else {
        edge = &left;
        outward = -a;
        origin = Vec2(-w / 2, h / 2), alongU = Vec2(0, 0), alongV = Vec2(-w, 0);
    }
    // A flat side keeps the cell and nothing beyond it.
    if (!edge->mask || edge->kind == kEdgeFlat)
        return outward <= 0.5f;
    return sideKeeps(*edge, mask, point, origin, alongU, alongV) > 0.5f;
}

void PuzzleItem::split(Puzzle* board, int index, Vec2 expected) {
    PuzzleItem* neighbour = board->getPuzzleItem(index);
    if (!neighbour)
        return;
    const Vec2 here = convertToWorldSpace(Vec2(0.0f, 0.0f));
    const Vec2 there = neighbour->convertToWorldSpace(Vec2(0.0f, 0.0f));
    const Vec2 difference = there - here;
    if ((difference - expected).length() >= kSnapTolerance)
        return;
    PuzzleContainer* theirs = neighbour->getPuzzleContainer();
    if (!theirs || !container || theirs == container)
        return;
    // This piece lands exactly `expected` from the neighbour; its group keeps its shape.
    const Vec2 shift = neighbour->getPosition() - expected - getPosition();
    theirs->merge(container, shift);
}

void PuzzleItem::splitTop(Puzzle* board, int gridSize) {
    if (row == 0)
        return;
    split(board, column + (row - 1) * gridSize, Vec2(0.0f, itemHeight));
}

void PuzzleItem::splitRight(Puzzle* board, int gridSize) {
    if (column + 1 == gridSize)
        return;
    split(board, column + row * gridSize + 1, Vec2(itemWidth, 0.0f));
}

void PuzzleItem::splitBottom(Puzzle* board, int gridSize) {
    if (row + 1 == gridSize)
        return;
    split(board, column + (row + 1) * gridSize, Vec2(0.0f, -itemHeight));
}

void PuzzleItem::splitLeft(Puzzle* board, int gridSize) {
    if (column == 0)
        return;
    split(board, column + row * gridSize - 1, Vec2(-itemWidth, 0.0f));
}
