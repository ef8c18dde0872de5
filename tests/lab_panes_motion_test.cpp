// The lab's lights moving as umbrascope's do: its own motion against umbrascope's animation
// step, bit for bit, over bounces and wraps.
#include "app/state.h"
#include "lab/core/light_motion.h"

void animateLights(); // umbrascope's step (app.h, whose GLUT callbacks this test has no use for)

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LabLightMotion, EveryStepIsUmbrascopesBitForBit)
{
    // umbrascope's start (its initScene's values) for both.
    lightPositions[0] = {-4.0f, 7.0f, 4.5f};
    lightPositions[1] = {-4.0f, 8.0f, 4.0f};
    light0Speed = 0.2f;
    light1Angle = 0.0f;
    std::vector<Vec3> lab = {lightPositions[0], lightPositions[1]};
    LightMotion motion;

    // Past two wraps of the orbit (315 steps each) and many turns of light 0 (30 steps apart).
    int turns = 0;
    int wraps = 0;
    for (int step = 1; step <= 1000; step++)
    {
        const float speedBefore = light0Speed;
        const float angleBefore = light1Angle;
        animateLights();
        stepLightMotion(motion, lab, 1.0f);
        turns += light0Speed != speedBefore;
        wraps += light1Angle < angleBefore;
        ASSERT_TRUE(sameBits(lab[0], lightPositions[0])) << "step " << step;
        ASSERT_TRUE(sameBits(lab[1], lightPositions[1])) << "step " << step;
        ASSERT_EQ(std::memcmp(&motion.angle1, &light1Angle, sizeof(float)), 0) << step;
        ASSERT_EQ(motion.rising, light0Speed > 0.0f) << step;
    }
    EXPECT_GE(turns, 30);
    EXPECT_EQ(wraps, 3);
}

TEST(LabLightMotion, AdvancingIsThatManySteps)
{
    std::vector<Vec3> stepped = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}};
    std::vector<Vec3> advanced = stepped;
    LightMotion a, b;
    for (int k = 0; k < 77; k++)
    {
        stepLightMotion(a, stepped, 1.0f);
    }
    advanceLights(b, advanced, 1.0f, 77);
    EXPECT_TRUE(sameBits(stepped[0], advanced[0]));
    EXPECT_TRUE(sameBits(stepped[1], advanced[1]));
    EXPECT_EQ(a.rising, b.rising);
    EXPECT_EQ(a.angle1, b.angle1);
}
} // namespace
