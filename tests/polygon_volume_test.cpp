// Volumes per polygon: exact quads and caps on small fixtures, and their sum on a closed mesh.
#include "scene/mesh.h"
#include "shadow/mesh_volume.h"
#include "shadow/polygon_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
Mesh meshOf(std::vector<Vec3> positions, std::initializer_list<std::vector<int>> faces)
{
    Mesh mesh;
    mesh.positions = std::move(positions);
    for (const auto& f : faces)
    {
        addFace(mesh, f.data(), int(f.size()));
    }
    return mesh;
}

// In the plane z = 0, seen from +z:
//
//   2 (0,2) --- 3 (2,2)
//   |        /  |
//   |     /     |
//   0 (0,0) --- 1 (2,0)
//
// {0, 1, 2} and {2, 1, 3} turn counter-clockwise and share the edge 1-2, run 1 -> 2 by the
// first and 2 -> 1 by the second.
const std::vector<Vec3> square = {
    {0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}};
using Quad = std::vector<float>; // 4 corners of x, y, z, w
} // namespace

// Above the sheets (light (0, 0, 2)) each triangle casts as it turns, far ends p - light at
// w = 0; below them (light (0, 0, -2)) each is re-wound towards the light first. A side whose b
// has the lower index is stored from b, wound the other way, after the others: the shared
// edge's two quads are then one quad, corner for corner.
TEST(PolygonVolumes, EveryEdgeOfEveryCastingPolygonCastsOneQuad)
{
    struct Case
    {
        const char* name;
        bool both; // the two triangles, or {0, 1, 2} alone
        Vec3 light;
        std::vector<int> silhouette;
        std::vector<Quad> sides;
        std::size_t turnedSides;
        std::vector<unsigned> lightCap; // corner numbers: 3 per triangle, in order
        std::size_t turnedLightCap;
        std::vector<unsigned> darkCap; // position indices
    };
    const Quad p0 = {0, 0, 0, 1}, p1 = {2, 0, 0, 1}, p2 = {0, 2, 0, 1}, p3 = {2, 2, 0, 1};
    const auto quad = [](const Quad& a, const Quad& b, const Quad& c, const Quad& d)
    {
        Quad q = a;
        q.insert(q.end(), b.begin(), b.end());
        q.insert(q.end(), c.begin(), c.end());
        q.insert(q.end(), d.begin(), d.end());
        return q;
    };
    // Far ends from above, and from below.
    const Quad u0 = {0, 0, -2, 0}, u1 = {2, 0, -2, 0}, u2 = {0, 2, -2, 0}, u3 = {2, 2, -2, 0};
    const Quad d0 = {0, 0, 2, 0}, d1 = {2, 0, 2, 0}, d2 = {0, 2, 2, 0};
    const Case cases[] = {
        {"one triangle, light above",
         false,
         {0.0f, 0.0f, 2.0f},
         {0, 1, 1, 2, 2, 0},
         {quad(p0, u0, u1, p1), quad(p1, u1, u2, p2), quad(p0, u0, u2, p2)},
         1,
         {0, 1, 2},
         0,
         {0, 2, 1}},
        {"one triangle, light below",
         false,
         {0.0f, 0.0f, -2.0f},
         {0, 2, 1, 0, 2, 1},
         {quad(p0, d0, d2, p2), quad(p0, d0, d1, p1), quad(p1, d1, d2, p2)},
         2,
         {0, 1, 2},
         3,
         {0, 1, 2}},
        {"two triangles sharing an edge, light above",
         true,
         {0.0f, 0.0f, 2.0f},
         {0, 1, 1, 2, 1, 3, 2, 0, 2, 1, 3, 2},
         {quad(p0, u0, u1, p1), quad(p1, u1, u2, p2), quad(p1, u1, u3, p3), quad(p0, u0, u2, p2),
          quad(p1, u1, u2, p2), quad(p2, u2, u3, p3)},
         3,
         {0, 1, 2, 3, 4, 5},
         0,
         {0, 2, 1, 2, 3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Mesh mesh =
            c.both ? meshOf(square, {{0, 1, 2}, {2, 1, 3}}) : meshOf(square, {{0, 1, 2}});
        const ShadowMesh shadow = makeShadowMesh(mesh, Orientation::none);
        ASSERT_FALSE(shadow.closed);
        LightVolume volume;
        buildPolygonVolumes(shadow, c.light, true, VolumeReach::infinite, volume);
        EXPECT_EQ(volume.source, VolumeSource::polygons);
        EXPECT_EQ(volume.silhouette, c.silhouette);
        EXPECT_TRUE(volume.multiplicity.empty());
        std::vector<float> want;
        for (const Quad& q : c.sides)
        {
            want.insert(want.end(), q.begin(), q.end());
        }
        EXPECT_EQ(volume.sides, want);
        EXPECT_EQ(volume.turnedSides, c.turnedSides);
        EXPECT_EQ(volume.lightCap, c.lightCap);
        EXPECT_EQ(volume.turnedLightCap, c.turnedLightCap);
        EXPECT_EQ(volume.darkCap, c.darkCap);
        // Built through the lab's entry point, the same volume.
        LightVolume same;
        buildLightVolume(shadow, c.light, true, same, 0, VolumeReach::infinite,
                         VolumeSource::polygons);
        EXPECT_EQ(same.sides, volume.sides);
        EXPECT_EQ(same.turnedSides, volume.turnedSides);
        EXPECT_EQ(same.darkCap, volume.darkCap);
    }
}

// A polygon in a plane through the light casts nothing; without caps none are listed.
TEST(PolygonVolumes, APolygonEdgeOnToTheLightCastsNothing)
{
    const ShadowMesh shadow = makeShadowMesh(meshOf(square, {{0, 1, 2}}), Orientation::none);
    LightVolume volume;
    buildPolygonVolumes(shadow, {5.0f, 5.0f, 0.0f}, true, VolumeReach::infinite, volume);
    EXPECT_TRUE(volume.sides.empty());
    EXPECT_TRUE(volume.lightCap.empty());
    EXPECT_TRUE(volume.darkCap.empty());
    buildPolygonVolumes(shadow, {0.0f, 0.0f, 2.0f}, false, VolumeReach::infinite, volume);
    EXPECT_EQ(volume.sides.size(), 3u * 16u);
    EXPECT_TRUE(volume.lightCap.empty());
    EXPECT_TRUE(volume.darkCap.empty());
    EXPECT_TRUE(volume.farPositions.empty());
}

// On a closed mesh the polygons facing the light cast: their sides' edges cancel in pairs, run
// once each way, but for the silhouette's, which the silhouette volume casts; the caps are the
// lit polygons, the dark one each reversed. Clamped, the far ends are farEnd's on the plane.
TEST(PolygonVolumes, OnAClosedMeshTheSidesSumToTheSilhouettes)
{
    const Mesh cube = cubeMesh();
    const ShadowMesh shadow = makeShadowMesh(cube, Orientation::outwardCw);
    ASSERT_TRUE(shadow.closed);
    for (const Vec3 light : {Vec3{-3.0f, 6.0f, 2.0f}, Vec3{0.5f, 4.0f, 0.25f}})
    {
        for (const VolumeReach reach : {VolumeReach::infinite, VolumeReach::clamped})
        {
            LightVolume polygons, silhouette;
            buildPolygonVolumes(shadow, light, true, reach, polygons);
            // Built over a volume per polygon, none of the silhouette's sides is turned.
            silhouette = polygons;
            buildLightVolume(shadow, light, true, silhouette, 1, reach);
            EXPECT_EQ(silhouette.turnedSides, 0u);
            int lit = 0;
            for (const unsigned char f : polygons.faceLit)
            {
                lit += f;
            }
            EXPECT_EQ(polygons.faceLit, silhouette.faceLit);
            EXPECT_EQ(polygons.sides.size(), std::size_t(lit) * 4 * 16);
            std::vector<std::pair<int, int>> edges, left;
            for (std::size_t k = 0; k + 1 < polygons.silhouette.size(); k += 2)
            {
                edges.push_back({polygons.silhouette[k], polygons.silhouette[k + 1]});
            }
            for (const auto& [a, b] : edges)
            {
                if (std::find(edges.begin(), edges.end(), std::make_pair(b, a)) == edges.end())
                {
                    left.push_back({a, b});
                }
            }
            std::vector<std::pair<int, int>> want;
            for (std::size_t k = 0; k + 1 < silhouette.silhouette.size(); k += 2)
            {
                want.push_back({silhouette.silhouette[k], silhouette.silhouette[k + 1]});
            }
            std::sort(left.begin(), left.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(left, want);
            EXPECT_EQ(polygons.lightCap, silhouette.lightCap);
            ASSERT_EQ(polygons.darkCap.size(), polygons.lightCap.size());
            for (std::size_t t = 0; t + 2 < polygons.darkCap.size(); t += 3)
            {
                const unsigned c = polygons.lightCap[t];
                EXPECT_EQ(polygons.darkCap[t], unsigned(shadow.triangles[c]));
                EXPECT_EQ(polygons.darkCap[t + 1], unsigned(shadow.triangles[c + 2]));
                EXPECT_EQ(polygons.darkCap[t + 2], unsigned(shadow.triangles[c + 1]));
            }
            EXPECT_EQ(polygons.farPositions, silhouette.farPositions);
        }
    }
}

// The sides' triangles: each quad split along its second and last corners' diagonal, both
// halves in the order that keeps the quad's turn; grown, what was there stays, and a shorter
// ask changes nothing.
TEST(PolygonVolumes, SideTrianglesSplitEachQuadAlongOneDiagonal)
{
    std::vector<unsigned> corners;
    sideTriangleCorners(1, corners);
    EXPECT_EQ(corners, (std::vector<unsigned>{0, 1, 3, 1, 2, 3}));
    sideTriangleCorners(3, corners);
    EXPECT_EQ(corners,
              (std::vector<unsigned>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7, 8, 9, 11, 9, 10, 11}));
    sideTriangleCorners(2, corners);
    EXPECT_EQ(corners.size(), 18u);
}
