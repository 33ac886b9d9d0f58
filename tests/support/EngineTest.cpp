/*
 * Runs engine tests without a visible window and judges them by their log as well as by their own
 * checks. SetUp installs a log hook that sorts error lines into expected and unexpected ones, and
 * TearDown turns the result into test failures after the engine has been emptied. The touch and
 * frame helpers act on the shared Controller, so input follows the window's own path. The
 * remaining functions make textures from bytes and read rendered pixels back.
 */
#include "tests/support/EngineTest.h"

#include "app/GameApplication.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"

namespace testing_support {

using namespace engine;

void bootEngine() {
    ASSERT_TRUE(startHeadless("jigsaw tests", kDesignSize))
        << "the offscreen window must open (SDL_VIDEODRIVER=offscreen, Mesa)";
}

void EngineTest::SetUp() {
    bootEngine();
    // Errors left over from before this test are not its own.
    Renderer::reportGlErrors("before the test");
    // The hook captures this fixture and stays in place until TearDown removes it.
    logHook = addLogHook([this](LogLevel level, const std::string& tag, const std::string& text) {
        if (level != LogLevel::Error)
            return;
        // A line is credited to the first declaration that matches and to no other, so of two
        // overlapping declarations the later one may stay at zero and fail the test. An empty text
        // matches any line, because find then returns 0.
        for (ExpectedErrors& expected : expectedErrors) {
            if (expected.tag == tag && text.find(expected.text) != std::string::npos) {
                ++expected.seen;
                return;
            }
        }
        unexpectedErrors.push_back(tag + ": " + text);
    });
    Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    Files::getInstance()->setSaveFolder(dataDir.path());
}

void EngineTest::TearDown() {
    // Scenes go first, then cached textures, then objects waiting in the pool. GL errors are
    // reported after that, while the hook still listens, so errors raised by the clean-up count
    // against this test too.
    Controller::getInstance()->reset();
    Controller::getInstance()->getTextureCache()->removeAllTextures();
    AutoreleasePool::getInstance()->clear();
    Renderer::reportGlErrors("at the end of the test");
    removeLogHook(logHook);
    for (const std::string& line : unexpectedErrors)
        ADD_FAILURE() << "unexpected error line: " << line;
    for (const ExpectedErrors& expected : expectedErrors) {
        EXPECT_GT(expected.seen, 0) << "an expected error line of \"" << expected.tag
                                    << "\" containing \"" << expected.text << "\" never came";
    }
}

void EngineTest::expectErrorLines(const std::string& tag, const std::string& text) {
    // Must be declared before the error happens: the hook compares a line with the list as it
    // stands at that moment.
    expectedErrors.push_back({tag, text, 0});
}

void EngineTest::stepFrames(int count, float seconds) {
    for (int i = 0; i < count; ++i) Controller::getInstance()->runFrame(seconds);
}

void EngineTest::touchBegin(Vec2 point, int id) {
    Controller::getInstance()->getWindow()->handleTouchBegan(id, point);
}
void EngineTest::touchMove(Vec2 point, int id) {
    Controller::getInstance()->getWindow()->handleTouchMoved(id, point);
}
void EngineTest::touchEnd(Vec2 point, int id) {
    Controller::getInstance()->getWindow()->handleTouchEnded(id, point);
}
void EngineTest::touchCancel(int id) {
    Controller::getInstance()->getWindow()->handleTouchCancelled(id);
}

void EngineTest::tap(Vec2 point, int id) {
    // No frame runs between press and release; a test that needs the effects of a frame calls
    // stepFrames itself.
    touchBegin(point, id);
    touchEnd(point, id);
}

void EngineTest::drag(Vec2 from, Vec2 to, int steps, int id) {
    touchBegin(from, id);
    for (int i = 1; i <= steps; ++i) {
        // Counting from 1 makes the last move land on the target: from x = 0 to 100 in 4 steps the
        // moves go to 25, 50, 75 and 100. With 0 steps there are no moves, just the press and the
        // release.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t, id);
    }
    touchEnd(to, id);
}

Texture* makeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
    // Only the pointer is passed on, so the vector has to hold width * height * 4 bytes.
    return Texture::createWithRGBA(rgba.data(), width, height);
}

Texture* makeSolidTexture(int width, int height, RgbaColor color) {
    // The cast comes before the multiplication, so the product is computed in size_t and not in
    // int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r;
        rgba[i + 1] = color.g;
        rgba[i + 2] = color.b;
        rgba[i + 3] = color.a;
    }
    return makeTexture(width, height, rgba);
}

RgbaColor Pixels::at(int x, int y) const {
    // Four bytes per pixel, row after row: in an image 10 wide, pixel (3, 2) starts at (2 * 10 +
    // 3) * 4 = 92. The coordinates are not checked, so they must lie inside the image.
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return RgbaColor{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Pixels readPixels(const RenderTexture* target) {
    Pixels pixels;
    pixels.width = target->getPixelWidth();
    pixels.height = target->getPixelHeight();
    pixels.rgba = target->readPixels();
    return pixels;
}

}  // namespace testing_support
