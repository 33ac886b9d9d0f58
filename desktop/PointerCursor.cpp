#include "desktop/PointerCursor.h"

#include <cmath>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/platform/View.h"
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
    return board->groupAt(*pointer) ? CursorShape::OpenHand : CursorShape::Arrow;
}

void followPointerEveryFrame() {
    static const int target = 0;
    static CursorShape shown = CursorShape::Arrow;
    engine::Controller::getInstance()->getScheduler()->scheduleUpdate(&target, [](float) {
        engine::Controller* controller = engine::Controller::getInstance();
        engine::View* view = controller->getView();
        if (!view)
            return;
        const CursorShape shape = pointerShapeFor(
            dynamic_cast<PuzzleScene*>(controller->getRunningScene()), view->getPointerLocation());
        if (shape == shown)
            return;
        shown = shape;
        view->setCursorShape(shape);
        ENGINE_LOG_INFO("pointer", "%s", nameOf(shape));
    });
}
