// Node transforms, point conversion and drawing order.

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "tests/support/EngineTest.h"

using namespace engine;

class NodeTest : public testing_support::EngineTest {};

namespace {

void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

}  // namespace

TEST_F(NodeTest, PositionAnchorScaleAndClockwiseRotationComposeAsDocumented) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);

    // The anchor sits at the position: the child's centre (20, 10) is at (10, 0) in the parent,
    // which is (120, 200) in the world after the parent's scale 2.
    expectNear(child->convertToWorldSpace(Vec2(20, 10)), Vec2(120, 200));
    expectNear(child->convertToWorldSpace(Vec2(40, 10)), Vec2(160, 200));

    // 90 degrees clockwise turns +x into -y and +y into +x, about the anchor.
    child->setRotation(90);
    expectNear(child->convertToWorldSpace(Vec2(40, 10)), Vec2(120, 160));
    expectNear(child->convertToWorldSpace(Vec2(20, 20)), Vec2(140, 200));

    // Scale applies in the node's own frame before the turn.
    child->setScale(2.0f, 0.5f);
    expectNear(child->convertToWorldSpace(Vec2(40, 10)), Vec2(120, 120));

    // Conversion back lands where it started.
    for (Vec2 p : {Vec2(0, 0), Vec2(3, 7), Vec2(40, 20)}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
    }
}

TEST_F(NodeTest, EqualZDrawsInOrderOfArrivalAndRezeroingDoesNotMove) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    auto order = [&] {
        Mat4 identity;
        parent->visit(nullptr, identity);  // sorts; nothing draws
        std::vector<Node*> out(parent->getChildren().begin(), parent->getChildren().end());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<Node*>{a, b, c}));
    a->setDrawOrder(1);
    EXPECT_EQ(order(), (std::vector<Node*>{b, c, a}));
    b->setDrawOrder(1);  // arrives at z 1 after a
    EXPECT_EQ(order(), (std::vector<Node*>{c, a, b}));
    a->setDrawOrder(1);  // the value it has: no change
    EXPECT_EQ(order(), (std::vector<Node*>{c, a, b}));
    a->setDrawOrder(0);
    a->setDrawOrder(1);
    EXPECT_EQ(order(), (std::vector<Node*>{c, b, a}));
}

TEST_F(NodeTest, ChildLookupByNameAndTag) {
    Node* parent = Node::create();
    Node* first = Node::create();
    parent->addChild(first, 0, "close");
    parent->addChild(Node::create(), 0, 7);
    EXPECT_EQ(parent->getChildByName("close"), first);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    EXPECT_NE(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
}
