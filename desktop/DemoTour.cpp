#include "desktop/DemoTour.h"

#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Controller.h"
#include "engine/ui/Button.h"
#include "screens/MainScene.h"
#include "screens/PackageListScene.h"
#include "screens/PackageScene.h"
#include "screens/PuzzleScene.h"

using engine::Controller;
using engine::Vec2;

namespace {

// How long each screen is shown before the demo's finger moves on, in frames of 1/60 s.
constexpr int kMenuFrames = 90;
constexpr int kBrowseFrames = 60;
constexpr int kStarsFrames = 120;  // the package screen with the stars just won
// A puzzle the player has not solved after this long (a minute at 60 frames a second) is left
// by its close button, so that the attract mode never stands still.
constexpr int kPuzzleFrames = 3600;
// A round that has not come back to the menu after this many frames cannot be played: a puzzle
// left after its minute, and the browsing, fit in well under it.
constexpr int kRoundFrames = 3 * kPuzzleFrames;
// How long a solved puzzle's panel may stay before the demo takes it that it cannot be left.
constexpr int kPanelFrames = 600;
// Ahead of the back key's listener, so that a key ends the demo on any screen.
constexpr int kKeyPriority = -2;

// Whether a tap on the middle of `button` would reach it: shown, taking taps, on the page that
// is shown now and inside the screen.
bool isTappable(const engine::Button* button) {
    if (!button || !button->isVisible() || !button->isEnabled() || !button->isTouchEnabled())
        return false;
    const engine::Size size = button->getContentSize();
    const Vec2 centre = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    const engine::Size screen = Controller::getInstance()->getDesignSize();
    return centre.x > 0 && centre.y > 0 && centre.x < screen.width && centre.y < screen.height &&
           button->hitTest(centre);
}

// Every tappable button under `node` but the close button, in drawing order.
void collectTappable(engine::Node* node, std::vector<engine::Button*>& found) {
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        auto* button = dynamic_cast<engine::Button*>(child);
        if (button && button->getName() != "close" && isTappable(button))
            found.push_back(button);
        collectTappable(child, found);
    }
}

}  // namespace

DemoTour::DemoTour(bool oneRoundIn) : oneRound(oneRoundIn) {}

DemoTour::~DemoTour() {
    Controller* controller = Controller::getInstance();
    controller->getScheduler()->unscheduleUpdate(this);
    if (keyListener)
        controller->getEventDispatcher()->removeListener(keyListener.get());
}

void DemoTour::start() {
    Controller* controller = Controller::getInstance();
    controller->getScheduler()->scheduleUpdate(this, [this](float s) { step(s); });
    keyListener = engine::KeyListener::create();
    keyListener->onKeyReleased = [](engine::KeyCode, engine::Event*) {
        Controller::getInstance()->quit();
    };
    controller->getEventDispatcher()->addListenerWithPriority(keyListener.get(), kKeyPriority);
    player.start();
}

void DemoTour::step(float) {
    engine::Scene* scene = Controller::getInstance()->getRunningScene();
    if (!scene)
        return;
    if (scene != shown) {
        shown = scene;
        frames = 0;
    }
    ++frames;
    if (player.getSolvedCount() != solvedSeen) {
        solvedSeen = player.getSolvedCount();
        played = true;
    }
    if (!dynamic_cast<MainScene*>(scene) && ++roundFrames > kRoundFrames) {
        giveUp("the round did not come back to the menu within " + std::to_string(kRoundFrames) +
               " frames");
        return;
    }
    if (dynamic_cast<MainScene*>(scene)) {
        roundFrames = 0;
        onMenu(scene);
    } else if (dynamic_cast<PackageListScene*>(scene)) {
        onPackageList(scene);
    } else if (dynamic_cast<PackageScene*>(scene)) {
        onPackage(scene);
    } else if (auto* puzzle = dynamic_cast<PuzzleScene*>(scene)) {
        onPuzzle(puzzle);
    }
}

void DemoTour::giveUp(const std::string& why) {
    if (gaveUp)
        return;
    gaveUp = true;
    ENGINE_LOG_ERROR("demo", "the demo cannot play this round and stops: %s", why.c_str());
    Controller::getInstance()->quit();
}

// Taps `name` on `scene`; gives up when the screen has no such button to leave or go on by.
void DemoTour::tapOrGiveUp(engine::Scene* scene, const char* name, const char* screen) {
    engine::Node* button = findVisible(scene, name);
    if (!button) {
        giveUp(std::string(screen) + " has no \"" + name + "\" button");
        return;
    }
    demoTap(button);
}

void DemoTour::onPuzzle(PuzzleScene* puzzle) {
    // The puzzle itself is the player's.
    if ((!puzzle->getPuzzle() || !puzzle->getPuzzle()->isBuilt()) && frames > kBrowseFrames) {
        giveUp("the puzzle screen has no board (the lines above say why)");
    } else if (puzzle->isGameOver()) {
        if (++panelFrames > kPanelFrames)
            giveUp("the solved puzzle's panel has no way back");
    } else if (frames > kPuzzleFrames) {
        frames = 0;
        tapOrGiveUp(puzzle, "close", "the puzzle screen");
    }
    if (!puzzle->isGameOver())
        panelFrames = 0;
}

void DemoTour::onMenu(engine::Scene* scene) {
    if (played) {
        played = false;
        ++rounds;
        if (oneRound) {
            Controller::getInstance()->quit();
            return;
        }
    }
    if (frames < kMenuFrames)
        return;
    frames = 0;
    tapOrGiveUp(scene, rounds % 2 == 0 ? "easy" : "medium", "the main menu");
}

void DemoTour::onPackageList(engine::Scene* scene) {
    if (frames < (played ? kBrowseFrames / 2 : kBrowseFrames))
        return;
    frames = 0;
    if (played) {
        tapOrGiveUp(scene, "close", "the package list");
        return;
    }
    std::vector<engine::Button*> packages;
    collectTappable(scene, packages);
    if (packages.empty()) {
        giveUp(
            "the package list has no package to open (is the catalogue there, with its pictures?)");
        return;
    }
    demoTap(packages[static_cast<size_t>(rounds / 2) % packages.size()]);
}

void DemoTour::onPackage(engine::Scene* scene) {
    if (frames < (played ? kStarsFrames : kBrowseFrames))
        return;
    frames = 0;
    if (played) {
        tapOrGiveUp(scene, "close", "the package screen");
        return;
    }
    std::vector<engine::Button*> pictures;
    for (engine::Button* button : static_cast<PackageScene*>(scene)->getImageButtons()) {
        if (isTappable(button))
            pictures.push_back(button);
    }
    if (pictures.empty()) {
        giveUp("the package screen has no picture to open");
        return;
    }
    demoTap(pictures[static_cast<size_t>(rounds) % pictures.size()]);
}
