// Whether the near plane may touch a light's volume, which decides auto's method.
#include "shadow/method.h"

#include <gtest/gtest.h>

TEST(NearClip, TouchesTheVolumeOnlyWhenTheNearPlaneCan)
{
    // The fitted cube and the lab's two default lights.
    const Bounds box = {{-1.0f, 1.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
    const Vec3 light0 = {-3.0f, 6.0f, 2.0f};
    const Vec3 light1 = {3.0f, 5.0f, -2.0f};
    struct Case
    {
        const char* name;
        Camera camera;
        Vec3 light;
        bool touches;
    };
    const Case cases[] = {
        {"the lab's start, outside", {{0, 4, 8}, {0, 1.5f, 0}}, light0, false},
        {"between the light and the box", {{-2, 5, 1.5f}, {-2, 5, 5}}, light0, false},
        {"under the box, in its shadow", {{0, 0.5f, 0}, {5, 0.3f, 0}}, light0, true},
        // Lit itself, but its near plane reaches into the volume beside it.
        {"beside the volume, looking along it", {{0.8f, 0.5f, 0}, {0.8f, 0.5f, 5}}, light1, true},
        // The near plane through the light: no pyramid at all, so no proof of safety.
        {"the light in the near plane", {{-3, 6, 2.1f}, {-3, 6, -5}}, light0, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(nearPlaneMayTouchVolume(c.camera, 1.0, c.light, box), c.touches) << c.name;
    }
}
