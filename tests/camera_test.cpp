// The camera's view matrix, straight down the up axis too.
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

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
