// The lab's --up axis: each turned onto +y by a rotation.
#include "lab/options.h"

#include <gtest/gtest.h>

// Each --up axis lands on +y by a rotation: the turned basis keeps its handedness.
TEST(UpAxis, EachAxisTurnsOntoYAndKeepsWinding)
{
    const std::pair<UpAxis, Vec3> axes[] = {{UpAxis::x, {1, 0, 0}},     {UpAxis::y, {0, 1, 0}},
                                            {UpAxis::z, {0, 0, 1}},     {UpAxis::negX, {-1, 0, 0}},
                                            {UpAxis::negY, {0, -1, 0}}, {UpAxis::negZ, {0, 0, -1}}};
    for (const auto& [up, axis] : axes)
    {
        const Vec3 turned = turnUp(axis, up);
        EXPECT_EQ(turned.x, 0.0f);
        EXPECT_EQ(turned.y, 1.0f);
        EXPECT_EQ(turned.z, 0.0f);
        const Vec3 a = turnUp({1, 0, 0}, up), b = turnUp({0, 1, 0}, up), c = turnUp({0, 0, 1}, up);
        const double det = a.x * (double(b.y) * c.z - double(b.z) * c.y) -
                           a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                           a.z * (double(b.x) * c.y - double(b.y) * c.x);
        EXPECT_EQ(det, 1.0) << int(up);
    }
}
