/*
 * Derives each node's cell from the number of children already present and the settings at that
 * moment. Columns, margins, cell size and content size must therefore be set before the first
 * addWidget.
 */
#include "screens/GridLayout.h"

#include <cassert>

GridLayout* GridLayout::create() {
    GridLayout* grid = engine::makeAutoreleased<GridLayout>();
    return grid->init() ? grid : nullptr;
}

void GridLayout::setMargin(float top, float rows, float cols) {
    topMargin = top;
    rowSpacing = rows;
    columnSpacing = cols;
}

void GridLayout::addWidget(engine::Node* node) {
    assert(columns > 0 && "GridLayout: call setColumns before addWidget");
    assert(node && "GridLayout: addWidget needs a node");
    const float w = itemSize.width;
    const float h = itemSize.height;
    const auto m = static_cast<float>(columns);
    // The gap left of the first column: the row of cells is centred in the grid's width.
    const float left = (getContentSize().width - w * m - (m - 1) * columnSpacing) / 2;

    // Counted before addChild, so the first node gets 0; with 2 columns, k = 5 gives column 1, row
    // 2.
    const auto k = static_cast<uint32_t>(getChildrenCount());
    const auto column = static_cast<float>(k % columns);
    const auto row = static_cast<float>(k / columns);
    const float x = left + w / 2 + column * (w + columnSpacing);
    const float y = topMargin + h / 2 + row * (h + rowSpacing);
    node->setPosition(x, -y);

    const engine::Size& size = node->getContentSize();
    // Divides by the content size, so the node needs a non-zero width and height beforehand.
    node->setScale(w / size.width, h / size.height);
    addChild(node);
}
