// PuzzleContainer: adding pieces, hits on any piece, and merges (order, offsets, sound, a second
// merge of the same group).

#include "board/PuzzleContainer.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "tests/board/BoardFixture.h"

using namespace engine;

namespace {

// A group of `count` pieces (columns first .. first + count - 1 of row 0) at `origin`, the pieces
// one width apart.
PuzzleContainer* makeGroup(Texture* picture, int first, int count, Vec2 origin) {
    PuzzleContainer* group = PuzzleContainer::create();
    for (int k = 0; k < count; ++k) {
        PuzzleItem* item = PuzzleItem::create(first + k, 0, 20, 20, picture, {}, {}, {}, {}, 5);
        // The place is in the group's own coordinates and does not depend on origin: the third
        // piece (k = 2) gets (40, 0) wherever the group lies.
        item->setPosition(Vec2(20.0f * k, 0));
        group->addItem(item);
    }
    group->setPosition(origin);
    return group;
}

// The group's children and its list hold the same pieces in the same order, all naming it.
void expectConsistent(const PuzzleContainer* group) {
    const RefVector<PuzzleItem>& items = group->getPuzzleItems();
    // A fatal failure leaves only this helper, before the loop could index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(group->getChildrenCount(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(group->getChildren().at(i), items.at(i)) << "piece " << i;
        EXPECT_EQ(items.at(i)->getPuzzleContainer(), group) << "piece " << i;
    }
}

}  // namespace

class PuzzleContainerTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        picture = testing_support::makeSolidTexture(100, 100, {10, 20, 30, 255});
    }
    Texture* picture = nullptr;
};

TEST_F(PuzzleContainerTest, AddItemKeepsThePiecePlaceAndNamesTheGroup) {
    PuzzleContainer* group = PuzzleContainer::create();
    PuzzleItem* item = PuzzleItem::create(0, 0, 20, 20, picture, {}, {}, {}, {}, 5);
    // Both coordinates are non-zero, so a piece put back at the group's origin would be noticed.
    item->setPosition(Vec2(7, -3));
    group->addItem(item);
    EXPECT_EQ(item->getPosition(), Vec2(7, -3));
    EXPECT_EQ(item->getParent(), group);
    EXPECT_FALSE(group->beMerged());
    expectConsistent(group);
}

TEST_F(PuzzleContainerTest, MergeAppendsNewcomersInTheirOrderAndKeepsTheirShape) {
    Node* board = Node::create();
    PuzzleContainer* stays = makeGroup(picture, 0, 2, Vec2(100, 100));
    PuzzleContainer* goes = makeGroup(picture, 2, 3, Vec2(-50, 10));
    board->addChild(stays);
    board->addChild(goes);
    // The pointers are copied before the merge, because the live list of the staying group grows
    // with it and could not show the old order.
    const std::vector<PuzzleItem*> old(stays->getPuzzleItems().begin(),
                                       stays->getPuzzleItems().end());
    const std::vector<PuzzleItem*> newcomers(goes->getPuzzleItems().begin(),
                                             goes->getPuzzleItems().end());

    // The offset alone decides where the newcomers land: their 0, 20 and 40 become 40, 60 and 80,
    // although the two groups' origins are (150, 90) apart.
    stays->merge(goes, Vec2(40, 0));

    expectConsistent(stays);
    const RefVector<PuzzleItem>& items = stays->getPuzzleItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items.at(0), old[0]);
    EXPECT_EQ(items.at(1), old[1]);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(items.at(2 + k), newcomers[k]);
        // Shifted into the staying group's coordinates, one width apart as before.
        EXPECT_EQ(newcomers[k]->getPosition(), Vec2(40.0f + 20.0f * k, 0));
    }
    EXPECT_EQ(stays->getPosition(), Vec2(100, 100));
    EXPECT_TRUE(goes->beMerged());
    EXPECT_EQ(goes->getParent(), nullptr);
    EXPECT_EQ(goes->getChildrenCount(), 0u);
    // The absorbed group loses its children but keeps its list, so expectConsistent would fail on
    // it: 0 children against 3 listed pieces.
    EXPECT_EQ(goes->getPuzzleItems().size(), 3u);
    EXPECT_EQ(board->getChildrenCount(), 1u);
    // The sound counts merges, not pieces: three newcomers give one.
    EXPECT_EQ(mergeSounds, 1);
}

TEST_F(PuzzleContainerTest, SecondMergeOfTheSameGroupChangesNothingAndIsSilent) {
    // None of these groups is given a parent, so merge must also work off a board.
    PuzzleContainer* stays = makeGroup(picture, 0, 2, Vec2(0, 0));
    PuzzleContainer* goes = makeGroup(picture, 2, 1, Vec2(0, 0));
    PuzzleContainer* third = makeGroup(picture, 3, 1, Vec2(0, 0));
    stays->merge(goes, Vec2(40, 0));
    ASSERT_EQ(mergeSounds, 1);

    // The absurd offset would show in the piece's position, checked below as (40, 0), if the shift
    // were applied again.
    stays->merge(goes, Vec2(999, 999));
    third->merge(goes, Vec2(0, 0));
    // Merging a group with itself must neither double its pieces nor mark it as merged.
    stays->merge(stays, Vec2(0, 0));

    EXPECT_EQ(mergeSounds, 1);
    EXPECT_EQ(stays->getPuzzleItems().size(), 3u);
    EXPECT_EQ(stays->getPuzzleItems().at(2)->getPosition(), Vec2(40, 0));
    EXPECT_EQ(third->getPuzzleItems().size(), 1u);
    EXPECT_FALSE(stays->beMerged());
    expectConsistent(stays);
    expectConsistent(third);
}

TEST_F(PuzzleContainerTest, MergeIsSilentWithTheMusicSwitchOff) {
    // The file has to be there before the reset, so that the GameData made next reads the switch
    // from it.
    dataDir.write("game.json", R"({"music": false})");
    GameData::resetInstance();
    ASSERT_FALSE(GameData::getInstance()->isMusicOn());
    PuzzleContainer* stays = makeGroup(picture, 0, 1, Vec2(0, 0));
    stays->merge(makeGroup(picture, 1, 1, Vec2(0, 0)), Vec2(20, 0));
    // The pieces did join, so the silence comes from the switch and not from a refused merge.
    EXPECT_EQ(stays->getPuzzleItems().size(), 2u);
    EXPECT_EQ(mergeSounds, 0);
}

TEST_F(PuzzleContainerTest, AnyPieceOfTheGroupTakesTheTouch) {
    PuzzleContainer* group = makeGroup(picture, 0, 3, Vec2(300, 300));
    Touch* touch = makeAutoreleased<Touch>(0);
    // The centres lie at x = 300, 320 and 340, and each diamond reaches 20 units from its centre,
    // so 355 is 15 from the last one and inside.
    for (float x : {300.0f, 320.0f, 355.0f}) {
        touch->start(Vec2(x, 300));
        EXPECT_TRUE(group->isTouched(touch)) << x;
    }
    // Each point lies just past the outermost corners: 21 above the first piece, 25 right of the
    // last, 21 left of the first.
    for (Vec2 miss : {Vec2(300, 321), Vec2(365, 300), Vec2(279, 300)}) {
        touch->start(miss);
        EXPECT_FALSE(group->isTouched(touch)) << miss.x << ", " << miss.y;
    }
}
