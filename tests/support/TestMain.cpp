// The main of every test binary. Between tests it puts the process-wide state back as it was at
// start-up, so that no test passes or fails by what an earlier one left behind, in whatever
// order the tests run (ctest runs each alone; CI also runs each binary whole, shuffled).

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Random.h"
#include "tests/support/ProcessState.h"

namespace {

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override { state.remember(); }
    // Every test draws the same random boards, whatever ran before it and whether it runs alone.
    void OnTestStart(const ::testing::TestInfo&) override { engine::setRandomSeed(kTestSeed); }
    void OnTestEnd(const ::testing::TestInfo&) override { state.restore(); }

private:
    static constexpr uint32_t kTestSeed = 20261225;
    testing_support::ProcessState state;
};

}  // namespace

int main(int argc, char** argv) {
    // Headless and silent unless the caller asked for something else.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("JIGSAW_LOG", "warning", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return RUN_ALL_TESTS();
}
