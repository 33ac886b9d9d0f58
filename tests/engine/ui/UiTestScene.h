#pragma once
// A fixture for widget tests: a running scene to put widgets on, named solid-colour pictures in
// the texture cache, and a log capture.

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

namespace ui_test {

class UiTestScene : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::setLogHook(
            [this](engine::LogLevel level, const std::string& tag, const std::string& text) {
                if (level >= engine::LogLevel::Warning)
                    warnings.push_back(tag + ": " + text);
            });
        scene = engine::Scene::create();
        engine::Controller::getInstance()->runWithScene(scene.get());
        stepFrames(1);
    }
    void TearDown() override {
        engine::setLogHook({});
        scene.reset();
        EngineTest::TearDown();
    }

    // Puts a solid picture of `width` x `height` in the cache under `name`.
    static void addPicture(const std::string& name, int width, int height,
                           engine::RgbaColor color) {
        engine::Controller::getInstance()->getTextureCache()->addTexture(
            name, testing_support::makeSolidTexture(width, height, color));
    }

    engine::RefPtr<engine::Scene> scene;
    std::vector<std::string> warnings;
};

}  // namespace ui_test
