#pragma once
// The developer start of the desktop host: the puzzle screen of one picture of the catalogue,
// pushed over the launch scene, so that a puzzle can be played without going through the menus.

#include <optional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "board/Puzzle.h"
#include "data/GameLevel.h"
#include "data/Package.h"
#include "desktop/OpenScreen.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"

// Where a picture is in the catalogue: a copy of its package and the picture's index there.
struct PlayTarget {
    Package package;
    unsigned int index = 0;
    GameLevel level = kGameLevelEasy;
};

// The package of `picture` (a content name, as the catalogue lists it) at `level`; nothing when
// that level has no such picture, and then `error` says so (and where the picture is, if at
// another level).
std::optional<PlayTarget> findPlayTarget(const std::string& picture, GameLevel level,
                                         std::string& error);

// The game's application with the developer start: after the normal launch it pushes the
// puzzle screen of the target over the launch scene. For every board that comes on screen, by
// the target or through the menus, it logs where each piece lies (world units), which lets a
// script drag the pieces with a real mouse; after every drop it logs the pieces that moved, so
// the script can check where its drags landed.
class PlayStartApplication : public GameApplication {
public:
    explicit PlayStartApplication(std::optional<PlayTarget> target) : target(std::move(target)) {}
    ~PlayStartApplication() override;
    // A screen to push over the launch scene (--open), before the puzzle of the target if any.
    void setOpenScreen(ScreenMaker maker) { openScreen = std::move(maker); }
    bool onLaunched() override;

private:
    // Logs the pieces of a board seen for the first time, and those a drop has moved.
    void logPieces();

    ScreenMaker openScreen;
    // Kept for the whole run: the puzzle screen only refers to the package.
    std::optional<PlayTarget> target;
    // The board whose pieces are logged, held so that a later board made at the same address
    // is not taken for it; let go when no board is on screen.
    engine::RefPtr<Puzzle> watchedBoard;
    bool wasDragging = false;
    std::vector<engine::Vec2> loggedPlaces;
};
