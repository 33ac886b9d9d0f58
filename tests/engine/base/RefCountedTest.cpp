// Reference counts and the autorelease pool: who drops the creation reference, and when.

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefCounted.h"
#include "tests/engine/base/Probe.h"

using namespace engine;

namespace {

using testing_support::Probe;

// An object that autoreleases another one while it is being destroyed.
class ChainProbe : public RefCounted {
public:
    // The two counters tell this object's destruction from that of the probe it creates.
    ChainProbe(int* destroyedIn, int* nextDestroyedIn)
        : destroyed(destroyedIn), nextDestroyed(nextDestroyedIn) {}
    ~ChainProbe() override {
        ++*destroyed;
        // This runs inside the pool's clear(), so the pool receives a new entry while it is still
        // dropping the old ones.
        makeAutoreleased<Probe>(nextDestroyed);
    }

private:
    int* destroyed;
    int* nextDestroyed;
};

class RefCountedTest : public ::testing::Test {
protected:
    // The pool is shared by all tests, and some check its exact size, so leftovers of an earlier
    // test must go first.
    void SetUp() override { AutoreleasePool::getInstance()->clear(); }
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }
};

}  // namespace

TEST_F(RefCountedTest, TheLastReleaseDestroysTheObject) {
    int destroyed = 0;
    Probe* probe = makeAutoreleased<Probe>(&destroyed);
    // The count goes from 1 to 2 here, and clear() takes the pool's share away, leaving the test
    // as the only owner.
    probe->retain();  // take the object over from the pool
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->retain();
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    probe->release();
    EXPECT_EQ(destroyed, 0);
    probe->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefCountedTest, ThePoolDropsTheCreationReferenceAtClear) {
    int destroyed = 0;
    Probe* probe = makeAutoreleased<Probe>(&destroyed);
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    EXPECT_TRUE(pool->contains(probe));
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    pool->clear();
    // The probe pointer dangles from here on, so only the counter and the pool are looked at.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pool->size(), 0u);
}

TEST_F(RefCountedTest, AnObjectRetainedElsewhereOutlivesTheClear) {
    int destroyed = 0;
    Probe* probe = makeAutoreleased<Probe>(&destroyed);
    // This reference is what keeps the probe valid for the contains() check after the clear; the
    // release below has to match it.
    probe->retain();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(AutoreleasePool::getInstance()->contains(probe));
    probe->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefCountedTest, AutoreleasingTwiceNeedsTwoReferences) {
    int destroyed = 0;
    Probe* probe = makeAutoreleased<Probe>(&destroyed);
    probe->retain();
    // The pool now holds the same object twice and owes it two releases. The retain above pays for
    // the second; without it, clear() would release an object already destroyed.
    probe->autorelease();
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 2u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefCountedTest, ObjectsAutoreleasedWhileClearingWaitForTheNextClear) {
    int first = 0, second = 0;
    makeAutoreleased<ChainProbe>(&first, &second);
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    // Only entries present at the start are dropped: the first object dies, and the probe it
    // autoreleased stays as the single entry for the second clear().
    pool->clear();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(pool->size(), 1u);
    pool->clear();
    EXPECT_EQ(second, 1);
}
