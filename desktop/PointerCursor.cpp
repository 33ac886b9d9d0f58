#include "desktop/PointerCursor.h"

#include <cmath>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "screens/PuzzleScene.h"

using engine::CursorShape;

namespace {

const char* nameOf(CursorShape shape) {
    switch (shape) {
        case CursorShape::OpenHand:
            return "open hand";
        case CursorShape::ClosedHand:
            return "closed hand";
        case CursorShape::Arrow:
            break;
    }
    return "arrow";
}

// What the last hover test was asked about. Groups move only under the pointer's own presses,
// drags and drops (a drop that snaps merges, so the number of groups changes), so the answer
// holds until one of these changes; testing every piece of a large board every frame would not.
struct HoverQuestion {
    const Puzzle* board = nullptr;
    engine::Vec2 pointer;
    size_t groups = 0;
    const PuzzleContainer* touched = nullptr;
    bool operator==(const HoverQuestion& other) const {
        return board == other.board && pointer == other.pointer && groups == other.groups &&
               touched == other.touched;
    }
};

bool isOverGroup(Puzzle* board, engine::Vec2 pointer) {
    static HoverQuestion lastQuestion;
    static bool lastAnswer = false;
    const HoverQuestion question{board, pointer, board->getContainers().size(),
                                 board->getTouchedContainer()};
    if (!(question == lastQuestion)) {
        lastQuestion = question;
        lastAnswer = board->groupAt(pointer) != nullptr;
    }
    return lastAnswer;
}

}  // namespace

CursorShape pointerShapeFor(PuzzleScene* scene, std::optional<engine::Vec2> pointer) {
    // The zoomed picture and the game-over panel lie over the board and take the presses.
    if (!scene || !scene->getPuzzle() || scene->isGameOver() ||
        scene->getChildByName(PuzzleScene::kOverlayName))
        return CursorShape::Arrow;
    Puzzle* board = scene->getPuzzle();
    const PuzzleContainer* held = board->getTouchedContainer();
    if (held && held->getEffects().isHeld())
        return CursorShape::ClosedHand;
    if (!pointer)
        return CursorShape::Arrow;
    // Only over the board area: beyond it the pieces are clipped away, and other controls lie
    // there.
    const engine::Vec2 local = board->convertToNodeSpace(*pointer);
    const engine::Size area = board->getContentSize();
    if (std::fabs(local.x) > area.width / 2.0f || std::fabs(local.y) > area.height / 2.0f)
        return CursorShape::Arrow;
    return isOverGroup(board, *pointer) ? CursorShape::OpenHand : CursorShape::Arrow;
}

void followPointerEveryFrame() {
    static const int target = 0;
    static CursorShape shown = CursorShape::Arrow;
    engine::Controller::getInstance()->getScheduler()->scheduleUpdate(&target, [](float) {
        engine::Controller* controller = engine::Controller::getInstance();
        engine::Window* window = controller->getWindow();
        if (!window)
            return;
        const CursorShape shape =
            pointerShapeFor(dynamic_cast<PuzzleScene*>(controller->getRunningScene()),
                            window->getPointerLocation());
        if (shape == shown)
            return;
        shown = shape;
        window->setCursorShape(shape);
        ENGINE_LOG_INFO("pointer", "%s", nameOf(shape));
    });
}
