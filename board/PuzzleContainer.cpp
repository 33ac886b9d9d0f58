#include "board/PuzzleContainer.h"

#include "board/PuzzleItem.h"
#include "engine/base/RefPtr.h"
#include "sound/Sound.h"

namespace {
constexpr const char* kMergeSound = "music/split.wav";
}  // namespace

PuzzleContainer* PuzzleContainer::create() {
    return engine::makeAutoreleased<PuzzleContainer>();
}

PuzzleContainer::~PuzzleContainer() = default;

void PuzzleContainer::addItem(PuzzleItem* item) {
    addChild(item);
    puzzleItems.pushBack(item);
    item->setPuzzleContainer(this);
}

bool PuzzleContainer::isTouched(const engine::Touch* touch) const {
    for (PuzzleItem* item : puzzleItems) {
        if (item->isTouched(touch))
            return true;
    }
    return false;
}

void PuzzleContainer::split(Puzzle* board, int gridSize) {
    // A merge may hand this group to another one; it must outlive its own snap tests.
    engine::RefPtr<PuzzleContainer> keep(this);
    // The length is read at every step on purpose: every piece this group ever held is tested,
    // each against the group it belongs to at that moment.
    for (size_t i = 0; i < puzzleItems.size(); ++i) {
        engine::RefPtr<PuzzleItem> item(puzzleItems.at(i));
        item->splitTop(board, gridSize);
        item->splitBottom(board, gridSize);
        item->splitLeft(board, gridSize);
        item->splitRight(board, gridSize);
    }
}

void PuzzleContainer::merge(PuzzleContainer* other, engine::Vec2 shift) {
    if (!other || other == this || other->merged)
        return;
    engine::RefPtr<PuzzleContainer> keep(other);
    other->removeFromParent();
    // The pieces stay alive through the other group's list while they change parent.
    other->removeAllChildren();
    for (PuzzleItem* item : other->puzzleItems) {
        item->setPosition(item->getPosition() + shift);
        addItem(item);
    }
    other->merged = true;
    effects.startHighlight();
    playEffect(kMergeSound);
}

void PuzzleContainer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) {
    if (!isVisible())
        return;
    if (!GroupEffects::areShown()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const engine::Mat4 transform = parentTransform * getNodeToParentTransform();
    effects.drawBeneath(renderer, transform, getGlobalDrawOrder(), puzzleItems);
    Node::visit(renderer, parentTransform);
    effects.drawAbove(renderer, transform, getGlobalDrawOrder(), puzzleItems);
}
