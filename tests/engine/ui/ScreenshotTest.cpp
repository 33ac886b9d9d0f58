// A screen with one of each widget, loaded from a scene file and captured as a PNG to look at.
// Set JIGSAW_UI_SCREENSHOT=/path/shot.png to keep the picture; otherwise it goes to the test's
// temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextWidget.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

const char* kScene = R"({
  "root": { "name": "root", "size": [720, 1280], "children": [
    { "type": "Layout", "name": "background", "size": [720, 1280],
      "backgroundColor": [40, 60, 90] },
    { "type": "TextWidget", "name": "title", "position": [360, 1200], "font": "fonts/puzzle.fnt",
      "text": "Widgets 12:34:56", "color": [255, 255, 255] },
    { "type": "Button", "name": "normal", "position": [180, 1000],
      "normal": "pictures/meadow/1.jpg", "scale": 0.3 },
    { "type": "Button", "name": "greyed", "position": [540, 1000], "bright": false,
      "enabled": false, "normal": "pictures/meadow/2.jpg", "disabled": "pictures/forest/1.jpg",
      "scale": 0.3 },
    { "type": "ImageView", "name": "image", "position": [180, 700], "rotation": 15,
      "picture": "pictures/harbour/1.jpg", "scale": 0.3 },
    { "type": "Layout", "name": "clip", "position": [400, 580], "size": [240, 240],
      "backgroundColor": [255, 255, 255], "backgroundOpacity": 80, "clipping": true,
      "children": [
        { "type": "ImageView", "name": "clipped", "position": [200, 200],
          "picture": "pictures/nebula/1.jpg", "scale": 0.6 } ] },
    { "type": "PageView", "name": "pages", "position": [60, 100], "size": [600, 360],
      "backgroundColor": [0, 0, 0], "backgroundOpacity": 120, "turnDistance": 80,
      "children": [
        { "type": "Layout", "name": "page0", "size": [600, 360], "children": [
          { "type": "TextWidget", "name": "label", "position": [300, 180],
            "font": "fonts/puzzle.fnt", "text": "page 1 of 2", "color": [255, 220, 0] } ] },
        { "type": "Layout", "name": "page1", "size": [600, 360],
          "backgroundColor": [200, 60, 60], "children": [
          { "type": "TextWidget", "name": "label", "position": [300, 180],
            "font": "fonts/puzzle.fnt", "text": "page 2 of 2" } ] } ] }
  ] } })";

class ScreenshotTest : public ui_test::UiTestScene {};

}  // namespace

TEST_F(ScreenshotTest, EveryWidgetOnOneScreen) {
    Node* root = SceneReader::loadText(kScene, "Widgets.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    scene->addChild(root);
    // Half a swipe: the pages stand between the two while the finger is down.
    touchBegin({500, 280});
    touchMove({400, 280});
    touchMove({300, 280});
    stepFrames(1);

    const char* wanted = std::getenv("JIGSAW_UI_SCREENSHOT");
    const std::string file = wanted ? wanted : dataDir.path() + "widgets.png";
    ASSERT_TRUE(Controller::getInstance()->captureScreen(file));
    touchEnd({300, 280});

    // The same frame by read-back: the background colour at a corner, and the clipped picture
    // stops at the clip's right edge (x = 640).
    RenderTexture* rt = RenderTexture::create(720, 1280);
    rt->beginWithClear(0, 0, 0, 1);
    scene->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    rt->end();
    testing_support::Pixels pixels = testing_support::readPixels(rt);
    EXPECT_EQ(pixels.at(5, 1275), (RgbaColor{40, 60, 90, 255}));
    EXPECT_FALSE(pixels.at(630, 700) == (RgbaColor{40, 60, 90, 255}));
    EXPECT_EQ(pixels.at(650, 700), (RgbaColor{40, 60, 90, 255}));
}
