// The application start: launch settings, the launch scene and the back-key rules.

#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "screens/MainScene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Launches a GameApplication on the engine test fixture and drives it through the shared
// Controller, sending keys to its window and stepping frames by hand. SetUp leaves the launch
// scene running, and the tests then look at the scene stack, the ending flag or the animation
// state.
class AppStartTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(app.onLaunched());
        stepFrames(1);
        launchScene = controller->getRunningScene();
    }
    // The application acts on the release; the press comes first as with a real key.
    void pressAndRelease(KeyCode key) {
        controller->getWindow()->handleKey(key, true);
        controller->getWindow()->handleKey(key, false);
    }
    GameApplication app;
    Controller* controller = Controller::getInstance();
    // Kept to recognise the first scene again when the scenes above it are gone.
    Scene* launchScene = nullptr;
};

TEST_F(AppStartTest, LaunchSetsTheDesignScreenAndRunsTheMainMenu) {
    EXPECT_EQ(controller->getWindow()->getDesignSize(), Size(720, 1280));
    // One sixtieth of a second.
    EXPECT_DOUBLE_EQ(controller->getFrameInterval(), 0.016666666666666666);
    EXPECT_NE(dynamic_cast<MainScene*>(launchScene), nullptr);
    EXPECT_EQ(controller->getSceneCount(), 1u);
}

TEST_F(AppStartTest, BackReturnAndBackspaceGoBackOneScreenThenLeave) {
    // Two scenes over the launch scene make three; the first key leaves two, the second only the
    // launch scene. Each round thus ends where the next key's round begins.
    for (KeyCode key : {KeyCode::Back, KeyCode::Return, KeyCode::Backspace}) {
        SCOPED_TRACE(static_cast<int>(key));
        controller->stackScene(Scene::create());
        controller->stackScene(Scene::create());
        stepFrames(1);
        pressAndRelease(key);
        stepFrames(1);
        EXPECT_EQ(controller->getSceneCount(), 2u);
        pressAndRelease(key);
        stepFrames(1);
        EXPECT_EQ(controller->getRunningScene(), launchScene);
        EXPECT_FALSE(controller->isEnding());
    }
    // With only the launch scene left, a back key ends the application. This comes last because
    // the rounds above need it still running.
    pressAndRelease(KeyCode::Escape);
    EXPECT_TRUE(controller->isEnding());
}

// Only the launch scene is on the stack here, so a key wrongly taken as back would set the ending
// flag.
TEST_F(AppStartTest, OtherKeysAndKeyPressesDoNothing) {
    controller->getWindow()->handleKey(KeyCode::Back, true);  // only the release counts
    controller->getWindow()->handleKey(KeyCode::Space, false);
    controller->getWindow()->handleKey(KeyCode::Other, false);
    EXPECT_FALSE(controller->isEnding());
}

TEST_F(AppStartTest, BackgroundStopsFramesAndForegroundRestartsThem) {
    app.onBackground();
    EXPECT_FALSE(controller->isAnimating());
    app.onForeground();
    EXPECT_TRUE(controller->isAnimating());
}
