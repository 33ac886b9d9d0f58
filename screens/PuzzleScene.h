#pragma once
// The screen on which one picture of a package is played: the board in a clipped area, a running
// clock, a close button, a thumbnail that zooms to the whole picture, the package's own music,
// and, once the puzzle is solved, the game-over panel with stars, time, replay, back and next.

#include <cstdint>
#include <functional>
#include <string>

#include "data/GameLevel.h"
#include "data/GameRecord.h"
#include "data/Package.h"
#include "engine/scene/Scene.h"

namespace engine {
class Layout;
class Node;
class TextWidget;
}  // namespace engine

class Puzzle;

// The puzzle screen; the game-over panel is part of it (onGameOver).
class PuzzleScene : public engine::Scene {
public:
    // Thumbnail side in design units; the picture is stretched to it whatever its proportions.
    static constexpr float kThumbnailSize = 120.0f;
    // The solved picture fills its frame less this many units in each direction.
    static constexpr float kFrameInset = 35.0f;
    // Name of the overlay node while the zoomed picture is shown.
    static constexpr const char* kOverlayName = "previewOverlay";
    // Name of the game-over panel's root once it is shown.
    static constexpr const char* kGameOverName = "gameOver";

    // A new autoreleased screen for picture `index` of `package` at `level`. The screen keeps a
    // reference to `package`: the caller keeps it alive for the screen's whole life.
    static PuzzleScene* create(const Package& package, GameLevel level, unsigned int index);
    // Builds the screen. Content problems (a missing child of the scene file, an index outside
    // the package, a picture that cannot load) leave out what they concern, with one log line;
    // the rest of the screen, and the way back, still work.
    void initWith(const Package& package, GameLevel level, unsigned int index);
    // Stores the result and shows the game-over panel over the screen. Called for the first
    // completion report of the board only; later reports are ignored.
    void onGameOver(const GameRecord& record);

    // A grid size drawn for `level`: 2-3 easy, 4-6 medium, 7-9 insane; other levels as easy.
    static int drawGridSize(GameLevel level);
    // The record of a solve: the level follows from the grid size alone and the time is the
    // reported seconds truncated.
    static GameRecord makeRecord(int gridSize, float seconds, int stars);
    // "hh:mm:ss" of a whole number of seconds; the hours take as many digits as they need.
    static std::string formatClock(uint32_t seconds);
    // Seconds as the clock counts them: truncated, never negative.
    static uint32_t wholeSeconds(float seconds);

    // What the screen holds, for the host's developer options and for tests (null when the
    // content did not provide it).
    Puzzle* getPuzzle() const { return puzzle; }
    engine::TextWidget* getTimeLabel() const { return timeLabel; }
    const Package& getPackage() const { return *package; }
    unsigned int getImageIndex() const { return imageIndex; }
    // The picture played ("" when the index is outside the package).
    const std::string& getPicturePath() const { return picturePath; }
    bool isGameOver() const { return gameOver; }

    PuzzleScene() = default;
    ~PuzzleScene() override;
    void onEnter() override;
    void onExit() override;

private:
    void onPuzzleDone(int gridSize, float seconds, int stars);
    void onTimeUpdate(float seconds);
    void showPreview(engine::Node* thumbnail);

    const Package* package = nullptr;  // not owned: the caller keeps it alive
    uint32_t imageIndex = 0;
    engine::TextWidget* timeLabel = nullptr;  // not owned: a child of the scene file's tree

    std::string picturePath;
    Puzzle* puzzle = nullptr;  // not owned: a child of the board area
    bool gameOver = false;
};
