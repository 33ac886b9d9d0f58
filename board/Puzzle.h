#pragma once
// The board: a picture cut into n x n pieces, scattered in groups of one over the play area.
// Groups are picked topmost first, dragged inside the board, snap to their true neighbours when
// dropped, and the board reports the clock every frame and completion with one to three stars.
// The board's origin is the middle of the play area; its owner positions and clips it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/SettledGroupsCache.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "engine/input/TouchNode.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

class PuzzleContainer;
class PuzzleItem;

// Stars for a solve in `seconds` against the limits of its grid size: 3 below limits[0], 2 below
// limits[1], otherwise 1. A limit the list does not have counts as not beaten, so a short list
// still gives 1 to 3 stars (3 or 1 with one limit, always 1 with none).
int starsForTime(float seconds, const std::vector<int>& limits);

// The play area of the puzzle screen; owns its groups, which own the pieces.
class Puzzle : public engine::TouchNode {
public:
    // (grid size, elapsed seconds, stars) when a drop leaves one group.
    using GameDoneCallback = std::function<void(int, float, int)>;
    // Elapsed seconds, every frame.
    using TimeUpdateCallback = std::function<void(float)>;

    // A new autoreleased board cut from the picture at `picturePath` (texture cache name or
    // absolute path) into `gridSize` x `gridSize` pieces over a play area of `boardSize`. Always
    // returns a board; when it cannot be built (see isBuilt) the board has no pieces, takes no
    // touches and reports nothing.
    static Puzzle* create(const std::string& picturePath, int gridSize, engine::Size boardSize);
    // The generation; false (logged) when the picture or the mask cannot be loaded, or the grid
    // size is below 1 or finer than the picture's pixels.
    bool initWith(const std::string& picturePath, int gridSize, engine::Size boardSize);

    Puzzle() = default;
    ~Puzzle() override;

    // Whether the pieces were made; false for a board whose picture could not be used.
    bool isBuilt() const { return built; }

    // The piece with grid index `index` (row * n + column), or null outside 0 .. n*n-1.
    PuzzleItem* getPuzzleItem(int index) const;
    void setOnGameDone(GameDoneCallback callback) { gameDoneCallback = std::move(callback); }
    void setTimeUpdate(TimeUpdateCallback callback) { timeUpdateCallback = std::move(callback); }

    int getGridSize() const { return gridSize; }
    float getElapsedTime() const { return elapsedTime; }
    engine::Texture* getPicture() const { return picture.get(); }
    // The groups on the board, in the order of the last touch start's sort (creation order
    // before the first touch).
    const engine::RefVector<PuzzleContainer>& getContainers() const { return containers; }
    // The group being dragged (not owned), or null outside a drag.
    PuzzleContainer* getTouchedContainer() const { return touchedContainer; }
    // The group a touch starting at `worldPoint` would take (see the touch start), or null;
    // asking changes nothing on the board. For pointers that hover, like the mouse.
    PuzzleContainer* groupAt(engine::Vec2 worldPoint) const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Advances the clock and reports it.
    void update(float seconds) override;

    // Draws the groups in their order, the settled ones below the lowest live group from one
    // picture (see SettledGroupsCache) while the cache is enabled.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) override;
    // Leaving the scene frees the picture of the settled groups.
    void onExit() override;
    // The picture of the settled groups, for its counters.
    const SettledGroupsCache& getSettledGroupsCache() const { return settledGroups; }

private:
    // The pick among `groups` (lowest drawn first): of the groups whose touch area holds
    // `worldPoint`, the topmost whose piece is drawn there; when no piece is drawn there, the
    // topmost whose touch area holds it; null when none does.
    PuzzleContainer* pick(const std::vector<PuzzleContainer*>& groups,
                          engine::Vec2 worldPoint) const;
    // The groups from the lowest drawn to the topmost (depth, then the order they got it in).
    std::vector<PuzzleContainer*> groupsInDrawingOrder() const;

    int gridSize = 0;
    engine::RefPtr<engine::Texture> picture;
    // The mask's alpha, for telling where a piece is drawn; null when it cannot be read, and
    // then the touch areas alone decide.
    std::shared_ptr<const engine::AlphaCopy> maskAlpha;
    engine::RefVector<PuzzleContainer> containers;
    PuzzleContainer* touchedContainer = nullptr;  // not owned
    std::map<int, PuzzleItem*> itemIndex;         // not owning: the groups own the pieces
    GameDoneCallback gameDoneCallback;
    TimeUpdateCallback timeUpdateCallback;
    float elapsedTime = 0.0f;
    bool built = false;
    SettledGroupsCache settledGroups;
};
