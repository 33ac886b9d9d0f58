// Action timing: moves and scales take their duration, sequences run in order, calls run once.

#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Checks how actions advance on a node, frame by frame. The fixture puts a node into a running
// scene and steps one frame; a test then starts an action, steps a counted number of frames and
// compares position, scale or calls made. The counts rest on sixty frames a second, so 0.5 s is 30
// frames.
class ActionTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        Controller::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    Node* node = nullptr;
};

TEST_F(ActionTest, HalfSecondMoveAndScaleInParallelFinishAfterThirtyFrames) {
    int calls = 0;
    node->runAction(Parallel::create({MoveTo::create(0.5f, Vec2(300, 150)),
                                      Sequence::create({ScaleTo::create(0.5f, 2.0f, 4.0f),
                                                        CallFunction::create([&] { ++calls; })})}));
    stepFrames(15);
    EXPECT_NEAR(node->getPositionX(), 150, 0.5f);
    // Halfway from scale 1 to 4 is 1 + 3 * 0.5 = 2.5.
    EXPECT_NEAR(node->getScaleY(), 2.5f, 0.01f);
    EXPECT_EQ(calls, 0);
    stepFrames(15);
    EXPECT_EQ(node->getPosition(), Vec2(300, 150));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getActionCount(), 0u);
    stepFrames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, SequenceStartsEachActionWhereThePreviousEnded) {
    std::vector<Vec2> seen;
    node->runAction(
        Sequence::create({MoveTo::create(0.25f, Vec2(100, 0)),
                          CallFunction::create([&] { seen.push_back(node->getPosition()); }),
                          MoveTo::create(0.25f, Vec2(100, 100)),
                          CallFunction::create([&] { seen.push_back(node->getPosition()); })}));
    // The two moves take 15 frames each; the 31st is slack for rounding.
    stepFrames(31);
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(100, 0), Vec2(100, 100)}));
}

TEST_F(ActionTest, ACallThatRemovesItsNodeEndsTheSequenceSafely) {
    RefPtr<Node> holder(Node::create());
    Node* child = Node::create();
    holder->addChild(child);
    node->addChild(holder.get());
    int after = 0;
    child->runAction(Sequence::create({Delay::create(0.1f), CallFunction::create([&] {
                                           holder->removeFromParent();
                                           // Drops the test's own reference after the parent's, so
                                           // the child can be destroyed while its sequence is
                                           // still inside this call.
                                           holder.reset();
                                       }),
                                       CallFunction::create([&] { ++after; })}));
    // The delay takes 6 frames, so ten would reach the second call if the sequence went on.
    stepFrames(10);
    EXPECT_EQ(after, 0);  // the node and its actions went away in the first call
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsNotRunning) {
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveTo::create(0.1f, Vec2(50, 50)));
    stepFrames(10);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    // The waiting move was kept, not dropped: joining the running scene lets it play its 6 frames.
    node->addChild(loose.get());
    stepFrames(10);
    EXPECT_EQ(loose->getPosition(), Vec2(50, 50));
}
