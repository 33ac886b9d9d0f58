#pragma once
// The shared fixture of every test that needs the engine: it boots an offscreen window once per
// test binary (720 x 1280 design units on a 720 x 1280 surface), points the content folder at
// the project's content and the save folder at a fresh temporary folder, and offers helpers
// to step frames, inject touches in design units and read pixels back. A test fails on any GL
// error and on any error-level log line it did not declare with expectErrorLines.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/support/TempDir.h"

namespace engine {
class RenderTexture;
class Texture;
}  // namespace engine

namespace testing_support {

// Opens the offscreen window and hands it to the controller (once per process).
void bootEngine();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Declares that the test provokes error-level log lines of `tag` containing `text` (any text
    // when empty): they do not fail it, but the test fails if none came.
    void expectErrorLines(const std::string& tag, const std::string& text = "");

    // Runs `count` frames of `seconds` each through the controller's main loop.
    void stepFrames(int count, float seconds = 1.0f / 60.0f);

    // Touch injection in design units (the mouse is finger 0).
    void touchBegin(engine::Vec2 point, int id = 0);
    void touchMove(engine::Vec2 point, int id = 0);
    void touchEnd(engine::Vec2 point, int id = 0);
    void touchCancel(int id = 0);
    // A press and release at one point.
    void tap(engine::Vec2 point, int id = 0);
    // Press at `from`, move to `to` in `steps` moves, release there.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4, int id = 0);

    // The save folder of this test.
    TempDir dataDir;

private:
    struct ExpectedErrors {
        std::string tag;
        std::string text;
        int seen = 0;
    };
    std::vector<ExpectedErrors> expectedErrors;
    std::vector<std::string> unexpectedErrors;
    int logHook = 0;
};

// A solid-colour or patterned texture made from straight RGBA bytes (rows top first).
engine::Texture* makeTexture(int width, int height, const std::vector<uint8_t>& rgba);
engine::Texture* makeSolidTexture(int width, int height, engine::RgbaColor color);

// Reads a render texture back (rows bottom first) and picks one pixel (x from the left, y from
// the bottom).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    engine::RgbaColor at(int x, int y) const;
};
Pixels readPixels(const engine::RenderTexture* target);

}  // namespace testing_support
