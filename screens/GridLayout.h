#pragma once
// A layout that places the nodes added to it on a grid of equal cells, row by row from the top,
// each row centred in the layout's width, and stretches every node to exactly one cell. The
// paged screens build one grid per page. The grid's origin is the top-left corner of the area
// its cells fill, so the cells lie below it (at negative y); it draws nothing of its own.

#include <cstdint>

#include "engine/ui/Layout.h"

class GridLayout : public engine::Layout {
public:
    // A new autoreleased grid; null when the layout's own initialisation fails.
    static GridLayout* create();

    // Cells per row; set it before the first addWidget.
    void setColumns(uint32_t count) { columns = count; }
    // Distance from the origin down to the first row, gap between rows, gap between columns.
    void setMargin(float top, float rows, float cols);
    void setItemSize(const engine::Size& size) { itemSize = size; }

    // Puts `node` on the centre of the next free cell (counting every child the grid already
    // has), scales it to the cell from its present content size, and adds it. Settings changed
    // later do not move nodes already added.
    void addWidget(engine::Node* node);

private:
    engine::Size itemSize{0, 0};
    uint32_t columns = 0;
    float topMargin = 0;
    float rowSpacing = 0;
    float columnSpacing = 0;
};
