// Scene stack, enter/exit order, autorelease pool and per-frame updates.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

std::vector<std::string> journal;

class LoggingScene : public Scene {
public:
    explicit LoggingScene(std::string nameIn) : label(std::move(nameIn)) { init(); }
    ~LoggingScene() override { journal.push_back("~" + label); }
    void onEnter() override {
        Scene::onEnter();
        journal.push_back("enter " + label);
    }
    void onExit() override {
        journal.push_back("exit " + label);
        Scene::onExit();
    }

private:
    std::string label;
};

LoggingScene* makeScene(const char* name) {
    return makeAutoreleased<LoggingScene>(name);
}

class CountingNode : public Node {
public:
    void update(float seconds) override { total += seconds, ++calls; }
    float total = 0;
    int calls = 0;
};

}  // namespace

class SceneStackTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
    }
    Controller* controller = Controller::getInstance();
};

TEST_F(SceneStackTest, PushPopAndReplaceRunHandlersInOrder) {
    controller->runWithScene(makeScene("A"));
    stepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A"}));

    controller->pushScene(makeScene("B"));
    EXPECT_EQ(controller->getSceneCount(), 2u);
    stepFrames(1);
    controller->replaceScene(makeScene("C"));
    stepFrames(1);
    EXPECT_EQ(controller->getSceneCount(), 2u);
    controller->popScene();
    stepFrames(1);
    EXPECT_EQ(controller->getSceneCount(), 1u);

    // A replaced scene leaves before the new one enters, and is destroyed once it is off the
    // stack (right after the change); a scene pushed under another stays alive and comes back.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B",
                                                 "enter C", "~B", "exit C", "enter A", "~C"}));
}

TEST_F(SceneStackTest, SceneChangesWaitForTheNextFrame) {
    LoggingScene* a = makeScene("A");
    controller->runWithScene(a);
    stepFrames(1);
    controller->pushScene(makeScene("B"));
    // The scene asked for a change still runs until the frame's scene-change step.
    EXPECT_EQ(controller->getRunningScene(), a);
    stepFrames(1);
    EXPECT_NE(controller->getRunningScene(), a);
}

// Two changes asked for before a frame applies them (two buttons, or a button and the back key,
// in one frame): the first wins, the second is refused with a line and builds nothing.
TEST_F(SceneStackTest, TheFirstChangeAskedForWinsUntilAFrameAppliesIt) {
    std::vector<std::string> lines;
    const int hook =
        addLogHook([&lines](LogLevel, const std::string& tag, const std::string& text) {
            if (tag == "scenes")
                lines.push_back(text);
        });
    int made = 0;
    auto maker = [&made] {
        ++made;
        return makeScene("made");
    };
    struct Case {
        const char* what;
        std::function<bool()> ask;
    };
    const Case seconds[] = {
        {"push", [&] { return controller->pushScene(makeScene("C")); }},
        {"push", [&] { return controller->pushScene(maker); }},
        {"pop", [&] { return controller->popScene(); }},
        {"replace", [&] { return controller->replaceScene(makeScene("C")); }},
        {"replace", [&] { return controller->replaceScene(maker); }},
        {"end", [&] { return controller->end(); }},
    };
    LoggingScene* a = makeScene("A");
    controller->runWithScene(a);
    stepFrames(1);
    for (const Case& second : seconds) {
        SCOPED_TRACE(second.what);
        lines.clear();
        LoggingScene* b = makeScene("B");
        ASSERT_TRUE(controller->pushScene(b));
        EXPECT_FALSE(second.ask());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(std::string(second.what) + " refused", 0), 0u) << lines[0];
        stepFrames(1);
        EXPECT_EQ(controller->getRunningScene(), b);
        EXPECT_EQ(controller->getSceneCount(), 2u);
        EXPECT_FALSE(controller->isEnding());
        // Once applied, the next change is taken.
        EXPECT_TRUE(controller->popScene());
        stepFrames(1);
        EXPECT_EQ(controller->getRunningScene(), a);
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(controller->pushScene(maker));
    EXPECT_EQ(made, 1);

    // Start-up stacks screens before a frame shows the top one, and a closed window ends the
    // loop whatever was asked for.
    controller->stackScene(makeScene("D"));
    EXPECT_EQ(controller->getSceneCount(), 3u);
    controller->quit();
    EXPECT_TRUE(controller->isEnding());
    EXPECT_FALSE(controller->pushScene(makeScene("E")));
    EXPECT_TRUE(controller->isEnding());
    removeLogHook(hook);
}

TEST_F(SceneStackTest, PoppingTheLastSceneEndsTheLoop) {
    controller->runWithScene(makeScene("A"));
    stepFrames(1);
    controller->popScene();
    EXPECT_TRUE(controller->isEnding());
}

TEST_F(SceneStackTest, AutoreleasedObjectsGoAtFrameEndUnlessRetained) {
    Node* dropped = Node::create();
    Node* kept = Node::create();
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(dropped));
    stepFrames(1);
    EXPECT_FALSE(AutoreleasePool::getInstance()->contains(kept));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();

    RefPtr<Node> holder(Node::create());
    stepFrames(1);
    EXPECT_EQ(holder->getReferenceCount(), 1u);  // only the holder keeps it now
}

TEST_F(SceneStackTest, UpdatesRunOnlyWhileTheNodeIsRunning) {
    RefPtr<CountingNode> node(makeAutoreleased<CountingNode>());
    node->scheduleUpdate();
    stepFrames(2);
    EXPECT_EQ(node->calls, 0);  // not in a running scene yet

    Scene* scene = Scene::create();
    scene->addChild(node.get());
    controller->runWithScene(scene);
    stepFrames(1);  // the scene enters at the end of this frame's updates
    stepFrames(3, 0.25f);
    EXPECT_EQ(node->calls, 3);
    EXPECT_FLOAT_EQ(node->total, 0.75f);

    node->removeFromParent();
    stepFrames(2);
    EXPECT_EQ(node->calls, 3);
}
