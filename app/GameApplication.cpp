#include "app/GameApplication.h"

#include "data/PackageDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "engine/render/PicturePreload.h"
#include "screens/MainScene.h"

using engine::Controller;

namespace {

constexpr double kFrameInterval = 0.016666666666666666;
constexpr int kBackKeyPriority = -1;
constexpr const char* kTitle = "Jigsaw";

}  // namespace

void GameApplication::chooseContextSettings() {
    engine::ContextSettings attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisamplingCount = 0;
    engine::Window::setContextSettings(attrs);
}

bool GameApplication::onLaunched() {
    Controller* controller = Controller::getInstance();
    if (!controller->getWindow()) {
        // The menu's pictures are decoded while the window opens and the GL driver loads.
        engine::PicturePreload menuPictures(engine::SceneReader::picturesOf(MainScene::kSceneFile));
        engine::Window* window = engine::Window::create(kTitle);
        // Without a window there is nothing to play on; the window has said why.
        if (!window)
            return false;
        controller->setWindow(window);
        menuPictures.handTo(*controller->getTextureCache());
    }
    controller->getWindow()->setDesignSize(kDesignSize.width, kDesignSize.height);
    // The engine draws no frame statistics on screen, so there are none to switch off.
    controller->setFrameInterval(kFrameInterval);

    // The catalogue, with the player's own packages, is there from the start for every screen
    // (a records screen opened first shows the player's pictures like the shipped ones).
    PackageDataManager::getInstance();

    MainScene* launchScene = MainScene::create();
    if (!launchScene) {
        ENGINE_LOG_ERROR("app", "the main menu cannot be set up; nothing to run");
        return false;
    }
    controller->runWithScene(launchScene);

    engine::KeyListener* listener = engine::KeyListener::create();
    listener->onKeyReleased = BackKeyHandler(launchScene);
    controller->getEventDispatcher()->addListenerWithPriority(listener, kBackKeyPriority);
    return true;
}

// Only the music track pauses; sound effects that are playing finish on their own.
void GameApplication::onBackground() {
    Controller::getInstance()->stopFrameLoop();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApplication::onForeground() {
    Controller::getInstance()->startFrameLoop();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void BackKeyHandler::operator()(engine::KeyCode key, engine::Event*) const {
    if (key != engine::KeyCode::Back && key != engine::KeyCode::Return &&
        key != engine::KeyCode::Backspace) {
        return;
    }
    Controller* controller = Controller::getInstance();
    // A button tapped in the same frame that has already left the screen shown wins: the
    // stack refuses this change then.
    if (controller->getRunningScene() == launchScene) {
        // In a browser the menu stays: there is no app to leave, only a black page.
        if (engine::Application::canLeave())
            controller->end();
    } else {
        controller->popScene();
    }
}
