// Side quads seen nearly edge-on, found from the camera alone.
#include "shadow/thin_sides.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A side quad a, a at infinity, b at infinity, b, pushed away from light as the volumes are.
void addQuad(std::vector<float>& sides, const Vec3& light, const Vec3& a, const Vec3& b)
{
    const Vec3 corners[4] = {a, a, b, b};
    for (int k = 0; k < 4; k++)
    {
        const bool far = k == 1 || k == 2;
        const Vec3& c = corners[k];
        sides.insert(sides.end(), {far ? c.x - light.x : c.x, far ? c.y - light.y : c.y,
                                   far ? c.z - light.z : c.z, far ? 0.0f : 1.0f});
    }
}
} // namespace

TEST(ThinSides, OnlyQuadsWhosePlaneRunsThroughTheEye)
{
    // The eye at (0, 1, 8) looks at the origin. Each quad's plane holds the light and its edge.
    const Camera camera = {{0.0f, 1.0f, 8.0f}, {0.0f, 0.0f, 0.0f}};
    const Vec3 light = {0.0f, 5.0f, 0.0f};
    struct Case
    {
        Vec3 a, b;
        bool thin;
    };
    const Case cases[] = {
        // Across the view: seen face-on.
        {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, false},
        // In the plane x = 0, which holds the eye: edge-on.
        {{0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 1.0f}, true},
        // A hair off that plane: still too thin to trust.
        {{1e-7f, 1.0f, -1.0f}, {1e-7f, 1.0f, 1.0f}, true},
        // Well off it, and a quad of one point: no area at all.
        {{0.3f, 1.0f, -1.0f}, {0.3f, 1.0f, 1.0f}, false},
        {{0.5f, 1.0f, 0.5f}, {0.5f, 1.0f, 0.5f}, true},
    };
    std::vector<float> sides;
    std::vector<int> want;
    for (const Case& c : cases)
    {
        if (c.thin)
        {
            want.push_back(int(sides.size() / 16));
        }
        addQuad(sides, light, c.a, c.b);
    }
    std::vector<int> thin;
    findThinSides(sides, camera, 1.0, thin);
    EXPECT_EQ(thin, want);
}
