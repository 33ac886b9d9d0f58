// The puzzle screen and its game-over panel, on the shipped scene files and pictures: grid sizes,
// clock and record rules, the thumbnail zoom, close, replay and continue, sounds and the
// advertisement, and content that is missing or broken.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextWidget.h"
#include "screens/NoticeLine.h"
#include "screens/PuzzleScene.h"
#include "tests/screens/ScreenFixture.h"

using engine::Controller;
using engine::ImageView;
using engine::Layout;
using engine::Node;
using engine::TextWidget;
using engine::Vec2;

namespace {

// Where the scene files put things, in world units.
const Vec2 kThumbnail(640, 1155);
const Vec2 kClose(70, 1155);
const Vec2 kScreenCentre(360, 640);
const Vec2 kReload(200, 180);
const Vec2 kBack(360, 180);
const Vec2 kNext(520, 180);

// Follows the names one level at a time, each looked up among the direct children of the node
// before. An empty path gives back the node itself. A step that finds nothing ends as null, which
// a dynamic_cast around the call passes on as null, so a single null check after the cast covers
// both a missing node and one of the wrong kind.
Node* child(Node* node, std::initializer_list<const char*> path) {
    for (const char* name : path) {
        // Tested before each lookup, because the start node or the step before may have given
        // null.
        if (!node)
            return nullptr;
        node = node->getChildByName(name);
    }
    return node;
}

// Where a game-over button is on screen now (the row closes up on the last picture).
Vec2 gameOverButton(Node* scene, const char* name) {
    Node* button = child(scene, {PuzzleScene::kGameOverName, "Panel_2", name});
    // A node's position is in its parent's space, so it is the parent that converts it. Without a
    // button the result lies outside the screen.
    return button ? button->getParent()->convertToWorldSpace(button->getPosition()) : Vec2(-1, -1);
}

// Looks at direct children and nothing deeper. getChildByName gives one node at most, so finding
// out that a second overlay or panel was added takes a count.
int countChildrenNamed(Node* node, const std::string& name) {
    int count = 0;
    for (Node* c : node->getChildren()) count += c->getName() == name ? 1 : 0;
    return count;
}

class PuzzleSceneTest : public testing_support::ScreenFixture {
protected:
    // The inner "Panel_1" that carries the stars, the time and the picture; null as long as no
    // game-over panel is on the scene.
    Node* gameOverCard(PuzzleScene* scene) {
        return child(scene, {PuzzleScene::kGameOverName, "Panel_2", "Panel_1"});
    }
    // switchMusic is a toggle, so the state is asked first; a bare call would turn the music on if
    // it was already off.
    static void turnMusicOff() {
        if (GameData::getInstance()->isMusicOn())
            GameData::getInstance()->switchMusic();
    }
    Controller* controller = Controller::getInstance();
};

TEST(PuzzleSceneRules, EachLevelDrawsOnlyItsGridSizesAndEveryOneOfThem) {
    struct Case {
        GameLevel level;
        int low, high;
    };
    // A fixed seed makes the draws the same on each run. With two or three sizes per level, 300
    // fairly even draws leave practically no chance of missing one.
    engine::setRandomSeed(7);
    // The last two cases are levels outside the known three, one above and one below; both are
    // expected to draw from the easy sizes.
    for (const Case& c : {Case{kGameLevelEasy, 2, 3}, Case{kGameLevelMedium, 4, 6},
                          Case{kGameLevelInsane, 7, 9}, Case{3, 2, 3}, Case{-1, 2, 3}}) {
        SCOPED_TRACE(c.level);
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) {
            int n = PuzzleScene::drawGridSize(c.level);
            ASSERT_GE(n, c.low);
            ASSERT_LE(n, c.high);
            seen.insert(n);
        }
        // With the bounds checked above, a set as large as the range means that each size came up:
        // for 4 to 6 that is 6 - 4 + 1 = 3 different sizes.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1));
    }
}

TEST(PuzzleSceneRules, ClockTexts) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut, not rounded, so 59.99 stays at 59 seconds. 3725 is 1 hour, 2 minutes and
    // 5 seconds. The hours grow past two digits rather than wrap, and a negative time or one that
    // is not a number reads as zero.
    for (const Case& c :
         {Case{0.0f, "00:00:00"}, Case{59.99f, "00:00:59"}, Case{3599.5f, "00:59:59"},
          Case{3600.0f, "01:00:00"}, Case{3725.0f, "01:02:05"}, Case{360000.0f, "100:00:00"},
          Case{-3.0f, "00:00:00"}, Case{std::numeric_limits<float>::quiet_NaN(), "00:00:00"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PuzzleScene::formatClock(PuzzleScene::wholeSeconds(c.seconds)), c.text);
    }
    // The largest count of seconds still fits the 32-byte text.
    EXPECT_EQ(PuzzleScene::formatClock(std::numeric_limits<uint32_t>::max()), "1193046:28:15");
    // Converting a float that does not fit the integer type is undefined in C++, so a time too
    // large for the count has to be capped before the conversion.
    EXPECT_EQ(PuzzleScene::wholeSeconds(std::numeric_limits<float>::infinity()),
              std::numeric_limits<uint32_t>::max());
}

TEST(PuzzleSceneRules, RecordLevelFollowsTheGridSizeAndTimeIsTruncated) {
    struct Case {
        int gridSize;
        GameLevel level;
    };
    // Both ends of each level's range of sizes: 2 and 3 give level 0, 4 and 6 give 1, 7 and 9 give
    // 2. The level is worked out from the size of the board, so no chosen level is passed in.
    for (const Case& c : {Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{6, 1}, Case{7, 2}, Case{9, 2}}) {
        SCOPED_TRACE(c.gridSize);
        GameRecord record = PuzzleScene::makeRecord(c.gridSize, 83.7f, 2);
        EXPECT_EQ(record.level, c.level);
        EXPECT_EQ(record.time, 83u);
        EXPECT_EQ(record.stars, 2u);
    }
    // Just under a full minute, where rounding would give 60.
    EXPECT_EQ(PuzzleScene::makeRecord(3, 59.9f, 3).time, 59u);
}

TEST_F(PuzzleSceneTest, BuildsTheBoardInTheClippedAreaWithThumbnailAndClock) {
    // Picture indexes start at 0 while the files are numbered from 1, so index 1 is "2.jpg". The
    // last argument fixes the grid at 5 x 5 instead of leaving it to a draw.
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelMedium, 1, 5);
    Puzzle* board = scene->getPuzzle();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isBuilt());
    EXPECT_EQ(board->getGridSize(), 5);
    auto* area = dynamic_cast<Layout*>(child(scene, {"PuzzleScene", "Panel_1", "Panel_2"}));
    ASSERT_NE(area, nullptr);
    // The board has to be a child of the clipping area itself, because clipping applies to what
    // lies below that node in the tree.
    EXPECT_EQ(board->getParent(), area);
    EXPECT_TRUE(area->isClippingEnabled());
    EXPECT_EQ(board->getContentSize(), area->getContentSize());
    EXPECT_EQ(board->getPosition(),
              Vec2(area->getContentSize().width / 2, area->getContentSize().height / 2));
    auto* preview = dynamic_cast<ImageView*>(child(scene, {"PuzzleScene", "Panel_1", "preview"}));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getTextureFile(), "pictures/meadow/2.jpg");
    // The size on screen is the content size times the scale: a picture 640 wide needs a scale of
    // 0.1875 to come out at 120.
    EXPECT_FLOAT_EQ(preview->getContentSize().width * preview->getScaleX(), 120.0f);
    EXPECT_FLOAT_EQ(preview->getContentSize().height * preview->getScaleY(), 120.0f);
    // Compares the whole list, so a track started twice fails as well as a wrong one.
    EXPECT_EQ(requestsOf("music:"), std::vector<std::string>{"music:music/Meadow.mp3"});
}

// A picture that is not square is cut from its centred square: the solved board, the thumbnail
// and the game-over panel all show that square, and the picture is named once. A square picture
// (the control) is shown whole, without a line.
TEST_F(PuzzleSceneTest, PictureThatIsNotSquareIsShownAsItsCentredSquareEverywhere) {
    struct Case {
        int w, h;
    };
    constexpr int kSide = 400;
    for (const Case& c : {Case{6 * kSide, kSide}, Case{kSide, 6 * kSide}, Case{kSide, kSide}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Red outside the centred square; inside it, green grows to the right and blue down.
        const int x0 = (c.w - kSide) / 2, y0 = (c.h - kSide) / 2;
        // Takes fractions of the square measured from its top left corner. At u = 0.1 green is 60
        // and at u = 0.9 it is 220, so a picture that is shifted, mirrored or stretched shows a
        // wrong colour at the compared points.
        const auto expected = [](float u, float v) {
            return engine::RgbaColor{0, static_cast<uint8_t>(40 + 200 * u),
                                     static_cast<uint8_t>(40 + 200 * v), 255};
        };
        std::vector<uint8_t> rgba;
        for (int row = 0; row < c.h; ++row) {  // bottom row first
            // Turns the row number, counted from the bottom, into a distance from the top: row 0
            // is y = h - 1.
            const int y = c.h - 1 - row;
            for (int x = 0; x < c.w; ++x) {
                // For the 2400 x 400 picture the square starts at x0 = 1000 and y0 = 0, so columns
                // 1000 to 1399 are inside, over the full height.
                const bool inside = x >= x0 && x < x0 + kSide && y >= y0 && y < y0 + kSide;
                // The added 0.5 takes the colour at the middle of the pixel; the first pixel of
                // the square has u = 0.5 / 400.
                const engine::RgbaColor colour =
                    inside ? expected((x - x0 + 0.5f) / kSide, (y - y0 + 0.5f) / kSide)
                           : engine::RgbaColor{255, 0, 0, 255};
                rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
            }
        }
        // The size in the name gives each case a file of its own, so the log lines counted below
        // belong to this picture and no earlier case has loaded it.
        const std::string picture =
            dataDir.path() + "picture-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        ASSERT_TRUE(engine::savePixelsAsPng(rgba, c.w, c.h, picture));
        int cutLines = 0;
        engine::setLogHook([&](engine::LogLevel, const std::string&, const std::string& text) {
            // The two tests joined by && give true or false, which adds 1 or 0 to the count.
            cutLines += text.find(picture) != std::string::npos &&
                        text.find("not square") != std::string::npos;
        });

        Package package{"Cut", "", {picture}};
        PuzzleScene* scene = openPuzzle(package, kGameLevelEasy, 0, 2);
        Puzzle* board = scene->getPuzzle();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->getPicture()->getPixelWidth(), kSide);
        ASSERT_EQ(board->getPicture()->getPixelHeight(), kSide);
        auto* preview =
            dynamic_cast<ImageView*>(child(scene, {"PuzzleScene", "Panel_1", "preview"}));
        ASSERT_NE(preview, nullptr);
        EXPECT_FLOAT_EQ(preview->getContentSize().width * preview->getScaleX(), 120.0f);
        EXPECT_FLOAT_EQ(preview->getContentSize().height * preview->getScaleY(), 120.0f);
        EXPECT_EQ(preview->getContentSize().width, preview->getContentSize().height);
        solveTwoByTwo(board);
        ASSERT_TRUE(scene->isGameOver());
        stepFrames(3, 1.0f);  // the light of the last join fades
        // The solved picture moved to the middle of the board, wholly inside it: piece 0 (top
        // left) has its origin in the middle of its quarter of the square.
        const PuzzleItem* first = board->getPuzzleItem(0);
        const float side = 2 * first->getItemWidth();
        PuzzleContainer* group = first->getPuzzleContainer();
        // Moves the group by the difference between where the origin of piece 0 should be and
        // where it is now, both in the board's space. With a side of 640 the picture should span
        // -320 to 320, so the top left quarter has its middle at (-160, 160), which is (-side / 4,
        // side / 4).
        group->setPosition(group->getPosition() + Vec2(-side / 4, side / 4) -
                           board->convertToNodeSpace(first->convertToWorldSpace(Vec2(0, 0))));

        // The points of the square compared, away from the joints between the four pieces.
        const float at[] = {0.1f, 0.3f, 0.7f, 0.9f};
        // The board alone (the panel is over it), then the whole screen with the panel.
        engine::Renderer* renderer = controller->getRenderer();
        // The target is as large as the screen, so a point in world units is also a pixel position
        // and can be used for reading without any scaling.
        engine::RenderTexture* target = engine::RenderTexture::create(720, 1280);
        target->beginWithClear(0, 0, 0, 1);
        // Drawing starts at the board, so its parents do not apply their own transforms; the
        // parent's world transform is passed in to put the board where it is on the screen.
        board->visit(renderer, board->getParent()->getNodeToWorldTransform());
        target->end();
        // Read before the target is cleared for the second drawing, which uses the same target
        // again.
        const testing_support::Pixels boardPixels = testing_support::readPixels(target);
        target->beginWithClear(0, 0, 0, 1);
        scene->visit(renderer, engine::Mat4::identity());
        target->end();
        const testing_support::Pixels screenPixels = testing_support::readPixels(target);

        auto* image = dynamic_cast<ImageView*>(child(gameOverCard(scene), {"Image_3", "image"}));
        ASSERT_NE(image, nullptr);
        const engine::Size shown = image->getContentSize();
        EXPECT_EQ(shown.width, shown.height);
        for (float u : at) {
            for (float v : at) {
                SCOPED_TRACE(testing::Message() << "at " << u << ", " << v);
                const engine::RgbaColor want = expected(u, v);
                // The origin of piece 0 is at u = v = 0.25 of the square, so points are measured
                // from there. At u = 0.9 the point is 0.65 of a side to the right. Since v grows
                // downwards and the node's y upwards, the vertical difference is taken the other
                // way round.
                const Vec2 onBoard =
                    first->convertToWorldSpace(Vec2((u - 0.25f) * side, (0.25f - v) * side));
                // The image's own space starts at its bottom left corner, so v is turned over: v =
                // 0.1, near the top, becomes 0.9 of the height.
                const Vec2 onPanel =
                    image->convertToWorldSpace(Vec2(u * shown.width, (1 - v) * shown.height));
                // The same wanted colour is checked in both drawings, each at its own point. The
                // tuples hold pointers, so the pixels are not copied at each point.
                for (const auto& [what, pixels, point] :
                     {std::tuple{"board", &boardPixels, onBoard},
                      std::tuple{"panel", &screenPixels, onPanel}}) {
                    const engine::RgbaColor got =
                        pixels->at(static_cast<int>(point.x), static_cast<int>(point.y));
                    // Green and blue change by 200 over a side, so a tolerance of 4 allows a
                    // displacement of about 2 percent of the square. Red from outside the square
                    // would be off by as much as 255.
                    EXPECT_NEAR(got.r, want.r, 4) << what;
                    EXPECT_NEAR(got.g, want.g, 4) << what;
                    EXPECT_NEAR(got.b, want.b, 4) << what;
                }
            }
        }
        engine::setLogHook(nullptr);
        // The board, the thumbnail and the panel have all shown the picture by now, and together
        // they may give just one line.
        EXPECT_EQ(cutLines, c.w == c.h ? 0 : 1);
        controller->popScene();
        stepFrames(1);
    }
}

TEST_F(PuzzleSceneTest, ClockShowsTheBoardTime) {
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0);
    ASSERT_NE(scene->getTimeLabel(), nullptr);
    // 30 frames of 0.05 s make 1.5 s, shown as 1 because fractions are cut. The 60 s that follow
    // bring it to 61.5 s, shown as 1 minute and 1 second.
    stepFrames(30, 0.05f);
    EXPECT_EQ(scene->getTimeLabel()->getString(), "00:00:01");
    stepFrames(30, 2.0f);
    EXPECT_EQ(scene->getTimeLabel()->getString(), "00:01:01");
}

TEST_F(PuzzleSceneTest, ThumbnailZoomIgnoresTapsWhileMovingAndBlocksTheScreenUnderIt) {
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0, 2);
    Puzzle* board = scene->getPuzzle();
    ASSERT_NE(board, nullptr);
    // Compared after the zoom has closed, to show that nothing of it stays behind on the scene.
    const size_t childrenBefore = scene->getChildrenCount();

    tap(kThumbnail);
    auto* overlay = dynamic_cast<Layout*>(scene->getChildByName(PuzzleScene::kOverlayName));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getBackgroundOpacity(), 80);
    EXPECT_EQ(overlay->getContentSize(), scene->getContentSize());
    ASSERT_EQ(overlay->getChildrenCount(), 1u);
    auto* full = dynamic_cast<ImageView*>(overlay->getChildren().at(0));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getPosition(), kThumbnail);
    // The large picture starts at the thumbnail's place and at the thumbnail's size, 120 of its
    // 640 units, so the zoom seems to grow out of the thumbnail.
    EXPECT_FLOAT_EQ(full->getScaleX(), 120.0f / 640.0f);

    // Zooming in: taps on the picture, the board, close and the thumbnail do nothing.
    stepFrames(10);
    tap(kScreenCentre);
    tap(kClose);
    tap(kThumbnail);
    // Press and release are sent separately, because the container being touched has to be read
    // while the finger is still down.
    touchBegin(pieceAt(board, 3));
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    touchEnd(pieceAt(board, 3));
    stepFrames(1);
    EXPECT_FALSE(full->isTouchEnabled());
    // Tells what the three taps could have done: a second overlay from the thumbnail, or, in the
    // next check, another running scene from the close button.
    EXPECT_EQ(countChildrenNamed(scene, PuzzleScene::kOverlayName), 1);
    EXPECT_EQ(controller->getRunningScene(), scene);

    stepFrames(25);
    EXPECT_TRUE(full->isTouchEnabled());
    EXPECT_FLOAT_EQ(full->getScaleX(), 1.0f);
    EXPECT_EQ(full->getPosition(), kScreenCentre);
    // The overlay keeps touches from the board when it is at rest too, not just while the picture
    // moves.
    touchBegin(pieceAt(board, 3));
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    touchEnd(pieceAt(board, 3));

    // Zooming out: the first tap starts it, later taps do nothing, and the overlay goes at its end.
    tap(kScreenCentre);
    EXPECT_FALSE(full->isTouchEnabled());
    stepFrames(12);
    // The picture is on its way back, so the tap goes to where it is at this moment. One action
    // still running means that the tap did not start a second zoom.
    tap(full->getPosition());
    EXPECT_EQ(full->getActionCount(), 1u);
    // 24 frames into the way back the overlay is still there and still refuses taps; the 8 frames
    // after that carry it past the end.
    stepFrames(12);
    ASSERT_NE(scene->getChildByName(PuzzleScene::kOverlayName), nullptr);
    EXPECT_FALSE(full->isTouchEnabled());
    stepFrames(8);
    EXPECT_EQ(scene->getChildByName(PuzzleScene::kOverlayName), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), childrenBefore);

    // Neither the thumbnail nor the zoomed picture makes a sound; the board takes touches again.
    EXPECT_TRUE(requestsOf("effect:").empty());
    touchBegin(pieceAt(board, 3));
    EXPECT_NE(board->getTouchedContainer(), nullptr);
    touchEnd(pieceAt(board, 3));
    // Opening the zoom once more shows that closing it left the thumbnail ready for the next tap.
    tap(kThumbnail);
    EXPECT_NE(scene->getChildByName(PuzzleScene::kOverlayName), nullptr);
}

TEST_F(PuzzleSceneTest, CloseReturnsWithTheButtonSoundAndTheMenuMusicAndStoresNothing) {
    openPuzzle(meadow, kGameLevelEasy, 0);
    tap(kClose);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);
    EXPECT_EQ(controller->getSceneCount(), 1u);
    // The full list in order: the level's track from opening, the button sound, then the menu
    // music. An extra request or a changed order fails.
    EXPECT_EQ(requests,
              (std::vector<std::string>{"music:music/Meadow.mp3", "effect:music/button.wav",
                                        "music:music/gamebg.mp3"}));
    // Neither the records in memory nor the file on disk may show a game that was left unfinished.
    EXPECT_TRUE(GameData::getInstance()->getAllRecords().empty());
    EXPECT_FALSE(dataDir.exists("game.json"));
}

TEST_F(PuzzleSceneTest, SolvedBoardStoresOneRecordAndShowsThePanelOnce) {
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0, 2);
    stepFrames(60, 0.25f);  // 15 s on the clock: 2 stars against the 2 x 2 limits 15 and 30
    solveTwoByTwo(scene->getPuzzle());
    ASSERT_TRUE(scene->isGameOver());

    // A 2 x 2 board is filed under level 0, and the picture's path is the other half of the key.
    const GameRecord* stored = GameData::getInstance()->getGameRecord(0, "pictures/meadow/1.jpg");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->stars, 2u);
    EXPECT_EQ(stored->time, 15u);
    EXPECT_NE(dataDir.read("game.json").find("pictures/meadow/1.jpg"), std::string::npos);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(requestsOf("effect:music/star"), std::vector<std::string>{"effect:music/star2.wav"});
    // The last two requests matter as a pair: the level's track is stopped first and the star
    // sound follows.
    std::vector<std::string> tail(requests.end() - 2, requests.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"stop", "effect:music/star2.wav"}));

    Node* card = gameOverCard(scene);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(child(card, {"star1"})->isVisible());
    EXPECT_TRUE(child(card, {"star2"})->isVisible());
    EXPECT_FALSE(child(card, {"star3"})->isVisible());
    EXPECT_TRUE(child(card, {"Image_3", "success"})->isVisible());
    EXPECT_EQ(dynamic_cast<TextWidget*>(child(card, {"time"}))->getString(), "00:00:15");
    Node* frame = child(card, {"Image_3"});
    auto* image = dynamic_cast<ImageView*>(child(frame, {"image"}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTextureFile(), "pictures/meadow/1.jpg");
    // The picture is fitted to the frame less 35 units, in width and height separately. A frame
    // 355 units wide would give 320 / 640 = 0.5.
    EXPECT_FLOAT_EQ(image->getScaleX(), (frame->getContentSize().width - 35) / 640.0f);
    EXPECT_FLOAT_EQ(image->getScaleY(), (frame->getContentSize().height - 35) / 640.0f);

    // The panel covers the finished board: a drag there reaches no group.
    Puzzle* board = scene->getPuzzle();
    touchBegin(pieceAt(board, 0));
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    touchEnd(pieceAt(board, 0));

    // Where a drag does reach the finished board, its second report changes nothing.
    dynamic_cast<Layout*>(child(scene, {PuzzleScene::kGameOverName, "Panel_2"}))
        ->setTouchEnabled(false);
    // The board is already in one group, so this short drag joins nothing new; letting go makes
    // the board report itself solved once more. The checks below count the panel, the
    // advertisement and the sound to show that the report was ignored.
    drag(pieceAt(board, 0), pieceAt(board, 0) + Vec2(5, 5));
    ASSERT_EQ(board->getContainers().size(), 1u);
    EXPECT_EQ(countChildrenNamed(scene, PuzzleScene::kGameOverName), 1);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(requestsOf("effect:music/star").size(), 1u);
    // The board's clock still runs under the panel.
    stepFrames(10, 1.0f);
    // The 15 s at the time of solving and the 10 s stepped here make 25.
    EXPECT_EQ(scene->getTimeLabel()->getString(), "00:00:25");
}

TEST_F(PuzzleSceneTest, GameOverTimeAndStarsRows) {
    for (uint32_t stars : {1u, 3u}) {
        PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0);
        // The result is handed over directly, without playing a game, so stars and time can be
        // chosen freely. The fields are stars, seconds and level, in that order.
        scene->onGameOver(GameRecord{stars, 3725, kGameLevelEasy});
        Node* card = gameOverCard(scene);
        ASSERT_NE(card, nullptr);
        // Each star picture stands for a whole result, so exactly one is visible: with 3 stars
        // "star3" shows while "star1" and "star2" stay hidden.
        for (uint32_t k = 1; k <= 3; ++k)
            EXPECT_EQ(child(card, {("star" + std::to_string(k)).c_str()})->isVisible(), k == stars);
        EXPECT_EQ(dynamic_cast<TextWidget*>(child(card, {"time"}))->getString(), "01:02:05");
        controller->popScene();
        stepFrames(1);
    }
}

// A result that cannot be written is told on the panel, with the cause in words, and is written
// by the next change; a result that is written (the control) shows no such line.
TEST_F(PuzzleSceneTest, AResultThatCannotBeKeptIsToldOnThePanelAndSavedByTheNextChange) {
    struct Case {
        const char* name;
        std::optional<engine::Files::SaveStep> failing;
        int cause;
        const char* line;  // nothing: no line
    };
    // The terminal line stays beside the panel's.
    expectErrorLines("files", "writing failed");
    expectErrorLines("files", "creating the temporary file failed");
    const Case cases[] = {
        {"written", std::nullopt, 0, nullptr},
        {"write fails", engine::Files::SaveStep::Write, EIO,
         "This result could not be kept: the disk reported an error"},
        {"disk full", engine::Files::SaveStep::Write, ENOSPC,
         "This result could not be kept: the disk is full"},
        {"read-only folder", engine::Files::SaveStep::Create, EROFS,
         "This result could not be kept: the records folder cannot be written to"},
        {"saving off", std::nullopt, 0,
         "This result could not be kept: another Jigsaw has the records open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is removed before the instance is renewed, so the records of the case
        // before cannot be read back in.
        std::remove((dataDir.path() + "game.json").c_str());
        GameData::resetInstance();
        engine::Files::failSaveStepForTesting(c.failing, c.cause);
        // This case does not fail at a step of writing; saving is switched off as a whole, so it
        // is set up by its name and not by a step and a cause.
        if (std::string(c.name) == "saving off")
            GameData::turnSavingOff("another Jigsaw has the records open");
        PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0);
        scene->onGameOver(GameRecord{2, 70, kGameLevelEasy});
        // Both obstacles are lifted as soon as the result has been reported. The line on the panel
        // is already made by then, and the change made further down needs a save that works.
        engine::Files::failSaveStepForTesting(std::nullopt);
        GameData::turnSavingOff("");

        Node* line = child(scene, {PuzzleScene::kGameOverName, kNoticeLineName});
        ASSERT_EQ(line != nullptr, c.line != nullptr);
        // The file may exist in the control case alone; a failed save must not leave a game.json
        // behind.
        EXPECT_EQ(dataDir.exists("game.json"), c.line == nullptr);
        if (line) {
            auto* text = dynamic_cast<engine::Label*>(line->getChildren().at(0));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(), c.line);
            // The panel line stays inside the screen.
            EXPECT_GE(line->convertToWorldSpace(engine::Vec2(0, 0)).x, 0.0f);
            EXPECT_LE(line->convertToWorldSpace(engine::Vec2(line->getContentSize().width, 0)).x,
                      720.0f);
            // The next change saves the result too.
            GameData::getInstance()->switchMusic();
            EXPECT_TRUE(GameData::getInstance()->getUnsavedReason().empty());
            // Looks for the picture of the failed result in the file, so it was kept in memory and
            // written along with the changed setting.
            EXPECT_NE(dataDir.read("game.json").find(meadow.images[0]), std::string::npos);
            // A second switch puts the music setting back as it was.
            GameData::getInstance()->switchMusic();
        }
        controller->popScene();
        stepFrames(1);
    }
}

// Where the host's storage confirms saves later (the browser's), the panel says nothing while
// the save is pending and then tells how it went: the storage's failure in words, or (the
// control) nothing once it is stored; the next change tries the failed save again.
TEST_F(PuzzleSceneTest, APendingSaveIsToldOnThePanelOnceTheStorageHasAnswered) {
    std::vector<uint64_t> handedOn;
    // The listener stands for a host that stores later: it notes the number of each save, and the
    // test gives the answer for that number through reportHandedOnSaves. An empty text means
    // stored, any other text is the reason for the failure.
    engine::Files::setSaveListener(
        [&](const std::string&, uint64_t number) { handedOn.push_back(number); });
    for (const char* failure : {"", "the browser's storage is full"}) {
        SCOPED_TRACE(failure);
        std::remove((dataDir.path() + "game.json").c_str());
        GameData::resetInstance();
        // Numbers from the pass before are dropped, so handedOn[0] is the save of this pass.
        handedOn.clear();
        PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0);
        scene->onGameOver(GameRecord{2, 70, kGameLevelEasy});
        ASSERT_EQ(handedOn.size(), 1u);
        EXPECT_TRUE(GameData::getInstance()->isSavePending());
        stepFrames(3);
        EXPECT_EQ(child(scene, {PuzzleScene::kGameOverName, kNoticeLineName}), nullptr);

        engine::Files::reportHandedOnSaves(handedOn[0], failure);
        // The panel learns of the answer while frames run, not inside the report call, so it is
        // given two frames before the check.
        stepFrames(2);
        EXPECT_FALSE(GameData::getInstance()->isSavePending());
        Node* line = child(scene, {PuzzleScene::kGameOverName, kNoticeLineName});
        ASSERT_EQ(line != nullptr, *failure != '\0');
        if (line) {
            auto* text = dynamic_cast<engine::Label*>(line->getChildren().at(0));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(), std::string("This result could not be kept: ") + failure);
            // The next change is written and handed on again; once stored, nothing is unsaved.
            GameData::getInstance()->switchMusic();
            // A second number shows that the change led to a new save; the answer is then given
            // for that one and not for the failed one.
            ASSERT_EQ(handedOn.size(), 2u);
            EXPECT_TRUE(GameData::getInstance()->isSavePending());
            engine::Files::reportHandedOnSaves(handedOn[1], "");
            EXPECT_TRUE(GameData::getInstance()->getUnsavedReason().empty());
            GameData::getInstance()->switchMusic();
        }
        controller->popScene();
        stepFrames(1);
    }
    // The listener refers to the local list of numbers, so it is taken out before the list goes
    // away.
    engine::Files::setSaveListener(nullptr);
}

TEST_F(PuzzleSceneTest, NextIsHiddenOnTheLastPictureAndLeadsToTheNextOtherwise) {
    // The package has two pictures, so index 1 is the last and there is nothing to continue to.
    PuzzleScene* last = openPuzzle(meadow, kGameLevelEasy, 1);
    last->onGameOver(GameRecord{3, 20, kGameLevelEasy});
    EXPECT_FALSE(child(last, {PuzzleScene::kGameOverName, "Panel_2", "goon"})->isVisible());
    // The two buttons left stay where the scene file puts them.
    const Vec2 reload = gameOverButton(last, "reload");
    const Vec2 back = gameOverButton(last, "back");
    EXPECT_FLOAT_EQ(reload.x, kReload.x);
    EXPECT_FLOAT_EQ(back.x, kBack.x);
    // A tap where the hidden button would be has to leave the same screen running.
    tap(kNext);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), last);
    tap(back);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);

    PuzzleScene* first = openPuzzle(meadow, kGameLevelInsane, 0);
    first->onGameOver(GameRecord{3, 20, kGameLevelInsane});
    EXPECT_TRUE(child(first, {PuzzleScene::kGameOverName, "Panel_2", "goon"})->isVisible());
    tap(kNext);
    stepFrames(1);
    auto* next = dynamic_cast<PuzzleScene*>(controller->getRunningScene());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, first);
    EXPECT_EQ(next->getImageIndex(), 1u);
    // Compares addresses, not contents: the next screen refers to the very same package.
    EXPECT_EQ(&next->getPackage(), &meadow);
    ASSERT_NE(next->getPuzzle(), nullptr);
    // The level carries over to the next picture: the insane level has no board smaller than 7 x
    // 7.
    EXPECT_GE(next->getPuzzle()->getGridSize(), 7);
    // The base screen and one puzzle screen: continuing replaces the finished puzzle instead of
    // stacking a new one on it.
    EXPECT_EQ(controller->getSceneCount(), 2u);
}

TEST_F(PuzzleSceneTest, ReplayAndContinueKeepTheStackDepthAndBackPops) {
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0);
    // Drops the first screen's own track, so the counts after the loop belong to the three
    // replacements alone.
    requests.clear();
    for (int round = 0; round < 3; ++round) {
        scene->onGameOver(GameRecord{1, 40, kGameLevelEasy});
        // The rounds are replay, continue, replay, so the picture index goes 0, 1, 1. The reload
        // button is looked up each time because it need not stay in one place.
        tap(round == 1 ? kNext : gameOverButton(scene, "reload"));
        stepFrames(1);
        auto* replaced = dynamic_cast<PuzzleScene*>(controller->getRunningScene());
        ASSERT_NE(replaced, nullptr);
        ASSERT_NE(replaced, scene);
        EXPECT_EQ(replaced->getImageIndex(), round == 1 ? 1u : round == 2 ? 1u : 0u);
        EXPECT_LE(replaced->getPuzzle()->getGridSize(), 3);
        EXPECT_EQ(controller->getSceneCount(), 2u);
        scene = replaced;
    }
    // Leaving a screen plays the menu music and the new one starts its own track at once.
    EXPECT_EQ(countRequests("music:music/gamebg.mp3"), 3);
    EXPECT_EQ(countRequests("music:music/Meadow.mp3"), 3);
    EXPECT_EQ(requests.back(), "music:music/Meadow.mp3");
    EXPECT_EQ(countRequests("effect:music/button.wav"), 3);
    EXPECT_EQ(ads, 3);

    // Back and then replay within one frame: the first one wins, the screen below stays.
    scene->onGameOver(GameRecord{1, 40, kGameLevelEasy});
    tap(gameOverButton(scene, "back"));
    tap(gameOverButton(scene, "reload"));
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);
    EXPECT_EQ(controller->getSceneCount(), 1u);
}

TEST_F(PuzzleSceneTest, WithMusicOffNothingSoundsButTheResultIsStored) {
    // Done before the screen opens, so that its track is not started at all.
    turnMusicOff();
    PuzzleScene* scene = openPuzzle(meadow, kGameLevelEasy, 0, 2);
    solveTwoByTwo(scene->getPuzzle());
    ASSERT_TRUE(scene->isGameOver());
    tap(kReload);
    stepFrames(1);
    auto* again = dynamic_cast<PuzzleScene*>(controller->getRunningScene());
    ASSERT_NE(again, scene);
    tap(kClose);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);
    EXPECT_TRUE(requestsOf("effect:").empty());
    EXPECT_TRUE(requestsOf("music:").empty());
    // The one request left is the stop at the end of the game. Replaying, closing and the stars
    // add nothing, since the effects follow the music setting too.
    EXPECT_EQ(requests, std::vector<std::string>{"stop"});
    EXPECT_NE(GameData::getInstance()->getGameRecord(0, "pictures/meadow/1.jpg"), nullptr);
    EXPECT_EQ(ads, 1);
}

// Broken content: each case builds a screen that shows what it can, says what is missing in one
// line, and can still be left.
class PuzzleSceneContentTest : public PuzzleSceneTest {
protected:
    void SetUp() override {
        PuzzleSceneTest::SetUp();
        // Keeps warnings and errors of the two tags that matter here, so an unrelated line cannot
        // upset the tests that expect exactly one. The hook holds the fixture's pointer and is
        // therefore removed first in TearDown.
        engine::setLogHook(
            [this](engine::LogLevel level, const std::string& tag, const std::string& text) {
                if (level >= engine::LogLevel::Warning && (tag == "puzzle" || tag == "texture"))
                    warnings.push_back(text);
            });
    }
    void TearDown() override {
        engine::setLogHook(nullptr);
        PuzzleSceneTest::TearDown();
    }
    // Leaves the screen by the back key's route (the close button may be missing).
    void leave() {
        controller->popScene();
        stepFrames(1);
        EXPECT_EQ(controller->getRunningScene(), base);
    }
    std::vector<std::string> warnings;
    testing_support::TempDir content;
};

// No board, and the board area says why (it was left empty, the clock at 00:00:00, as if the
// game had hung); a board of a picture that loads says nothing.
TEST_F(PuzzleSceneContentTest, IndexOutsideThePackageOrUnloadablePictureGivesNoBoard) {
    // Works on a copy, so the shared package keeps its two pictures; the broken one gets index 2.
    Package package = meadow;
    package.images.push_back(content.path() + "not-a-picture.jpg");
    content.write("not-a-picture.jpg", "this is no JPEG");
    const auto notice = [](Node* scene) {
        return child(scene, {"PuzzleScene", "Panel_1", "Panel_2", kNoticeLineName});
    };
    EXPECT_EQ(notice(openPuzzle(package, kGameLevelEasy, 0)), nullptr);
    tap(kClose);
    stepFrames(1);
    // Index 2 is in the package but its file is no picture; index 7 lies past the three entries.
    // Both lead to the same empty screen, with a different reason in the log.
    for (unsigned index : {2u, 7u}) {
        SCOPED_TRACE(index);
        warnings.clear();
        PuzzleScene* scene = openPuzzle(package, kGameLevelEasy, index);
        EXPECT_EQ(scene->getPuzzle(), nullptr);
        EXPECT_NE(notice(scene), nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(
            warnings[0].find(index == 2 ? "is not a PNG or JPEG picture" : "has no picture 7"),
            std::string::npos)
            << warnings[0];
        tap(kThumbnail);  // no picture: nothing to zoom
        EXPECT_EQ(scene->getChildByName(PuzzleScene::kOverlayName), nullptr);
        stepFrames(3);
        EXPECT_EQ(scene->getTimeLabel()->getString(), "00:00:00");
        tap(kClose);
        stepFrames(1);
        EXPECT_EQ(controller->getRunningScene(), base);
    }
    // The refused picture was named once: a second visit says nothing more.
    warnings.clear();
    PuzzleScene* again = openPuzzle(package, kGameLevelEasy, 2);
    EXPECT_EQ(again->getPuzzle(), nullptr);
    // GoogleTest evaluates the streamed text only when the check fails, so warnings[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
}

TEST_F(PuzzleSceneContentTest, MissingSceneFileChildrenAreNamedInOneLine) {
    engine::Files* files = engine::Files::getInstance();
    // A full path, so the picture is still found after the content root has moved to the temporary
    // folder.
    const std::string picture = std::string(JIGSAW_CONTENT_DIR) + "/pictures/meadow/1.jpg";
    // The board area is present, so the game can be played. "close" and "preview" are absent, and
    // "time" exists as a button where a text is expected, which is reported as the wrong kind.
    content.write("PuzzleScene.csb", R"({"root": {"children": [
        {"type": "Layout", "name": "Panel_1", "children": [
            {"type": "Layout", "name": "Panel_2", "size": [700, 1000]},
            {"type": "Button", "name": "time"}]}]}})");
    content.write("GameOVer.csb", R"({"root": {"children": [
        {"type": "Layout", "name": "Panel_2", "children": [
            {"type": "Layout", "name": "Panel_1"}, {"type": "Button", "name": "back"}]}]}})");
    // Copied while the shipped content is still the root; after the switch below the name would be
    // looked up in the temporary folder.
    content.write("alpha.png", *files->readText("alpha.png"));
    files->setContentRoot(content.path());
    Package package{"Meadow", "", {picture}};
    PuzzleScene* scene = openPuzzle(package, kGameLevelEasy, 0, 2);
    ASSERT_NE(scene->getPuzzle(), nullptr);
    // A node of the wrong kind is treated like a missing one, so there is no clock label and the
    // game goes on without it.
    EXPECT_EQ(scene->getTimeLabel(), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    for (const char* part : {"PuzzleScene.csb: missing \"Panel_1/close\"",
                             "\"Panel_1/time (wrong kind)\"", "\"Panel_1/preview\""}) {
        EXPECT_NE(warnings[0].find(part), std::string::npos) << warnings[0];
    }

    warnings.clear();
    stepFrames(2);
    solveTwoByTwo(scene->getPuzzle());
    ASSERT_TRUE(scene->isGameOver());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("GameOVer.csb: missing"), std::string::npos);
    EXPECT_NE(warnings[0].find("\"Panel_2/Panel_1/Image_3\""), std::string::npos) << warnings[0];
    // The result is stored and the advertisement shown even though the panel lacks most of its
    // parts.
    EXPECT_NE(GameData::getInstance()->getGameRecord(0, picture), nullptr);
    EXPECT_EQ(ads, 1);
    leave();

    // No scene file at all: an empty screen that the back key still leaves.
    content.write("PuzzleScene.csb", "not json");
    warnings.clear();
    PuzzleScene* empty = openPuzzle(package, kGameLevelEasy, 0);
    // With a scene file that cannot be read there is no area to put a board in, so none is made,
    // although the picture itself would load.
    EXPECT_EQ(empty->getPuzzle(), nullptr);
    leave();
}

}  // namespace
