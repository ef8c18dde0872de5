// The lines that outline a light's volume: the silhouette and the sides' edges where the outline
// folds.
#include "lab/core/volume_outline.h"
#include "shadow/mesh_volume.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The unit cube's top face lit by a light straight above it, seen from the front: the front side
// faces the eye, the other three face away, so the outline's edges to infinity leave from the
// front two corners only.
TEST(VolumeOutline, TheSilhouetteAndTheSidesEdgesOnlyWhereTheOutlineFolds)
{
    const std::vector<Vec3> positions = {
        {-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f}};
    // The top face runs 0 1 2 3 counter-clockwise from above: each edge a -> b the same way.
    const std::vector<int> silhouette = {0, 1, 1, 2, 2, 3, 3, 0};
    const Vec3 light = {0.0f, 5.0f, 0.0f};
    const std::vector<float> lines =
        volumeOutline(positions, silhouette, light, {0.0f, 0.5f, 10.0f}, VolumeReach::infinite);

    ASSERT_EQ(lines.size(), 8u * 6u);
    for (int k = 0; k < 4; k++)
    {
        const Vec3& a = positions[std::size_t(silhouette[std::size_t(2 * k)])];
        const Vec3& b = positions[std::size_t(silhouette[std::size_t(2 * k + 1)])];
        const std::vector<float> want = {a.x, a.y, a.z, 1.0f, b.x, b.y, b.z, 1.0f};
        EXPECT_EQ(std::vector<float>(lines.begin() + 8 * k, lines.begin() + 8 * k + 8), want) << k;
    }
    const std::vector<float> edges(lines.begin() + 32, lines.end());
    const std::vector<float> want = {-1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -4.0f, 1.0f, 0.0f,
                                     1.0f,  1.0f, 1.0f, 1.0f, 1.0f,  -4.0f, 1.0f, 0.0f};
    EXPECT_EQ(edges, want);

    // Clamped, the same edges end where their rays from the light meet the plane under the
    // floor: 5.05 / 4 of the way from the light through the corner.
    const std::vector<float> clamped =
        volumeOutline(positions, silhouette, light, {0.0f, 0.5f, 10.0f}, VolumeReach::clamped);
    ASSERT_EQ(clamped.size(), lines.size());
    EXPECT_EQ(std::vector<float>(clamped.begin(), clamped.begin() + 32),
              std::vector<float>(lines.begin(), lines.begin() + 32));
    const float y = float(clampedFloorY);
    const std::vector<float> wantClamped = {-1.0f, 1.0f, 1.0f, 1.0f, -1.2625f, y, 1.2625f, 1.0f,
                                            1.0f,  1.0f, 1.0f, 1.0f, 1.2625f,  y, 1.2625f, 1.0f};
    EXPECT_EQ(std::vector<float>(clamped.begin() + 32, clamped.end()), wantClamped);

    // From straight above the light every side faces away: no fold, no edge to infinity.
    EXPECT_EQ(
        volumeOutline(positions, silhouette, light, {0.0f, 50.0f, 0.0f}, VolumeReach::infinite)
            .size(),
        32u);

    // An open chain ends at both its ends; a second end along the same direction from the light
    // (twice as far) adds nothing.
    const std::vector<Vec3> chain = {
        {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, {3.0f, 1.0f, 0.0f}};
    const std::vector<float> open =
        volumeOutline(chain, {0, 1, 2, 3}, light, {0.0f, 1.0f, 10.0f}, VolumeReach::infinite);
    EXPECT_EQ(open.size(), 8u * 5u);
}
// A clamped volume meets its plane under the floor in the rectangle of its silhouette's far ends:
// the square top face lit from straight above casts a square 5.05 / 4 times as wide there; an
// infinite volume meets no such plane.
TEST(ClampPlaneRect, BoundsTheFarEndsOfTheSilhouetteOnThePlaneUnderTheFloor)
{
    const std::vector<Vec3> positions = {
        {-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f}};
    const std::vector<int> silhouette = {0, 1, 1, 2, 2, 3, 3, 0};
    // Off centre, so the rectangle is not symmetric about the axes.
    const Vec3 light = {1.0f, 5.0f, 0.0f};
    float corners[12];
    ASSERT_TRUE(clampPlaneRect(positions, silhouette, light, VolumeReach::clamped, corners));
    float far[4];
    farEnd(light, positions[0], VolumeReach::clamped, far);
    const float x0 = far[0], z1 = far[2];
    farEnd(light, positions[2], VolumeReach::clamped, far);
    const float x1 = far[0], z0 = far[2];
    const float y = float(clampedFloorY);
    const std::vector<float> want = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    EXPECT_EQ(std::vector<float>(corners, corners + 12), want);
    EXPECT_NEAR(x1 - x0, 2.0 * 5.05 / 4.0, 1e-5);

    float untouched[12] = {};
    EXPECT_FALSE(clampPlaneRect(positions, silhouette, light, VolumeReach::infinite, untouched));
    EXPECT_FALSE(clampPlaneRect(positions, {}, light, VolumeReach::clamped, untouched));
    EXPECT_EQ(untouched[0], 0.0f);
}

} // namespace
