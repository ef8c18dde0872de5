// The camera's view matrix, straight down the up axis too.
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Straight down the y axis +y gives no side vector: the view then takes -z as up, and the
// matrix is a rotation that puts the target straight ahead.
TEST(Camera, AViewAlongTheUpAxisStillHasAFrame)
{
    for (const float eyeY : {6.0f, -6.0f})
    {
        const Matrix4 m = viewMatrix({{0.0f, eyeY, 0.0f}, {0.0f, 0.0f, 0.0f}});
        for (const double v : m)
        {
            ASSERT_TRUE(std::isfinite(v));
        }
        // The target, 6 ahead on the view's -z axis; the side row is unit length.
        EXPECT_DOUBLE_EQ(m[14], -6.0);
        EXPECT_DOUBLE_EQ(m[0] * m[0] + m[4] * m[4] + m[8] * m[8], 1.0);
        // Screen up is world -z.
        EXPECT_DOUBLE_EQ(m[9], -1.0);
    }
}

namespace
{
// Window depth, 0 to 1, of a point z ahead of the eye (eye space (0, 0, -z)) under m.
double windowDepth(const Matrix4& m, double z)
{
    const double clipZ = -m[10] * z + m[14];
    const double clipW = -m[11] * z;
    return 0.5 * (clipZ / clipW) + 0.5;
}
} // namespace

// The finite projection's depth range runs from the near plane to the far one, and keeps the
// infinite one's x, y and w rows, so a pixel's coverage is the same under either.
TEST(Camera, AFiniteProjectionSpansNearToFarAndCoversTheSamePixels)
{
    const double far = 30.0;
    const Matrix4 finite = finiteProjection(1.5, far);
    const Matrix4 infinite = infiniteProjection(1.5);
    EXPECT_NEAR(windowDepth(finite, nearPlane), 0.0, 1e-12);
    EXPECT_NEAR(windowDepth(finite, far), 1.0, 1e-12);
    EXPECT_GT(windowDepth(finite, far * 1.01), 1.0); // beyond it: what depth clamping keeps
    for (const int k : {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15})
    {
        EXPECT_EQ(finite[std::size_t(k)], infinite[std::size_t(k)]) << k;
    }
    // Depth is f / (f - n) times the infinite plane's (1 - n / z).
    for (const double z : {0.5, 8.0, 29.0})
    {
        EXPECT_NEAR(windowDepth(finite, z), far / (far - nearPlane) * (1.0 - nearPlane / z), 1e-12)
            << z;
    }
}

// The far plane goes 1/64 beyond the deepest point along the view axis, not the farthest by
// distance; points behind the eye leave it at twice the near plane.
TEST(Camera, TheClampedFarPlaneLiesJustBeyondTheDeepestPoint)
{
    const Camera camera = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    struct Case
    {
        std::vector<double> points;
        double far;
    };
    const Case cases[] = {
        {{0.0, 0.0, -10.0}, 10.0 * 65.0 / 64.0},
        {{30.0, 0.0, -10.0, 0.0, 2.0, -12.0}, 12.0 * 65.0 / 64.0}, // 30 aside adds no depth
        {{0.0, 0.0, 5.0}, 2.0 * nearPlane},                        // behind the eye
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(farPlaneBeyond(camera, c.points.data(), int(c.points.size() / 3)), c.far);
    }
}
