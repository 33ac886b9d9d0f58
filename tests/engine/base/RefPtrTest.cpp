// RefPtr and RefVector: each holder keeps exactly one reference per object it holds.

#include <gtest/gtest.h>

#include <utility>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefCounted.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "tests/engine/base/Probe.h"

using namespace engine;

namespace {

using testing_support::Probe;

// Draining the pool removes the creation reference, so the counts that remain belong to the
// holders alone.
class RefHolderTest : public ::testing::Test {
protected:
    // A probe whose only reference belongs to the pool until the next drain.
    Probe* probe(int* destroyed) { return makeAutoreleased<Probe>(destroyed); }
    void drain() { AutoreleasePool::getInstance()->clear(); }
    void TearDown() override { drain(); }
};

}  // namespace

TEST_F(RefHolderTest, RefPtrKeepsItsObjectAliveUntilReset) {
    int destroyed = 0;
    RefPtr<Probe> held = probe(&destroyed);
    // One reference is the pool's and one is the holder's; after the drain only the holder's is
    // left.
    EXPECT_EQ(held->getReferenceCount(), 2u);
    drain();
    EXPECT_EQ(destroyed, 0);
    held.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(held);
}

TEST_F(RefHolderTest, RefPtrCopiesAddAReferenceAndMovesDoNot) {
    int destroyed = 0;
    RefPtr<Probe> a = probe(&destroyed);
    drain();
    // The copy raises the count from 1 to 2. The move below hands over b's share, so the count
    // stays at 2 and b is left empty.
    RefPtr<Probe> b = a;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    RefPtr<Probe> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c->getReferenceCount(), 2u);
    a.reset();
    EXPECT_EQ(destroyed, 0);
    c.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefHolderTest, RefPtrAssignmentReleasesTheOldObjectAndSurvivesSelfAssignment) {
    int first = 0, second = 0;
    RefPtr<Probe> held = probe(&first);
    drain();
    // The count is 1 here, so releasing the old object before retaining the new one would destroy
    // the very object being assigned.
    held = held;  // must not drop the only reference
    EXPECT_EQ(first, 0);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    // The holder had the last reference to the first probe, so it dies during this assignment,
    // without waiting for a drain.
    held = probe(&second);
    EXPECT_EQ(first, 1);
    drain();
    EXPECT_EQ(second, 0);
    held = nullptr;
    EXPECT_EQ(second, 1);
}

TEST_F(RefHolderTest, RefVectorHoldsOneReferencePerElement) {
    int destroyed[3] = {};
    RefVector<Probe> list;
    Probe* a = probe(&destroyed[0]);
    Probe* b = probe(&destroyed[1]);
    Probe* c = probe(&destroyed[2]);
    list.pushBack(a);
    list.pushBack(c);
    // Inserting at index 1 pushes c back, so the order becomes a, b, c.
    list.insert(1, b);
    drain();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.indexOf(b), 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // With the pool drained, the list holds the only references, so removing an element destroys
    // it at once. Separate counters show that the right one went.
    list.erase(0);
    EXPECT_EQ(destroyed[0], 1);
    EXPECT_TRUE(list.eraseObject(c));
    EXPECT_EQ(destroyed[2], 1);
    EXPECT_FALSE(list.contains(c));
    list.clear();
    EXPECT_EQ(destroyed[1], 1);
    EXPECT_TRUE(list.empty());
}

TEST_F(RefHolderTest, RefVectorCopiesRetainEveryElementAndReleaseThemWhenDestroyed) {
    int destroyed = 0;
    RefVector<Probe> list;
    list.pushBack(probe(&destroyed));
    drain();
    {
        RefVector<Probe> copy = list;
        EXPECT_EQ(list[0]->getReferenceCount(), 2u);
        RefVector<Probe> assigned;
        // The list, its copy and this one now hold one reference each, which makes 3. The
        // self-assignment that follows must leave that number alone.
        assigned = copy;
        assigned = assigned;
        EXPECT_EQ(list[0]->getReferenceCount(), 3u);
    }
    // Leaving the block destroyed both copies, and each gave back exactly its own reference.
    EXPECT_EQ(list[0]->getReferenceCount(), 1u);
    list.clear();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefHolderTest, RefVectorSortKeepsTheReferences) {
    // Both probes share this counter. It is declared before the list, so the list is destroyed
    // first at the end of the test and the probes still have a live counter to write to.
    int destroyed = 0;
    RefVector<Probe> list;
    Probe* a = probe(&destroyed);
    Probe* b = probe(&destroyed);
    list.pushBack(a);
    list.pushBack(b);
    drain();
    // The comparison puts b before a, so the sort has to swap them. Moving elements about must
    // neither lose nor add a reference.
    list.stableSort([b](const Probe* x, const Probe*) { return x == b; });
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
}
