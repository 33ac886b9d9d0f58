// The scene-file loader: every node type and property from a small file, and the content faults
// it survives (unknown types, bad values, missing pictures) or refuses (unreadable, not JSON,
// no root).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextWidget.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// The macro has to be a string literal, because it is joined to the rest of the path by literal
// concatenation at compile time.
const std::string kDataDir = JIGSAW_TEST_DATA_DIR "/engine/loader/data/";

// Collects what the loader logs at Warning and above, so that a test can check the returned tree
// and the log together. Tests that load several texts clear the list between loads, as the checks
// count lines.
class SceneReaderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The hook is set after the base set-up, so lines logged by that set-up are not in the
        // list. It captures this and must therefore be taken out again before the fixture goes
        // away.
        setLogHook([this](LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= LogLevel::Warning)
                warnings.push_back(tag + ": " + text);
        });
    }
    void TearDown() override {
        // The hook goes before the base tears down; otherwise lines logged during the tear-down
        // would still be added to this fixture's list.
        setLogHook({});
        EngineTest::TearDown();
    }

    // The second argument is just a name to report: the text comes from memory, and the tests look
    // for "Test.csb" in the warning.
    Node* load(const std::string& json) { return SceneReader::loadText(json, "Test.csb"); }
    // Whether exactly one warning was logged and it names `a` and `b`.
    ::testing::AssertionResult oneWarningNaming(const std::string& a, const std::string& b) {
        // The count is checked first, so warnings[0] exists below. On failure the message carries
        // the count or the text that did not match, which a plain bool would lose.
        if (warnings.size() != 1) {
            return ::testing::AssertionFailure() << warnings.size() << " warnings";
        }
        if (warnings[0].find(a) == std::string::npos || warnings[0].find(b) == std::string::npos)
            return ::testing::AssertionFailure() << warnings[0];
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> warnings;
};

}  // namespace

TEST_F(SceneReaderTest, EveryTypeAndPropertyLoads) {
    Node* root = SceneReader::loadFile(kDataDir + "AllTypes.csb");
    ASSERT_NE(root, nullptr);
    // The streamed part is evaluated only when the check fails, and then there is a first warning
    // to print, so warnings[0] is not read from an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(720, 1280));
    EXPECT_EQ(root->getChildrenCount(), 3u);

    // The cast gives null for a missing child as well as for one of another type, so the assertion
    // after it checks both and stops the test before the pointer is used.
    auto* panel = dynamic_cast<Layout*>(root->getChildByName("Panel_1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTag(), 7);
    EXPECT_EQ(panel->getPosition(), Vec2(10, 20));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(panel->getContentSize(), Size(300, 400));
    // The two scales differ, as do the two parts of the position, anchor and size, so a loader
    // that swapped the axes would be noticed.
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(panel->getRotation(), 30);
    EXPECT_EQ(panel->getDrawOrder(), 3);
    EXPECT_EQ(panel->getColor(), (RgbColor{10, 20, 30}));
    EXPECT_EQ(panel->getOpacity(), 200);
    EXPECT_EQ(panel->getBackgroundKind(), Layout::BackgroundKind::Solid);
    EXPECT_EQ(panel->getBackgroundColor(), (RgbColor{255, 0, 0}));
    EXPECT_EQ(panel->getBackgroundOpacity(), 80);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->isTouchEnabled());

    auto* close = dynamic_cast<Button*>(panel->getChildByName("close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getNormalFile(), "alpha.png");
    EXPECT_EQ(close->getPressedFile(), "alpha.png");
    EXPECT_EQ(close->getDisabledFile(), "");
    EXPECT_EQ(close->getContentSize(), Size(512, 512));
    EXPECT_FALSE(close->isPressedZoomEnabled());
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(close->isBright());
    EXPECT_TRUE(close->isTouchEnabled());  // buttons take touches unless the file says not
    EXPECT_EQ(close->getPosition(), Vec2(100, 50));

    auto* preview = dynamic_cast<ImageView*>(panel->getChildByName("preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->getTexture(), nullptr);
    EXPECT_TRUE(preview->isTouchEnabled());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FLOAT_EQ(preview->getScaleX(), 2);
    EXPECT_FLOAT_EQ(preview->getScaleY(), 2);

    auto* time = dynamic_cast<TextWidget*>(panel->getChildByName("time"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getString(), "00:00:00");
    EXPECT_EQ(time->getFontFile(), "fonts/puzzle.fnt");
    EXPECT_GT(time->getContentSize().width, 0);
    EXPECT_EQ(time->getColor(), (RgbColor{255, 255, 0}));
    EXPECT_EQ(time->getAnchorPoint(), Vec2(0, 1));

    auto* star = dynamic_cast<Sprite*>(panel->getChildByName("star"));
    ASSERT_NE(star, nullptr);
    EXPECT_NE(star->getTexture(), nullptr);

    auto* pages = dynamic_cast<PageView*>(root->getChildByName("pages"));
    ASSERT_NE(pages, nullptr);
    // This has to be an assertion that stops the test, since getPage(1) on the next line needs two
    // pages.
    ASSERT_EQ(pages->getPages().size(), 2u);
    EXPECT_EQ(pages->getPage(1)->getName(), "page1");
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // The expected value is wrapped in an optional because the distance can be unset; an unset one
    // compares unequal to 25 and fails.
    EXPECT_EQ(pages->getTurnDistance(), std::optional<float>(25.0f));

    Node* plain = root->getChildByName("plain");
    ASSERT_NE(plain, nullptr);
    // typeid of the dereferenced pointer gives the type of the object itself, so a class derived
    // from Node fails here, while a dynamic_cast to Node would accept it.
    EXPECT_EQ(typeid(*plain), typeid(Node));
}

TEST_F(SceneReaderTest, ContentFaultsAreLoggedOnceAndTheRestLoads) {
    // One fault per case. Each is loaded as the first child of a root whose second child is sound,
    // so a case shows both what is reported and that reading goes on afterwards.
    struct Case {
        const char* name;
        std::string child;  // one child of the root named "bad", then a good sibling
        // Text the warning must contain besides the file name: the property, the type, the path,
        // or "#0", the index of a child that has no name to give.
        std::string logged;
    };
    // Files that exist, named by absolute paths: a scene file only names content.
    const std::string picturePath = *Files::getInstance()->contentPath("alpha.png");
    const std::string fontPath = *Files::getInstance()->contentPath("fonts/puzzle.fnt");
    // The last three cases need absolute paths. With relative ones they would name ordinary
    // content, and the files would rightly be loaded.
    ASSERT_EQ(picturePath[0], '/');
    const Case cases[] = {
        {"unknown type", R"({"type": "Slider", "name": "bad", "children": [{"name": "kid"}]})",
         "Slider"},
        {"bad position", R"({"type": "Node", "name": "bad", "position": [1, "x"]})", "position"},
        {"bad scale", R"({"name": "bad", "scale": "big"})", "scale"},
        {"bad colour", R"({"type": "Layout", "name": "bad", "backgroundColor": [300, 0, 0]})",
         "backgroundColor"},
        {"bad opacity", R"({"name": "bad", "opacity": -1})", "opacity"},
        {"bad flag", R"({"type": "Layout", "name": "bad", "clipping": "yes"})", "clipping"},
        {"negative size", R"({"name": "bad", "size": [-5, 10]})", "size"},
        {"negative turn distance", R"({"type": "PageView", "name": "bad", "turnDistance": -5})",
         "turnDistance"},
        {"negative slice", R"({"type": "ImageView", "name": "bad", "slice": -4})", "slice"},
        {"unknown property", R"({"type": "Sprite", "name": "bad", "normal": "alpha.png"})",
         "normal"},
        {"missing picture", R"({"type": "Button", "name": "bad", "normal": "img/none.png"})",
         "img/none.png"},
        {"missing font", R"({"type": "TextWidget", "name": "bad", "font": "fonts/none.fnt"})",
         "fonts/none.fnt"},
        {"node that is no object", R"(42)", "#0"},
        {"children that are no list", R"({"name": "bad", "children": {}})", "children"},
        {"picture outside the content",
         R"({"type": "ImageView", "name": "bad", "picture": ")" + picturePath + R"("})",
         picturePath},
        {"button picture outside the content",
         R"({"type": "Button", "name": "bad", "normal": ")" + picturePath + R"("})", picturePath},
        {"font outside the content",
         R"({"type": "TextWidget", "name": "bad", "font": ")" + fontPath + R"("})", fontPath},
    };
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    // The cache is shared through the controller and may hold pictures from earlier loads.
    // Emptying it makes the lookups after the loop tell about the loads in this test.
    cache->removeAllTextures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check counts warnings, so those of the case before must be gone.
        warnings.clear();
        // The child is spliced in as raw text, which allows cases that are no objects: 42 gives
        // "children": [42, {"type": "Layout", "name": "good"}].
        const std::string json = std::string(R"({"root": {"name": "top", "children": [)") +
                                 c.child + R"(, {"type": "Layout", "name": "good"}]}})";
        Node* root = load(json);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(oneWarningNaming("Test.csb", c.logged));
        EXPECT_NE(root->getChildByName("good"), nullptr);
        // A file that is left out is not loaded either.
        Node* bad = root->getChildByName("bad");
        // A dynamic_cast of null is null, so these four blocks are skipped when no child is called
        // "bad", as with the bare 42, and each block picks out the cases of its own type.
        if (auto* view = dynamic_cast<ImageView*>(bad)) {
            // Two cases come here, the negative slice and the outside picture. Each leaves the
            // other property out, so both values must be at their defaults in either case.
            EXPECT_EQ(view->getTexture(), nullptr);
            EXPECT_EQ(view->getSliceInset(), 0.0f);
        }
        if (auto* button = dynamic_cast<Button*>(bad)) {
            // Reached by the missing picture and by the one that exists outside the content: the
            // button keeps neither name.
            EXPECT_EQ(button->getNormalFile(), "");
        }
        if (auto* text = dynamic_cast<TextWidget*>(bad)) {
            EXPECT_EQ(text->getFontFile(), "");
        }
        if (auto* pages = dynamic_cast<PageView*>(bad)) {
            // The refused -5 leaves the distance unset, not zero or clamped; PageView then turns
            // at half its width.
            EXPECT_EQ(pages->getTurnDistance(), std::nullopt);
        }
    }
    // Nor is a picture outside the content read ahead of the tree; one named as content is.
    EXPECT_EQ(cache->findTexture(picturePath), nullptr);
    // The counterpart to the check above: the same lookup does find a picture named as content, so
    // the null there is not just a lookup that finds nothing.
    ASSERT_NE(load(R"({"root": {"type": "ImageView", "picture": "alpha.png"}})"), nullptr);
    EXPECT_NE(cache->findTexture("alpha.png"), nullptr);
    // The unknown type still brings its children.
    warnings.clear();
    Node* root = load(R"({"root": {"children": [{"type": "Slider", "name": "s",
                             "children": [{"name": "kid"}]}]}})");
    ASSERT_NE(root, nullptr);
    // The node of unknown type is still in the tree under its own name, and its child hangs below
    // it instead of moving up to the root.
    ASSERT_NE(root->getChildByName("s"), nullptr);
    EXPECT_NE(root->getChildByName("s")->getChildByName("kid"), nullptr);
    // The warning places the node by its index among the children and its name, "#0/s", which
    // tells apart nodes that share a name.
    EXPECT_TRUE(oneWarningNaming("#0/s", "Slider"));
}

TEST_F(SceneReaderTest, FilesThatHoldNoSceneGiveNullAndOneLine) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The first two do not parse. The other three are valid JSON without an object under "root";
    // {"type": "Node"} would do as a node but is not wrapped in one.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{\"root\": {"},
        {"no root", R"({"type": "Node"})"},
        {"root not an object", R"({"root": [1, 2]})"},
        {"a list", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        EXPECT_EQ(load(c.text), nullptr);
        EXPECT_TRUE(oneWarningNaming("Test.csb", ""));
    }
    warnings.clear();
    // A missing file fails before there is any text to parse, yet the caller sees the same result
    // as above: null and a single line.
    EXPECT_EQ(SceneReader::loadFile("NoSuchScene.csb"), nullptr);
    EXPECT_TRUE(oneWarningNaming("NoSuchScene.csb", ""));
}

// What building a file will load, found beforehand without a line in the log: each picture
// once and the pages of the fonts, none outside the content folder; a file that holds no scene
// names none.
TEST_F(SceneReaderTest, PicturesOfAFileAreListedOnceWithTheFontPagesAndSilently) {
    // The font file itself is not in the list, but its page is: "fonts/puzzle.fnt" becomes
    // "fonts/puzzle.png".
    EXPECT_EQ(SceneReader::picturesOf(kDataDir + "AllTypes.csb"),
              (std::vector<std::string>{"alpha.png", "fonts/puzzle.png"}));
    testing_support::TempDir folder;
    // Traced: a.JPG is taken, the missing font adds no page, b.jpeg is taken, the two paths that
    // leave the content are dropped, the second a.JPG is a repeat, and c.png comes from "pressed",
    // not from "../c.png".
    const std::string mixed = folder.write("Mixed.csb", R"({"root": {"children": [
        {"picture": "a.JPG"}, {"font": "fonts/none.fnt"}, {"disabled": "b.jpeg"},
        {"picture": "/etc/passwd"}, {"normal": "../c.png"},
        {"normal": "a.JPG", "pressed": "c.png"}]}})");
    EXPECT_EQ(SceneReader::picturesOf(mixed),
              (std::vector<std::string>{"a.JPG", "b.jpeg", "c.png"}));
    // The last two are valid JSON that contains a picture name, so the names must come from the
    // nodes under a root object and not from any string in the text.
    for (const char* broken : {"", "{\"root\": {", "[\"a.png\"]", "{\"root\": \"a.png\"}"}) {
        SCOPED_TRACE(broken);
        EXPECT_TRUE(SceneReader::picturesOf(folder.write("Broken.csb", broken)).empty());
    }
    EXPECT_TRUE(SceneReader::picturesOf("NoSuchScene.csb").empty());
    // The list is not cleared anywhere in this test, so this covers each call above, the broken
    // and missing files included.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
}

// However deep a valid file nests, the nodes past the limit are left out with one line that
// says so, and the rest loads; string content that looks like brackets does not count.
TEST_F(SceneReaderTest, NodesNestedTooDeeplyAreLeftOut) {
    // The first count goes just past the limit: with the innermost {} the chain reaches level
    // kMaxDepth + 2, counting the root as 0, so two levels are cut. The larger ones show that the
    // depth of the text itself does no harm.
    for (int nodes : {SceneReader::kMaxDepth + 2, 200, 5000}) {
        SCOPED_TRACE(nodes);
        warnings.clear();
        std::string open, close;
        for (int i = 0; i < nodes; ++i) {
            // One node adds two open levels of JSON, its object and its list of children; the
            // position list closes at once. 5000 nodes thus nest about 10000 levels deep.
            open += R"({"name": "n[{", "position": [1, 2], "children": [)";
            close += "]}";
        }
        Node* root = load(R"({"root": )" + open + "{}" + close + "}");
        ASSERT_NE(root, nullptr);
        int depth = 0;
        // Each node has at most one child, so following the first child walks the whole chain. It
        // counts steps, not nodes: a depth of kMaxDepth means kMaxDepth + 1 nodes with the root.
        for (Node* n = root; n->getChildrenCount() > 0; n = n->getChildren()[0]) ++depth;
        EXPECT_EQ(depth, SceneReader::kMaxDepth);
        EXPECT_EQ(root->getName(), "n[{");
        ASSERT_EQ(warnings.size(), 1u);
        // The number is spelled out here while the depth check uses kMaxDepth, so a change of the
        // limit has to be matched in this text.
        EXPECT_NE(warnings[0].find("nested deeper than 64 nodes"), std::string::npos)
            << warnings[0];
    }
}
