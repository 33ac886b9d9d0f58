// The package list on a test catalogue of five packages at easy, none at medium: pages and
// cells, the stacked previews and which of their pictures react, and a broken scene file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/PackageDataManager.h"
#include "data/Thumbnails.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextWidget.h"
#include "screens/CircleIndex.h"
#include "screens/GridLayout.h"
#include "screens/PackageListScene.h"
#include "screens/PackageScene.h"
#include "screens/PageWithIndex.h"
#include "screens/RecordScene.h"
#include "tests/screens/ScreenFixture.h"

using engine::Controller;
using engine::Layout;
using engine::Node;
using engine::Vec2;

namespace {

class PackageListSceneTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        useCatalogue("browse_package.json");
    }
    PackageListScene* openList(GameLevel level) {
        PackageListScene* scene = PackageListScene::create(level);
        Controller::getInstance()->pushScene(scene);
        stepFrames(2);  // the second page comes right after the first frame
        return scene;
    }
    // The names under the cells of page `page`, in grid order.
    static std::vector<std::string> namesOn(PageWithIndex* pages, int page) {
        std::vector<std::string> names;
        Node* grid = pages->getPageView()->getPage(page);
        for (Node* cell : grid->getChildren()) {
            for (Node* part : cell->getChildren()) {
                if (auto* label = dynamic_cast<engine::Label*>(part))
                    names.push_back(label->getString());
            }
        }
        return names;
    }
    // The preview in cell `index` of page `page`.
    static Layout* previewAt(PageWithIndex* pages, int page, size_t index) {
        Node* cell = pages->getPageView()->getPage(page)->getChildren().at(index);
        return dynamic_cast<Layout*>(cell->getChildren().at(0));
    }
};

TEST_F(PackageListSceneTest, FivePackagesMakeTwoPagesWithTheFifthTopLeft) {
    PackageListScene* scene = openList(kGameLevelEasy);
    PageWithIndex* pages = pagedViewOf(scene);
    ASSERT_NE(pages, nullptr);
    engine::PageView* view = pages->getPageView();
    ASSERT_EQ(view->getPages().size(), 2u);
    EXPECT_EQ(pages->getCircleIndex()->getChildrenCount(), 2u);
    EXPECT_EQ(namesOn(pages, 0),
              (std::vector<std::string>{"Meadow", "Harbour", "Forest", "Nebula"}));
    EXPECT_EQ(namesOn(pages, 1), std::vector<std::string>{"Mixed"});

    // The grid hangs from the area's top-left corner; the fifth cell is the first of its page.
    auto* grid = dynamic_cast<GridLayout*>(view->getPage(1));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getPosition(), Vec2(0, view->getContentSize().height));
    const Node* fifth = grid->getChildren().at(0);
    EXPECT_EQ(fifth->getPosition(), Vec2(185, -170));

    // The cell: the preview fitted to 200 x 220 centred 40 above the cell's centre, the name's
    // top edge 90 below it, in white.
    Layout* preview = previewAt(pages, 0, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getPosition(), Vec2(0, 40));
    EXPECT_FLOAT_EQ(preview->getContentSize().width * preview->getScaleX(), 200);
    EXPECT_FLOAT_EQ(preview->getContentSize().height * preview->getScaleY(), 220);
    auto* name =
        dynamic_cast<engine::Label*>(view->getPage(0)->getChildren().at(0)->getChildren().at(1));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getPosition(), Vec2(0, -90));
    EXPECT_EQ(name->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(name->getColor(), (engine::RgbColor{255, 255, 255}));

    // A drag of a seventh of the width turns the page; a shorter one does not.
    const float width = view->getContentSize().width;
    swipePages(-(width / 7 - 10));
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    swipePages(-(width / 7 + 10));
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getPages().size(), 2u);
}

TEST_F(PackageListSceneTest, NoPackagesShowAnEmptyViewWithoutDots) {
    PackageListScene* scene = openList(kGameLevelMedium);
    PageWithIndex* pages = pagedViewOf(scene);
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->getPageView()->getPages().empty());
    EXPECT_EQ(pages->getCircleIndex()->getChildrenCount(), 0u);
    // Only the close button reacts.
    tap(Vec2(70, 1155));
    stepFrames(1);
    EXPECT_EQ(Controller::getInstance()->getRunningScene(), base);
}

TEST_F(PackageListSceneTest, StacksShowUpToThreeFramedPicturesBehindTheFrontButton) {
    struct Case {
        size_t pictures;
        int framed;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 3}}) {
        SCOPED_TRACE(c.pictures);
        Package package{"P", "", {}};
        for (size_t i = 0; i < c.pictures; ++i)
            package.images.push_back("pictures/meadow/" + std::to_string(i % 4 + 1) + ".jpg");
        Layout* preview = createPreview(package);
        EXPECT_EQ(static_cast<int>(preview->getChildrenCount()), c.framed);
        // The front picture: a button showing the picture's small copy (320 pixels) in a white
        // border of 5 (10 for the whole 640-pixel picture), at the frame's middle.
        auto* front = dynamic_cast<engine::Button*>(preview->getChildByTag(0));
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->getNormalFile(), thumbnailName(package.images[0]));
        EXPECT_EQ(preview->getContentSize(), engine::Size(330, 330));
        EXPECT_EQ(preview->getBackgroundColor(), (engine::RgbColor{255, 255, 255}));
        EXPECT_EQ(preview->getBackgroundFrame(), 5.0f) << "the picture covers the middle";
        EXPECT_EQ(preview->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(front->getPosition(), Vec2(165, 165));
        for (int i = 1; i < c.framed; ++i) {
            Node* behind = preview->getChildByTag(i);
            ASSERT_NE(behind, nullptr);
            EXPECT_EQ(behind->getDrawOrder(), -i);
            EXPECT_EQ(behind->getPosition(), Vec2(165.0f + 15 * i, 165.0f + 15 * i));
            auto* picture = dynamic_cast<engine::ImageView*>(behind->getChildByTag(0));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->getTextureFile(), thumbnailName(package.images[i]));
        }
    }
    // A package without pictures: no preview to tap, and no crash.
    Layout* empty = createPreview(Package{"Empty", "", {}});
    EXPECT_EQ(empty->getChildByTag(0), nullptr);
    EXPECT_GT(empty->getContentSize().width, 0);
}

// A picture that cannot be loaded still takes its place in the stack, at the size of the
// stack's pictures that load, in a white frame (it lay in a 20-unit frame that the cell scaled
// tenfold, the other pictures blown up across the page, and the front had no area to tap).
TEST_F(PackageListSceneTest, AMissingPictureKeepsItsPlaceAndTheFrontItsTap) {
    const std::string missing = "pictures/none/missing.jpg";
    struct Case {
        std::vector<std::string> images;
        engine::Size picture;  // every picture of the stack
        engine::Size frame;    // and framed
    };
    const Case cases[] = {
        {{missing, "pictures/meadow/2.jpg", "pictures/meadow/3.jpg"}, {320, 320}, {330, 330}},
        {{"pictures/meadow/1.jpg", missing, "pictures/meadow/3.jpg"}, {320, 320}, {330, 330}},
        // Nothing loads: the size of a whole picture.
        {{missing, missing}, {640, 640}, {660, 660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images[0] + ", " + c.images[1]);
        Layout* preview = createPreview(Package{"P", "", c.images});
        EXPECT_EQ(preview->getContentSize(), c.frame);
        Node* front = preview->getChildByTag(0);
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->getContentSize(), c.picture);
        for (int i = 0; i < static_cast<int>(c.images.size()); ++i) {
            Layout* framed = i == 0 ? preview : dynamic_cast<Layout*>(preview->getChildByTag(i));
            ASSERT_NE(framed, nullptr);
            EXPECT_EQ(framed->getContentSize(), c.frame) << i;
            // The middle of a missing picture is white; a loaded one covers it.
            EXPECT_EQ(framed->getBackgroundFrame() == 0.0f, c.images[i] == missing) << i;
        }
    }
}

TEST_F(PackageListSceneTest, OnlyTheFrontPictureOpensItsPackageAtThisLevel) {
    PackageListScene* scene = openList(kGameLevelEasy);
    PageWithIndex* pages = pagedViewOf(scene);
    ASSERT_NE(pages, nullptr);
    // Nebula (cell 3) has three pictures; the back ones show as strips to the upper right.
    Layout* preview = previewAt(pages, 0, 3);
    for (int i : {2, 1}) {
        Node* behind = preview->getChildByTag(i);
        const engine::Size size = behind->getContentSize();
        tap(behind->convertToWorldSpace(Vec2(size.width - 15, size.height - 15)));
        stepFrames(1);
        EXPECT_EQ(Controller::getInstance()->getRunningScene(), scene) << i;
    }
    EXPECT_TRUE(requestsOf("effect:").empty());

    Node* front = preview->getChildByTag(0);
    const engine::Size size = front->getContentSize();
    tap(front->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    stepFrames(1);
    auto* opened = dynamic_cast<PackageScene*>(Controller::getInstance()->getRunningScene());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getPackage().name, "Nebula");
    EXPECT_EQ(opened->getLevel(), kGameLevelEasy);
    EXPECT_EQ(opened->getPackage().images,
              PackageDataManager::getInstance()->getPackage(kGameLevelEasy, 3).images);
    EXPECT_EQ(requestsOf("effect:"), std::vector<std::string>{"effect:music/button.wav"});

    // The package on the second page opens as well, and close comes back to the list.
    tap(Vec2(70, 1155));
    stepFrames(1);
    ASSERT_EQ(Controller::getInstance()->getRunningScene(), scene);
    swipePages(-300);
    Node* fifth = previewAt(pages, 1, 0)->getChildByTag(0);
    tap(fifth->convertToWorldSpace(
        Vec2(fifth->getContentSize().width / 2, fifth->getContentSize().height / 2)));
    stepFrames(1);
    opened = dynamic_cast<PackageScene*>(Controller::getInstance()->getRunningScene());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getPackage().name, "Mixed");
}

TEST_F(PackageListSceneTest, SceneFileWithoutTheAreaIsNamedInOneLineAndCloseStillWorks) {
    std::vector<std::string> warnings;
    struct HookGuard {
        ~HookGuard() { engine::setLogHook(nullptr); }
    } guard;
    engine::setLogHook([&](engine::LogLevel level, const std::string& tag, const std::string& t) {
        if (level >= engine::LogLevel::Warning && (tag == "packages" || tag == "package"))
            warnings.push_back(tag + ": " + t);
    });
    ::unlink((contentDir.path() + "PackageListScene.csb").c_str());
    contentDir.write("PackageListScene.csb", R"({"root": {"children": [
        {"type": "Layout", "name": "Panel_1", "children": [
            {"type": "Button", "name": "close", "normal": "ui/close.png", "position": [70, 1155]},
            {"type": "Layout", "name": "Panel_2"}]}]}})");
    // Both screens that use the file.
    const std::vector<std::pair<std::string, std::function<engine::Scene*()>>> screens = {
        {"packages", [] { return PackageListScene::create(kGameLevelEasy); }},
        {"package", [] {
             return PackageScene::create(
                 PackageDataManager::getInstance()->getPackage(kGameLevelEasy, 0), kGameLevelEasy);
         }}};
    for (const auto& [tag, make] : screens) {
        warnings.clear();
        Controller::getInstance()->pushScene(make());
        stepFrames(1);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], tag +
                                   ": PackageListScene.csb: missing "
                                   "\"Panel_1/Panel_2/packages\"; shown without it");
        tap(Vec2(70, 1155));
        stepFrames(1);
        EXPECT_EQ(Controller::getInstance()->getRunningScene(), base);
    }
}

}  // namespace

// Every browsing screen's title says where the player is: the difficulty on the package list, the
// package's name on a package screen (a long one drawn smaller, to fit its backing), "Records" on
// the records screen.
TEST_F(PackageListSceneTest, TitlesSayWhereThePlayerIs) {
    engine::Controller* controller = engine::Controller::getInstance();
    auto titleOf = [](engine::Scene* screen) -> engine::TextWidget* {
        if (!screen || screen->getChildren().empty())
            return nullptr;
        engine::Node* panel = screen->getChildren().at(0)->getChildByName("Panel_1");
        return panel ? dynamic_cast<engine::TextWidget*>(panel->getChildByName("title")) : nullptr;
    };
    const std::pair<GameLevel, const char*> levels[] = {
        {kGameLevelEasy, "Easy"}, {kGameLevelMedium, "Medium"}, {kGameLevelInsane, "Insane"}};
    for (const auto& [level, title] : levels) {
        SCOPED_TRACE(title);
        engine::TextWidget* text = titleOf(openList(level));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), title);
        EXPECT_EQ(text->getScaleX(), 1.0f);
        controller->popScene();
        stepFrames(1);
    }
    const Package shortName{"Nine", "", {"pictures/forest/1.jpg"}};
    const Package longName{
        "Summer at the lake with all the cousins!", "", {"pictures/forest/1.jpg"}};
    for (const Package* package : {&shortName, &longName}) {
        SCOPED_TRACE(package->name);
        engine::Scene* screen = PackageScene::create(*package, kGameLevelEasy);
        controller->pushScene(screen);
        stepFrames(1);
        engine::TextWidget* text = titleOf(screen);
        ASSERT_NE(text, nullptr);
        // A long name goes on two lines, then is drawn smaller to fit.
        std::string shown = text->getString();
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_EQ(shown, package->name);
        EXPECT_EQ(text->getString().find('\n') != std::string::npos, package == &longName);
        const float drawn = text->getContentSize().width * text->getScaleX();
        EXPECT_LE(drawn, 270.5f);
        EXPECT_EQ(text->getScaleX() < 1.0f, package == &longName);
        controller->popScene();
        stepFrames(1);
    }
    engine::Scene* records = RecordScene::create();
    controller->pushScene(records);
    stepFrames(1);
    ASSERT_NE(titleOf(records), nullptr);
    EXPECT_EQ(titleOf(records)->getString(), "Records");
}
