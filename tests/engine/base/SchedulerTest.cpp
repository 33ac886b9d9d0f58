// The scheduler: updates run once a frame in the order targets were added, also when targets come
// and go from inside an update.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Scheduler.h"

using namespace engine;

namespace {

// Targets are only addresses to the scheduler.
struct Targets {
    // Nothing reads or writes these ints; three members of one object simply give three different
    // addresses to use as keys.
    int a = 0, b = 0, c = 0;
};

}  // namespace

TEST(Scheduler, UpdatesRunInTheOrderTargetsWereAddedWithTheFrameSeconds) {
    Scheduler scheduler;
    Targets t;
    std::string calls;
    float seen = 0.0f;
    // b goes in before a although a lies at the lower address, so "bacbac" shows the order of
    // adding and not an order by address.
    scheduler.scheduleUpdate(&t.b, [&](float s) {
        calls += 'b';
        seen = s;
    });
    scheduler.scheduleUpdate(&t.a, [&](float) { calls += 'a'; });
    scheduler.scheduleUpdate(&t.c, [&](float) { calls += 'c'; });
    scheduler.update(0.25f);
    scheduler.update(0.25f);
    EXPECT_EQ(calls, "bacbac");
    EXPECT_FLOAT_EQ(seen, 0.25f);
}

TEST(Scheduler, SchedulingATargetAgainReplacesItsFunctionInPlace) {
    Scheduler scheduler;
    Targets t;
    std::string calls;
    scheduler.scheduleUpdate(&t.a, [&](float) { calls += 'a'; });
    scheduler.scheduleUpdate(&t.b, [&](float) { calls += 'b'; });
    // The new function takes a's old slot and the old one is gone. Moving a to the end would give
    // "bA", and keeping both functions would give "abA".
    scheduler.scheduleUpdate(&t.a, [&](float) { calls += 'A'; });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, "Ab");
}

TEST(Scheduler, ATargetAddedDuringAnUpdateRunsFromTheNextFrame) {
    Scheduler scheduler;
    Targets t;
    std::string calls;
    scheduler.scheduleUpdate(&t.a, [&](float) {
        calls += 'a';
        // This runs in each frame. In the second one b is already known, so the call replaces its
        // function and b still runs once: "a", then "ab".
        scheduler.scheduleUpdate(&t.b, [&](float) { calls += 'b'; });
    });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, "a");
    scheduler.update(0.1f);
    EXPECT_EQ(calls, "aab");
}

TEST(Scheduler, ATargetRemovedDuringAnUpdateIsNotCalledAgain) {
    Scheduler scheduler;
    Targets t;
    std::string calls;
    // a removes c (later in the same frame) and itself; b stays.
    scheduler.scheduleUpdate(&t.a, [&](float) {
        calls += 'a';
        // c goes before its turn comes and a goes while its own function is still running. Frame
        // one gives "ab" and frame two gives "b".
        scheduler.unscheduleUpdate(&t.c);
        scheduler.unscheduleUpdate(&t.a);
    });
    scheduler.scheduleUpdate(&t.b, [&](float) { calls += 'b'; });
    scheduler.scheduleUpdate(&t.c, [&](float) { calls += 'c'; });
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, "abb");
}

TEST(Scheduler, APausedTargetKeepsItsPlace) {
    Scheduler scheduler;
    Targets t;
    std::string calls;
    scheduler.scheduleUpdate(&t.a, [&](float) { calls += 'a'; });
    scheduler.scheduleUpdate(&t.b, [&](float) { calls += 'b'; });
    // The paused frame gives "b" and the next "ab". A target that lost its place while paused
    // would end in "bba".
    scheduler.setPaused(&t.a, true);
    scheduler.update(0.1f);
    scheduler.setPaused(&t.a, false);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, "bab");
}
