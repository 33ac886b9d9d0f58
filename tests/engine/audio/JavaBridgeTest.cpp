/*
 * Registers C++ callables as static Java methods in JavaBridge, looks them up by class, name and
 * signature, and calls them through the FoundStaticMethod that a lookup fills in. A successful
 * lookup also creates a local reference, which the caller has to delete after use, and the tests
 * follow the live count to check this. The registry is shared by the whole process, so the fixture
 * empties it after each test.
 */
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

using engine::FoundStaticMethod;
using engine::JavaBridge;

namespace {

constexpr const char* kActivity = "org/example/Activity";

class JavaBridgeTest : public ::testing::Test {
protected:
    // The registered lambdas capture counters local to a test, so none may stay callable once that
    // test has ended.
    void TearDown() override { JavaBridge::unregisterAll(); }
};

TEST_F(JavaBridgeTest, RegisteredMethodIsFoundCalledAndItsReferenceDeleted) {
    int calls = 0;
    JavaBridge::registerStaticMethod(kActivity, "showAd", "()V", [&calls] { ++calls; });
    // Counts are compared with this starting value, not with zero, so references left from
    // elsewhere do not matter.
    int before = JavaBridge::getLiveLocalRefCount();

    FoundStaticMethod info;
    ASSERT_TRUE(JavaBridge::findStaticMethod(info, kActivity, "showAd", "()V"));
    EXPECT_TRUE(info.classRef.isValid());
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), before + 1);
    EXPECT_EQ(calls, 0);  // a lookup alone calls nothing
    JavaBridge::callStaticMethod(info);
    EXPECT_EQ(calls, 1);

    JavaBridge::deleteLocalRef(info.classRef);
    EXPECT_FALSE(info.classRef.isValid());
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), before);
    JavaBridge::deleteLocalRef(info.classRef);  // a second delete is harmless
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), before);
}

TEST_F(JavaBridgeTest, LookupFailsUnlessClassNameAndSignatureAllMatch) {
    int calls = 0;
    JavaBridge::registerStaticMethod(kActivity, "showAd", "()V", [&calls] { ++calls; });
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
    };
    // Each row spoils just one of the three parts, so a lookup that skipped a part would wrongly
    // succeed on its row. A null part is a miss as well, not a crash.
    const Case misses[] = {
        {"org/example/Other", "showAd", "()V"},
        {kActivity, "showAds", "()V"},
        {kActivity, "showAd", "(I)V"},
        {nullptr, "showAd", "()V"},
        {kActivity, nullptr, "()V"},
        {kActivity, "showAd", nullptr},
    };
    int before = JavaBridge::getLiveLocalRefCount();
    for (const Case& c : misses) {
        FoundStaticMethod info;
        EXPECT_FALSE(JavaBridge::findStaticMethod(info, c.className, c.method, c.signature));
        EXPECT_FALSE(info.classRef.isValid());
        JavaBridge::callStaticMethod(info);  // an empty info calls nothing
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), before);
}

TEST_F(JavaBridgeTest, UnregisteredMethodIsNoLongerFound) {
    JavaBridge::registerStaticMethod(kActivity, "showAd", "()V", [] {});
    JavaBridge::unregisterStaticMethod(kActivity, "showAd", "()V");
    FoundStaticMethod info;
    EXPECT_FALSE(JavaBridge::findStaticMethod(info, kActivity, "showAd", "()V"));
}

TEST_F(JavaBridgeTest, MethodMayReplaceItselfWhileRunning) {
    int calls = 0;
    // Registering under the same key replaces the callable that is running at that moment. The
    // bridge must keep the running one alive until it returns, or it would be destroyed in the
    // middle of its own call.
    JavaBridge::registerStaticMethod(kActivity, "showAd", "()V", [&calls] {
        ++calls;
        JavaBridge::registerStaticMethod(kActivity, "showAd", "()V", [] {});
    });
    FoundStaticMethod info;
    ASSERT_TRUE(JavaBridge::findStaticMethod(info, kActivity, "showAd", "()V"));
    JavaBridge::callStaticMethod(info);
    JavaBridge::deleteLocalRef(info.classRef);
    EXPECT_EQ(calls, 1);
}

}  // namespace
