// The exact-fit mapping from window coordinates to design units.

#include <gtest/gtest.h>

#include "engine/platform/Controller.h"
#include "engine/platform/View.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Resizes the view to three window shapes and checks that width and height are scaled separately
// onto the 720 x 1280 design area, and that the screen target uses matching scales. The view
// belongs to the shared Controller, so the fixture puts its frame size back to 720 x 1280 before
// the base tear-down runs.
class ViewTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        Controller::getInstance()->getView()->setFrameSize(720, 1280);
        EngineTest::TearDown();
    }
};

TEST_F(ViewTest, ExactFitStretchesEachAxisOnItsOwn) {
    struct Case {
        int width, height;
    };
    View* view = Controller::getInstance()->getView();
    for (Case c : {Case{450, 800}, Case{1280, 720}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        view->setFrameSize(c.width, c.height);
        ASSERT_EQ(view->getFrameSize(), Size(c.width, c.height));
        // At 1280 x 720 the scales are about 1.78 across and 0.5625 down, so a design unit is not
        // square.
        EXPECT_FLOAT_EQ(view->getScaleX(), c.width / 720.0f);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.height / 1280.0f);
        // Corners of the window are corners of the design area: nothing is letter-boxed.
        Vec2 topLeft = view->convertWindowToDesign(0, 0);
        Vec2 bottomRight = view->convertWindowToDesign(c.width, c.height);
        Vec2 middle = view->convertWindowToDesign(c.width / 2.0f, c.height / 2.0f);
        EXPECT_FLOAT_EQ(topLeft.x, 0);
        // Window y grows downwards and design y upwards, so window y 0 is design y 1280.
        EXPECT_FLOAT_EQ(topLeft.y, 1280);
        EXPECT_FLOAT_EQ(bottomRight.x, 720);
        EXPECT_FLOAT_EQ(bottomRight.y, 0);
        EXPECT_FLOAT_EQ(middle.x, 360);
        EXPECT_FLOAT_EQ(middle.y, 640);
        Renderer::Target target = view->getScreenTarget();
        EXPECT_FLOAT_EQ(target.pixelsPerUnitX * 720, static_cast<float>(target.pixelWidth));
        EXPECT_FLOAT_EQ(target.pixelsPerUnitY * 1280, static_cast<float>(target.pixelHeight));
    }
}
