/*
 * Looks a picture up by name in the catalogue, then launches the game with screens already stacked
 * over its first scene. The lookup yields a PlayTarget, which the application keeps and onLaunched
 * turns into a puzzle scene. From then on logPieces runs as a scheduled update, comparing the
 * running scene's board with what it remembered last time: the board, whether a group was touched
 * and where each piece lay.
 */
#include "desktop/PlayStart.h"

#include "board/Puzzle.h"
#include "board/PuzzleItem.h"
#include "data/PackageDataManager.h"
#include "desktop/PointerCursor.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "screens/PuzzleScene.h"

namespace {

// The index of `picture` in `package`, or -1.
int indexIn(const Package& package, const std::string& picture) {
    for (size_t i = 0; i < package.images.size(); ++i) {
        if (package.images[i] == picture)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::optional<PlayTarget> findPlayTarget(const std::string& picture, GameLevel level,
                                         std::string& error) {
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    // The first package holding the picture wins, so a name listed in two packages of the level
    // resolves to the lower package index.
    for (int p = 0; p < catalogue->getPackageCount(level); ++p) {
        const Package& package = catalogue->getPackage(level, p);
        int index = indexIn(package, picture);
        if (index >= 0)
            return PlayTarget{package, static_cast<unsigned>(index), level};
    }
    error =
        "no picture \"" + picture + "\" at level " + std::to_string(level) + " of the catalogue";
    // The request has already failed here; this search only improves the message. It stops at the
    // lowest other level that has the picture.
    for (int other = 0; other < kGameLevelCount; ++other) {
        for (int p = 0; p < catalogue->getPackageCount(other); ++p) {
            if (other != level && indexIn(catalogue->getPackage(other, p), picture) >= 0) {
                error += " (it is at level " + std::to_string(other) + ": --level " +
                         std::to_string(other) + ")";
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

bool PlayStartApplication::onLaunched() {
    if (!GameApplication::onLaunched())
        return false;
    engine::Controller* controller = engine::Controller::getInstance();
    // The update is registered under this object's address, and the lambda captures it, so the
    // destructor has to unschedule with the same key.
    controller->getScheduler()->scheduleUpdate(this, [this](float) { logPieces(); });
    if (!engine::Window::getConfig().offscreen)
        followPointerEveryFrame();
    // Stacked over the menu before the first frame shows the top one.
    if (engine::Scene* opened = openScreen ? openScreen() : nullptr)
        controller->stackScene(opened);
    // Stacked after the other screen, so the puzzle ends up on top when both are given.
    if (target)
        controller->stackScene(PuzzleScene::create(target->package, target->level, target->index));
    return true;
}

PlayStartApplication::~PlayStartApplication() {
    engine::Controller::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// Works by comparing successive frames. A board not seen before resets the state and logs every
// piece; on a known board, the frame where the touched container goes from set to null counts as a
// drop.
void PlayStartApplication::logPieces() {
    auto* scene = dynamic_cast<PuzzleScene*>(engine::Controller::getInstance()->getRunningScene());
    Puzzle* board = scene ? scene->getPuzzle() : nullptr;
    if (!board) {
        // Forgetting the board means that its pieces are logged in full again if it returns after
        // another screen was on top.
        watchedBoard = nullptr;
        wasDragging = false;
        return;
    }
    // Pieces are numbered 0 to count - 1; a grid size of 4 gives 16.
    const int count = board->getGridSize() * board->getGridSize();
    auto placeOf = [board](int i) {
        PuzzleItem* piece = board->getPuzzleItem(i);
        return piece ? piece->convertToWorldSpace(engine::Vec2(0, 0)) : engine::Vec2();
    };
    if (board != watchedBoard.get()) {
        watchedBoard = board;
        wasDragging = false;
        loggedPlaces.clear();
        ENGINE_LOG_INFO("play", "%s: %d x %d board, piece size %.1f x %.1f",
                        scene->getPicturePath().c_str(), board->getGridSize(), board->getGridSize(),
                        board->getPuzzleItem(0) ? board->getPuzzleItem(0)->getItemWidth() : 0.0f,
                        board->getPuzzleItem(0) ? board->getPuzzleItem(0)->getItemHeight() : 0.0f);
        for (int i = 0; i < count; ++i) {
            // Fills one place per piece index, which the drop check below relies on when it reads
            // loggedPlaces[i].
            loggedPlaces.push_back(placeOf(i));
            ENGINE_LOG_INFO("play", "piece %d at %.2f %.2f", i, loggedPlaces.back().x,
                            loggedPlaces.back().y);
        }
    }
    const bool dragging = board->getTouchedContainer() != nullptr;
    if (wasDragging && !dragging) {
        for (int i = 0; i < count; ++i) {
            const engine::Vec2 at = placeOf(i);
            // The small tolerance keeps float noise from the world transform from being logged as
            // a move.
            if (at.distance(loggedPlaces[i]) > 0.001f)
                ENGINE_LOG_INFO("play", "piece %d dropped at %.2f %.2f", i, at.x, at.y);
            loggedPlaces[i] = at;
        }
    }
    wasDragging = dragging;
}
