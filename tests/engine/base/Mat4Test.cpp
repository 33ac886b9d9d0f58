// Mat4: products, point transforms and the inverse of the node transforms the engine builds.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/Mat4.h"

using namespace engine;

namespace {

// A node-style transform: translate, rotate (degrees, clockwise), scale.
Mat4 nodeTransform(float x, float y, float degrees, float scaleX, float scaleY) {
    // The sign is flipped because positive degrees turn clockwise while the matrix formula turns
    // the other way. With 90 degrees, c is 0 and s is -1, so the point (1, 0) goes to (0, -1).
    const float radians = -degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 m;
    // Storage is by column: entries 0 and 1 are where the x axis goes, 4 and 5 the y axis, 12 and
    // 13 the translation. Each scale multiplies a whole column, so it applies before the rotation.
    m.m[0] = c * scaleX;
    m.m[1] = s * scaleX;
    m.m[4] = -s * scaleY;
    m.m[5] = c * scaleY;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

struct InverseCase {
    const char* name;
    Mat4 transform;
};

}  // namespace

TEST(Mat4, ProductAppliesTheRightFactorFirst) {
    const Mat4 move = nodeTransform(10, 0, 0, 1, 1);
    const Mat4 grow = nodeTransform(0, 0, 0, 2, 2);
    // The point (1, 1) is first doubled to (2, 2), then moved to (12, 2). The other order would
    // give (22, 2).
    const Vec3 p = (move * grow).transformPoint(1, 1, 0);
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
}

TEST(Mat4, InverseUndoesEveryKindOfNodeTransform) {
    const std::vector<InverseCase> cases = {
        {"identity", Mat4::identity()},
        {"translation", nodeTransform(120, -35, 0, 1, 1)},
        {"rotation", nodeTransform(0, 0, 30, 1, 1)},
        {"uneven scale", nodeTransform(0, 0, 0, 3, 0.5f)},
        {"mirror", nodeTransform(0, 0, 0, -1, 1)},
        {"all of them", nodeTransform(360, 640, -75, 0.25f, 4)},
        {"nested", nodeTransform(360, 640, 10, 2, 2) * nodeTransform(-20, 5, 200, 0.5f, 1.5f)},
    };
    // The origin shows the translation alone, the two unit points add one axis each, and the last
    // lies far out, where errors in scale grow large.
    const Vec2 points[] = {{0, 0}, {1, 0}, {0, 1}, {-250.5f, 1280}};
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mat4 inverse = c.transform.inverseAffine();
        const Mat4 product = c.transform * inverse;
        // The translation column carries the rounding of positions of hundreds of units.
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(product.m[i], Mat4::identity().m[i], i >= 12 ? 1e-3f : 1e-5f);
        }
        for (Vec2 p : points) {
            const Vec2 back = inverse.transformPoint(c.transform.transformPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
    }
}

TEST(Mat4, AFlattenedTransformHasNoInverseAndMapsEveryPointNowhere) {
    // A node scaled to zero width cannot be undone: no point of the world lies in it.
    const Mat4 inverse = nodeTransform(50, 50, 0, 0, 1).inverseAffine();
    for (Vec2 p : {Vec2(0, 0), Vec2(50, 50), Vec2(-3, 7)}) {
        const Vec2 back = inverse.transformPoint(p);
        EXPECT_TRUE(std::isnan(back.x) && std::isnan(back.y));
    }
}

TEST(Mat4, OrthoMapsTheRectangleOntoClipSpace) {
    // With these bounds x becomes 2 * x / 720 - 1, so 0 gives -1 and 720 gives 1; y works the same
    // way over 1280.
    const Mat4 projection = Mat4::ortho(0, 720, 0, 1280);
    const Vec3 low = projection.transformPoint(0, 0, 0);
    const Vec3 high = projection.transformPoint(720, 1280, 0);
    EXPECT_FLOAT_EQ(low.x, -1.0f);
    EXPECT_FLOAT_EQ(low.y, -1.0f);
    EXPECT_FLOAT_EQ(high.x, 1.0f);
    EXPECT_FLOAT_EQ(high.y, 1.0f);
}
