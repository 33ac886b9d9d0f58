// The shared fixture's checks: an undeclared error line or a GL error fails the test; a declared
// error line does not, but fails it when it never comes.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Runs the fixture's set-up, `body` and tear-down as one test would.
class FixtureRun : public testing_support::EngineTest {
public:
    void run(void (*body)(FixtureRun&)) {
        SetUp();
        body(*this);
        TearDown();
    }
    using EngineTest::expectErrorLines;
    void TestBody() override {}
};

void runFixture(void (*body)(FixtureRun&)) {
    FixtureRun fixture;
    fixture.run(body);
}

}  // namespace

TEST(TestFixture, AnUndeclaredErrorLineFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        runFixture([](FixtureRun&) { ENGINE_LOG_ERROR("probe", "something broke"); }),
        "unexpected error line: probe: something broke");
}

TEST(TestFixture, AGlErrorFailsTheTest) {
    // A target of negative width gives glViewport a negative size: GL_INVALID_VALUE.
    EXPECT_NONFATAL_FAILURE(runFixture([](FixtureRun&) {
                                Renderer::Target broken;
                                broken.pixelWidth = -1;
                                broken.pixelHeight = 4;
                                Renderer* renderer = Controller::getInstance()->getRenderer();
                                renderer->pushTarget(broken);
                                renderer->popTarget();
                            }),
                            "0x0501");
}

TEST(TestFixture, ADeclaredErrorLinePassesAndMustCome) {
    runFixture([](FixtureRun& run) {
        run.expectErrorLines("probe", "broke");
        ENGINE_LOG_ERROR("probe", "something broke");
        ENGINE_LOG_WARN("probe", "warnings never fail a test");
    });
    EXPECT_NONFATAL_FAILURE(
        runFixture([](FixtureRun& run) { run.expectErrorLines("probe", "broke"); }), "never came");
}
