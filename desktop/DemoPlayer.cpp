#include "desktop/DemoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "screens/PuzzleScene.h"

using engine::Controller;
using engine::Vec2;

namespace {

constexpr int kDemoTouchId = 7;     // apart from the mouse's finger 0
constexpr int kDragFrames = 18;     // a drag lasts 0.3 s
constexpr int kRestFrames = 8;      // a short pause between drags
constexpr int kSolvedFrames = 150;  // how long the game-over panel is shown

Vec2 worldCentre(const engine::Node* node) {
    return node->convertToWorldSpace(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

Vec2 pieceCentre(const PuzzleItem* piece) {
    return piece->convertToWorldSpace(Vec2(0, 0));
}

}  // namespace

engine::Node* findVisible(engine::Node* node, const std::string& name) {
    if (!node)
        return nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        if (child->getName() == name)
            return child;
        if (engine::Node* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

void demoTap(const engine::Node* node) {
    engine::Window* window = Controller::getInstance()->getWindow();
    if (!node || !window)
        return;
    Vec2 at = worldCentre(node);
    window->handleTouchBegan(kDemoTouchId, at);
    window->handleTouchEnded(kDemoTouchId, at);
}

DemoPlayer::~DemoPlayer() {
    Controller::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void DemoPlayer::start() {
    Controller::getInstance()->getScheduler()->scheduleUpdate(this, [this](float s) { step(s); });
}

void DemoPlayer::step(float) {
    Controller* controller = Controller::getInstance();
    auto* scene = dynamic_cast<PuzzleScene*>(controller->getRunningScene());
    Puzzle* board = scene ? scene->getPuzzle() : nullptr;
    engine::Window* window = controller->getWindow();
    if (!board)
        placedBoard = nullptr;
    if (!scene || !board || !board->isBuilt() || !window)
        return;

    ++frames;
    switch (state) {
        case State::Planning:
            if (board->getContainers().size() == 1) {
                state = State::Solved;
                frames = 0;
                ++solved;
                break;
            }
            plan(scene, board);
            break;
        case State::Dragging: {
            float t = std::min(1.0f, static_cast<float>(frames) / kDragFrames);
            // Ease out, as a hand slows down near its goal.
            float eased = 1.0f - (1.0f - t) * (1.0f - t);
            if (t < 1.0f) {
                window->handleTouchMoved(kDemoTouchId, dragFrom + (dragTo - dragFrom) * eased);
            } else {
                window->handleTouchMoved(kDemoTouchId, dragTo);
                window->handleTouchEnded(kDemoTouchId, dragTo);
                state = State::Resting;
                frames = 0;
            }
            break;
        }
        case State::Resting:
            if (frames >= kRestFrames) {
                state = State::Planning;
                frames = 0;
            }
            break;
        case State::Solved:
            if (frames >= kSolvedFrames)
                afterSolve(scene);
            break;
    }
}

void DemoPlayer::plan(PuzzleScene*, Puzzle* board) {
    const int n = board->getGridSize();
    PuzzleItem* first = board->getPuzzleItem(0);
    const float w = first->getItemWidth();
    const float h = first->getItemHeight();
    PuzzleContainer* anchor = first->getPuzzleContainer();
    const engine::Size size = board->getContentSize();
    // Where each piece lies when the solved picture sits in the middle of the board.
    auto solvedPlace = [&](const PuzzleItem* piece) {
        return board->convertToWorldSpace(Vec2((piece->getColumn() - (n - 1) / 2.0f) * w,
                                               ((n - 1) / 2.0f - piece->getRow()) * h));
    };
    // A drag moves a whole group; the board clamps the group's origin to its rectangle, so a
    // drag that would push the origin out would not land where it aims.
    auto fits = [&](const PuzzleContainer* group, Vec2 grab, Vec2 goal) {
        Vec2 origin = group->getPosition() + (goal - grab);
        return std::abs(origin.x) <= size.width / 2 && std::abs(origin.y) <= size.height / 2;
    };
    // A point of the piece where the board would pick the piece's own group, if there is one.
    auto freePoint = [&](const PuzzleItem* piece, Vec2& out) {
        const Vec2 centre = pieceCentre(piece);
        for (Vec2 offset :
             {Vec2(0, 0), Vec2(w / 3, 0), Vec2(-w / 3, 0), Vec2(0, h / 3), Vec2(0, -h / 3)}) {
            if (board->groupAt(centre + offset) == piece->getPuzzleContainer()) {
                out = centre + offset;
                return true;
            }
        }
        return false;
    };
    // Drags `piece`'s group (held at a free point of the piece) so the piece lands at `place`.
    auto dragPieceTo = [&](const PuzzleItem* piece, Vec2 place) {
        Vec2 grab;
        if (!freePoint(piece, grab))
            return false;
        Vec2 goal = place + (grab - pieceCentre(piece));
        if (!fits(piece->getPuzzleContainer(), grab, goal))
            return false;
        beginDrag(grab, goal);
        return true;
    };

    // Brings `group` back to where its pieces lie in the solved picture, held at any piece that
    // can be taken; false when it is there already or cannot be taken. A group brought to a
    // piece near the edge can leave too little room for its other neighbours, which then fit
    // only once it is back.
    auto bringBack = [&](const PuzzleContainer* group) {
        for (PuzzleItem* part : group->getPuzzleItems()) {
            if (part->getPuzzleContainer() != group)
                continue;
            if (pieceCentre(part).distance(solvedPlace(part)) <= 1)
                return false;
            if (dragPieceTo(part, solvedPlace(part)))
                return true;
        }
        return false;
    };

    // The pieces that could go next: the top-left piece until it is placed, then those next to
    // its group.
    std::vector<PuzzleItem*> waiting;
    if (placedBoard.get() != board) {
        // First put the top-left piece where the solved picture fits the middle of the board.
        if (dragPieceTo(first, solvedPlace(first))) {
            placedBoard = board;
            return;
        }
        waiting.push_back(first);
    } else {
        // A piece not yet joined to the top-left group, next to one that is: bring it to its
        // neighbour, or the group to it.
        for (int index = 1; index < n * n; ++index) {
            PuzzleItem* piece = board->getPuzzleItem(index);
            if (piece->getPuzzleContainer() == anchor)
                continue;
            const int column = piece->getColumn();
            const int row = piece->getRow();
            struct Side {
                bool exists;
                int neighbour;
                Vec2 offset;  // of the piece from that neighbour
            };
            for (const Side& side :
                 {Side{column > 0, index - 1, Vec2(w, 0)}, Side{row > 0, index - n, Vec2(0, -h)},
                  Side{column + 1 < n, index + 1, Vec2(-w, 0)},
                  Side{row + 1 < n, index + n, Vec2(0, h)}}) {
                if (!side.exists)
                    continue;
                PuzzleItem* neighbour = board->getPuzzleItem(side.neighbour);
                if (neighbour->getPuzzleContainer() != anchor)
                    continue;
                if (waiting.empty() || waiting.back() != piece)
                    waiting.push_back(piece);
                if (dragPieceTo(piece, pieceCentre(neighbour) + side.offset))
                    return;
                if (dragPieceTo(neighbour, pieceCentre(piece) - side.offset))
                    return;
            }
        }
        // Failing both for every such piece: put one where it will lie once solved, then bring
        // the group back to the middle, where it joins the pieces so placed.
        for (PuzzleItem* piece : waiting) {
            Vec2 grab;
            if (freePoint(piece, grab) && pieceCentre(piece).distance(solvedPlace(piece)) > 1 &&
                dragPieceTo(piece, solvedPlace(piece))) {
                return;
            }
        }
        if (bringBack(anchor))
            return;
    }

    // Nothing could be moved: groups lie over the pieces that could go next. Move what covers
    // the first of them to a place where it no longer does (only those: a piece that is not
    // next yet would be covered again when the top-left group comes back). When that group
    // cannot be taken either, because groups drawn above it cover its pieces too, uncover it
    // first: each step climbs the drawing order, so the walk ends at a group that can be taken.
    for (PuzzleItem* piece : waiting) {
        Vec2 hidden = pieceCentre(piece);
        const PuzzleContainer* wanted = piece->getPuzzleContainer();
        for (size_t climb = 0; climb < board->getContainers().size(); ++climb) {
            PuzzleContainer* cover = board->groupAt(hidden);
            if (!cover || cover == wanted)
                break;
            for (PuzzleItem* handle : cover->getPuzzleItems()) {
                if (handle->getPuzzleContainer() != cover)
                    continue;
                for (int attempt = 0; attempt < 30; ++attempt) {
                    const Vec2 shift =
                        board->convertToWorldSpace(
                            Vec2(engine::randomFloat(-size.width / 2, size.width / 2),
                                 engine::randomFloat(-size.height / 2, size.height / 2))) -
                        pieceCentre(handle);
                    bool stillCovers = false;
                    for (PuzzleItem* part : cover->getPuzzleItems()) {
                        if (part->getPuzzleContainer() == cover &&
                            part->containsLocalPoint(hidden - (pieceCentre(part) + shift))) {
                            stillCovers = true;
                            break;
                        }
                    }
                    if (!stillCovers && dragPieceTo(handle, pieceCentre(handle) + shift))
                        return;
                }
            }
            wanted = cover;
            for (PuzzleItem* part : cover->getPuzzleItems()) {
                if (part->getPuzzleContainer() == cover) {
                    hidden = pieceCentre(part);
                    break;
                }
            }
        }
    }
}

void DemoPlayer::beginDrag(Vec2 from, Vec2 to) {
    dragFrom = from;
    dragTo = to;
    Controller::getInstance()->getWindow()->handleTouchBegan(kDemoTouchId, from);
    state = State::Dragging;
    frames = 0;
}

void DemoPlayer::afterSolve(PuzzleScene* scene) {
    state = State::Planning;
    frames = 0;
    demoTap(findVisible(scene, "back"));
}
