// The grid of the list screens: where cells go, how nodes are stretched to them, and children
// that were there before.

#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "screens/GridLayout.h"
#include "tests/support/EngineTest.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

class GridLayoutTest : public testing_support::EngineTest {
protected:
    // The package list's grid at the example width.
    static GridLayout* packageGrid(float width) {
        GridLayout* grid = GridLayout::create();
        grid->setColumns(2);
        grid->setMargin(20, 50, 50);
        grid->setItemSize(Size(220, 300));
        grid->setContentSize(Size(width, 700));
        return grid;
    }
    static Node* cell(float width, float height) {
        engine::Layout* node = engine::Layout::create();
        node->setContentSize(Size(width, height));
        return node;
    }
};

TEST_F(GridLayoutTest, CellsFillRowsFromTheTopCentredInTheWidth) {
    struct Case {
        float width;
        Vec2 centres[3];
    };
    // 640: left = (640 - 440 - 50) / 2 = 75. 300: the cells are wider than the grid, left = -95,
    // and the row stays centred on 150, overlapping both sides.
    for (const Case& c : {Case{640, {{185, -170}, {455, -170}, {185, -520}}},
                          Case{300, {{15, -170}, {285, -170}, {15, -520}}}}) {
        SCOPED_TRACE(c.width);
        GridLayout* grid = packageGrid(c.width);
        for (const Vec2& expected : c.centres) {
            Node* node = cell(220, 300);
            grid->addWidget(node);
            EXPECT_EQ(node->getParent(), grid);
            EXPECT_FLOAT_EQ(node->getPositionX(), expected.x);
            EXPECT_FLOAT_EQ(node->getPositionY(), expected.y);
        }
    }
}

TEST_F(GridLayoutTest, EveryNodeIsStretchedToOneCell) {
    GridLayout* grid = packageGrid(640);
    struct Case {
        Size size;
        float scaleX, scaleY;
    };
    for (const Case& c : {Case{Size(220, 300), 1, 1}, Case{Size(440, 150), 0.5f, 2},
                          Case{Size(660, 660), 220.0f / 660, 300.0f / 660}}) {
        Node* node = cell(c.size.width, c.size.height);
        grid->addWidget(node);
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scaleY);
    }
}

TEST_F(GridLayoutTest, ChildrenAlreadyThereTakeTheirCells) {
    GridLayout* grid = packageGrid(640);
    Node* other = Node::create();
    grid->addChild(other);
    Node* first = cell(220, 300);
    grid->addWidget(first);
    EXPECT_EQ(first->getPosition(), Vec2(455, -170));
    // The child that was there is left where it was.
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(other->getScaleX(), 1);
}

}  // namespace
