// A mesh's light volumes: either winding, sheets, the fast pass, and clamped against infinite.
#include "scene/generated.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "shadow/mesh_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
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

std::uint32_t floatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
} // namespace

TEST(ShadowMesh, EitherWindingGivesTheSameSilhouetteAndSides)
{
    // The cube placed as the lab places it, [-1, 1] x [1, 3] x [-1, 1], lit from straight above:
    // only the top faces the light, and its 4 edges are the silhouette, each running the way
    // the top turns counter-clockwise seen from above.
    Mesh cube = cubeMesh();
    fitToScene(cube);
    const Vec3 above = {0.0f, 10.0f, 0.0f};
    LightVolume volumes[2];
    buildLightVolume(makeShadowMesh(cube, Orientation::outwardCw), above, true, volumes[0]);
    buildLightVolume(makeShadowMesh(reversed(cube), Orientation::outwardCcw), above, true,
                     volumes[1]);
    EXPECT_EQ(volumes[0].faceLit, (std::vector<unsigned char>{0, 1, 0, 0, 0, 0}));

    // Top corners 4 (-1, 3, -1), 5 (1, 3, -1), 6 (1, 3, 1), 7 (-1, 3, 1): counter-clockwise
    // seen from above is 4 -> 7 -> 6 -> 5.
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < volumes[0].silhouette.size(); i += 2)
    {
        edges.push_back({volumes[0].silhouette[i], volumes[0].silhouette[i + 1]});
    }
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{4, 7}, {5, 4}, {6, 5}, {7, 6}}));

    EXPECT_EQ(volumes[0].silhouette, volumes[1].silhouette);
    ASSERT_EQ(volumes[0].sides.size(), volumes[1].sides.size());
    EXPECT_EQ(std::memcmp(volumes[0].sides.data(), volumes[1].sides.data(),
                          volumes[0].sides.size() * sizeof(float)),
              0);
    EXPECT_EQ(volumes[0].lightCap, volumes[1].lightCap);
    EXPECT_EQ(volumes[0].darkCap, volumes[1].darkCap);

    // The same holds on a mesh of many triangles from a light off to the side.
    const Mesh sphere = cubeSphere(12, true);
    const Vec3 side = {3.0f, 1.5f, -2.0f};
    buildLightVolume(makeShadowMesh(sphere, Orientation::outwardCw), side, false, volumes[0]);
    buildLightVolume(makeShadowMesh(reversed(sphere), Orientation::outwardCcw), side, false,
                     volumes[1]);
    EXPECT_GT(volumes[0].silhouette.size(), 40u);
    EXPECT_EQ(volumes[0].silhouette, volumes[1].silhouette);
}

TEST(ShadowMesh, SheetEdgesAreExtrudedByTheirMultiplicity)
{
    // One triangle, counter-clockwise seen from +z: from a light on either side all three
    // edges bound its volume, wound towards the light.
    const Mesh triangle = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const ShadowMesh m = makeShadowMesh(triangle, Orientation::none);
    EXPECT_FALSE(m.closed);
    LightVolume volume;
    buildLightVolume(m, {0.2f, 0.2f, 5.0f}, true, volume);
    EXPECT_EQ(volume.silhouette, (std::vector<int>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(volume.multiplicity, (std::vector<int>{1, 1, 1}));
    // Near cap as drawn, far cap reversed.
    EXPECT_EQ(volume.lightCap, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(volume.turnedLightCap, 0u);
    EXPECT_EQ(volume.darkCap, (std::vector<unsigned>{0, 2, 1}));
    // From behind, the near cap keeps the scene's corner order, so it lies at the scene's very
    // depths (corners taken in another order rasterised a few pixels to other depths), and is
    // marked to be drawn with the front face turned.
    buildLightVolume(m, {0.2f, 0.2f, -5.0f}, true, volume);
    EXPECT_EQ(volume.silhouette, (std::vector<int>{1, 0, 2, 1, 0, 2}));
    EXPECT_EQ(volume.lightCap, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(volume.turnedLightCap, 3u);
    EXPECT_EQ(volume.darkCap, (std::vector<unsigned>{0, 1, 2}));
    // In its plane it casts nothing.
    buildLightVolume(m, {3.0f, 3.0f, 0.0f}, true, volume);
    EXPECT_TRUE(volume.silhouette.empty());
    EXPECT_TRUE(volume.lightCap.empty() && volume.darkCap.empty());

    // Two triangles on the edge 1-2, folded along it: 0 1 2 in the plane z = 0 facing +z, and
    // a second one rising from the edge to corner 3 at (1, 1, 1), wound consistently with the
    // first (3 2 1 runs 2 -> 1) or not (1 2 3 runs 1 -> 2). Either winding casts the same: the
    // fold's edge nothing when the light sees the same side of both, twice when it sees the
    // outside of the fold on one and the inside on the other.
    struct Case
    {
        const char* name;
        std::vector<int> second;
        Vec3 light;
        int shared; // the shared edge's multiplicity, 0 when it casts nothing
    };
    const Case cases[] = {
        {"consistent, above", {3, 2, 1}, {0.2f, 0.2f, 5.0f}, 0},
        {"consistent, beyond the fold", {3, 2, 1}, {5.0f, 5.0f, 0.5f}, 2},
        {"inconsistent, above", {1, 2, 3}, {0.2f, 0.2f, 5.0f}, 0},
        {"inconsistent, beyond the fold", {1, 2, 3}, {5.0f, 5.0f, 0.5f}, 2},
    };
    for (const Case& c : cases)
    {
        const Mesh fold =
            meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, c.second});
        const ShadowMesh sheets = makeShadowMesh(fold, Orientation::none);
        buildLightVolume(sheets, c.light, false, volume);
        int shared = 0;
        for (std::size_t e = 0; e < volume.multiplicity.size(); e++)
        {
            const int a = volume.silhouette[2 * e], b = volume.silhouette[2 * e + 1];
            if ((a == 1 && b == 2) || (a == 2 && b == 1))
            {
                shared = volume.multiplicity[e];
            }
        }
        EXPECT_EQ(shared, c.shared) << c.name;
        // Four open edges of one each, and the shared one |m| times.
        EXPECT_EQ(volume.sides.size(), std::size_t(16 * (4 + c.shared))) << c.name;
    }
}

namespace
{
// A cube sphere made into sheets of every kind the pass meets: polygons wound the other way,
// polygons left out (open edges), fins on some edges and some polygons twice (three and four
// sides on one edge), a polygon of no area and, its edges last, a flat quad in the plane
// z = 0.5.
Mesh tangledSheets(int n, bool triangles, unsigned seed)
{
    const Mesh sphere = cubeSphere(n, triangles);
    std::mt19937 random(seed);
    Mesh m;
    m.positions = sphere.positions;
    for (int f = 0; f < sphere.faceCount(); f++)
    {
        std::vector<int> c(sphere.corners(f), sphere.corners(f) + sphere.cornerCount(f));
        const unsigned r = random() % 16;
        if (r == 0)
        {
            continue;
        }
        if (r < 6)
        {
            std::reverse(c.begin(), c.end());
        }
        addFace(m, c.data(), int(c.size()));
        if (r == 7)
        {
            const Vec3& a = m.positions[std::size_t(c[0])];
            const Vec3& b = m.positions[std::size_t(c[1])];
            m.positions.push_back({0.7f * (a.x + b.x), 0.7f * (a.y + b.y), 0.7f * (a.z + b.z)});
            const int fin[3] = {c[0], c[1], int(m.positions.size()) - 1};
            addFace(m, fin, 3);
        }
        if (r == 8)
        {
            addFace(m, c.data(), int(c.size()));
        }
    }
    const int first = int(m.positions.size());
    for (const Vec3& p : {Vec3{2, 2, 0.5f}, Vec3{3, 2, 0.5f}, Vec3{3, 3, 0.5f}, Vec3{2, 3, 0.5f},
                          Vec3{-2, -2, -2}, Vec3{-2.5f, -2, -2}, Vec3{-3, -2, -2}})
    {
        m.positions.push_back(p);
    }
    const int quad[4] = {first, first + 1, first + 2, first + 3};
    const int flat[3] = {first + 4, first + 5, first + 6};
    addFace(m, flat, 3);
    addFace(m, quad, 4);
    return m;
}
} // namespace

TEST(ShadowMesh, SheetsPassGivesThePlainSumOverEverySide)
{
    // The plain walk: each polygon's sign from its plane, every side of every polygon added to
    // its edge, +sign where it runs v0 -> v1; then the edges of nonzero sum in edge order, a
    // quad |m| times each.
    const Mesh sources[] = {tangledSheets(5, false, 1), tangledSheets(8, true, 2),
                            tangledSheets(21, false, 3)};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    bool lastAlone = false, manySides = false, twice = false, inPlane = false;
    for (const Mesh& source : sources)
    {
        for (const Mesh& mesh : {source, reversed(source)})
        {
            const ShadowMesh sheets = makeShadowMesh(mesh, Orientation::none);
            ASSERT_FALSE(sheets.closed);
            std::map<std::pair<int, int>, std::size_t> edgeOf;
            for (std::size_t e = 0; e < sheets.edges.size(); e++)
            {
                const EdgeFaces& edge = sheets.edges[e];
                edgeOf[std::minmax(edge.v0, edge.v1)] = e;
            }
            std::vector<Vec3> lights = {{2.5f, 2.5f, 0.5f}};
            for (int k = 0; k < 12; k++)
            {
                lights.push_back({coordinate(random), coordinate(random), coordinate(random)});
            }
            for (const Vec3& light : lights)
            {
                std::vector<unsigned char> lit;
                std::vector<signed char> side;
                std::vector<int> sum(sheets.edges.size(), 0), sides(sheets.edges.size(), 0);
                for (int f = 0; f < sheets.faceCount(); f++)
                {
                    const float* p = &sheets.planes[4 * std::size_t(f)];
                    const double d = double(p[0]) * light.x + double(p[1]) * light.y +
                                     double(p[2]) * light.z + double(p[3]);
                    const int sign = (d > 0.0) - (d < 0.0);
                    inPlane = inPlane || sign == 0;
                    lit.push_back(d > 0.0);
                    side.push_back(static_cast<signed char>(sign));
                    const int start = sheets.faceStarts[std::size_t(f)];
                    const int n = sheets.faceStarts[std::size_t(f) + 1] - start;
                    for (int k = 0; k < n; k++)
                    {
                        const int a = sheets.faceCorners[std::size_t(start + k)];
                        const int b = sheets.faceCorners[std::size_t(start + (k + 1) % n)];
                        const std::size_t e = edgeOf.at(std::minmax(a, b));
                        sum[e] += a == sheets.edges[e].v0 ? sign : -sign;
                        sides[e]++;
                    }
                }
                side.push_back(0);
                lastAlone = lastAlone || (sum.size() % 4 != 0 && sum.back() != 0);
                std::vector<int> silhouette, multiplicity;
                std::vector<float> quads;
                for (std::size_t e = 0; e < sum.size(); e++)
                {
                    manySides = manySides || sides[e] > 2;
                    if (sum[e] == 0)
                    {
                        continue;
                    }
                    twice = twice || std::abs(sum[e]) > 1;
                    const EdgeFaces& edge = sheets.edges[e];
                    const int a = sum[e] > 0 ? edge.v0 : edge.v1;
                    const int b = sum[e] > 0 ? edge.v1 : edge.v0;
                    silhouette.insert(silhouette.end(), {a, b});
                    multiplicity.push_back(std::abs(sum[e]));
                    const Vec3& pa = sheets.positions[std::size_t(a)];
                    const Vec3& pb = sheets.positions[std::size_t(b)];
                    for (int copy = 0; copy < std::abs(sum[e]); copy++)
                    {
                        quads.insert(quads.end(),
                                     {pa.x, pa.y, pa.z, 1.0f, float(double(pa.x) - light.x),
                                      float(double(pa.y) - light.y), float(double(pa.z) - light.z),
                                      0.0f, float(double(pb.x) - light.x),
                                      float(double(pb.y) - light.y), float(double(pb.z) - light.z),
                                      0.0f, pb.x, pb.y, pb.z, 1.0f});
                    }
                }

                LightVolume volume;
                buildLightVolume(sheets, light, false, volume, 1);
                const std::string where = std::to_string(sheets.faceCount()) + " polygons, light " +
                                          std::to_string(light.x) + " " + std::to_string(light.y) +
                                          " " + std::to_string(light.z);
                ASSERT_EQ(volume.faceLit, lit) << where;
                ASSERT_EQ(volume.faceSide, side) << where;
                ASSERT_EQ(volume.silhouette, silhouette) << where;
                ASSERT_EQ(volume.multiplicity, multiplicity) << where;
                ASSERT_EQ(volume.sides.size(), quads.size()) << where;
                EXPECT_TRUE(quads.empty() || std::memcmp(volume.sides.data(), quads.data(),
                                                         quads.size() * sizeof(float)) == 0)
                    << where;
            }
        }
    }
    // The cases the fast pass takes apart, each met: a last edge that casts, left after the
    // pass's steps of four, edges of more than two sides, a multiplicity above 1 and a light in a
    // polygon's plane.
    EXPECT_TRUE(lastAlone);
    EXPECT_TRUE(manySides);
    EXPECT_TRUE(twice);
    EXPECT_TRUE(inPlane);
}

namespace
{
using Point4 = std::array<std::uint32_t, 4>;

Point4 pointBits(const float* p)
{
    return {floatBits(p[0]), floatBits(p[1]), floatBits(p[2]), floatBits(p[3])};
}

Point4 positionBits(const Vec3& p)
{
    const float xyzw[4] = {p.x, p.y, p.z, 1.0f};
    return pointBits(xyzw);
}

// Every edge of the volume's polygons (sides, light cap, dark cap) counted +1 along the way each
// polygon runs and -1 the other way, by the bits of its ends: a closed surface leaves 0 on
// every edge. The sheets' turned light caps run the other way, as GL draws them.
long unmatchedEdges(const ShadowMesh& mesh, const LightVolume& volume)
{
    std::map<std::pair<Point4, Point4>, int> run;
    const auto edge = [&](const Point4& a, const Point4& b)
    {
        // Ends rounded to one point (p - light from a light far away) make no edge at all.
        if (a == b)
        {
            return;
        }
        if (a < b)
        {
            run[{a, b}]++;
        }
        else
        {
            run[{b, a}]--;
        }
    };
    for (std::size_t q = 0; q + 16 <= volume.sides.size(); q += 16)
    {
        const float* s = &volume.sides[q];
        for (int k = 0; k < 4; k++)
        {
            edge(pointBits(s + 4 * k), pointBits(s + 4 * ((k + 1) % 4)));
        }
    }
    const std::size_t facing = volume.lightCap.size() - volume.turnedLightCap;
    for (std::size_t t = 0; t + 3 <= volume.lightCap.size(); t += 3)
    {
        Point4 c[3];
        for (int k = 0; k < 3; k++)
        {
            const int corner = mesh.triangles[volume.lightCap[t + std::size_t(k)]];
            c[k] = positionBits(mesh.positions[std::size_t(corner)]);
        }
        if (t >= facing)
        {
            std::swap(c[1], c[2]);
        }
        edge(c[0], c[1]);
        edge(c[1], c[2]);
        edge(c[2], c[0]);
    }
    for (std::size_t t = 0; t + 3 <= volume.darkCap.size(); t += 3)
    {
        Point4 c[3];
        for (int k = 0; k < 3; k++)
        {
            c[k] = pointBits(&volume.farPositions[4 * volume.darkCap[t + std::size_t(k)]]);
        }
        edge(c[0], c[1]);
        edge(c[1], c[2]);
        edge(c[2], c[0]);
    }
    long unmatched = 0;
    for (const auto& [ends, count] : run)
    {
        unmatched += std::abs(count);
    }
    return unmatched;
}

// Every far end of the clamped volume for light: on the plane, w = 1, and on the ray from the
// light through its corner, x and z the nearest floats to the exact point.
void expectFarEndsOnTheRays(const ShadowMesh& mesh, const Vec3& light, const LightVolume& volume,
                            const std::string& label)
{
    const auto check = [&](const Vec3& p, const float* far)
    {
        EXPECT_EQ(floatBits(far[1]), floatBits(float(clampedFloorY))) << label;
        EXPECT_EQ(far[3], 1.0f) << label;
        const long double t = ((long double)light.y - (long double)clampedFloorY) /
                              ((long double)light.y - (long double)p.y);
        const long double exact[2] = {light.x + ((long double)p.x - light.x) * t,
                                      light.z + ((long double)p.z - light.z) * t};
        for (int k = 0; k < 2; k++)
        {
            // Half a step to the next float towards the exact value, and the double's own
            // rounding on the way.
            const float got = far[2 * k];
            const float next = std::nextafter(got, exact[k] > got ? INFINITY : -INFINITY);
            EXPECT_LE(std::fabs(got - exact[k]), 0.5L * std::fabs(next - got) * (1.0L + 1e-9L))
                << label << ", " << (k ? "z" : "x");
        }
    };
    for (std::size_t v = 0; v < mesh.positions.size(); v++)
    {
        check(mesh.positions[v], &volume.farPositions[4 * v]);
    }
    for (std::size_t q = 0; q + 16 <= volume.sides.size(); q += 16)
    {
        const float* s = &volume.sides[q];
        check({s[0], s[1], s[2]}, s + 4);
        check({s[12], s[13], s[14]}, s + 8);
    }
}
} // namespace

// Closed meshes and tangled sheets lifted above the floor, lit from above: both reaches give a
// closed surface, the same silhouette and caps, and the clamped far ends on their rays.
TEST(ClampedVolume, EndsOnThePlaneAlongEachRayAndStaysClosed)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    Mesh sphere = cubeSphere(12, true);
    fitToScene(sphere);
    Mesh sheets = tangledSheets(8, false, 7);
    for (Vec3& p : sheets.positions)
    {
        p.y += 4.0f;
    }
    struct Case
    {
        const char* name;
        const Mesh* mesh;
        Orientation orientation;
        Vec3 light;
    };
    const Case cases[] = {
        {"cube", &cube, Orientation::outwardCw, {0.3f, 7.0f, -0.2f}},
        {"sphere", &sphere, Orientation::outwardCw, {-3.0f, 6.0f, 2.0f}},
        {"sphere, light just above", &sphere, Orientation::outwardCw, {2.5f, 3.01f, 0.5f}},
        {"sphere, light far away", &sphere, Orientation::outwardCw, {3e8f, 1e9f, -2e8f}},
        {"sheets", &sheets, Orientation::none, {3.0f, 9.0f, -2.0f}},
    };
    for (const Case& c : cases)
    {
        const ShadowMesh m = makeShadowMesh(*c.mesh, c.orientation);
        LightVolume infinite, clamped;
        buildLightVolume(m, c.light, true, infinite, 1, VolumeReach::infinite);
        buildLightVolume(m, c.light, true, clamped, 1, VolumeReach::clamped);
        EXPECT_EQ(infinite.reach, VolumeReach::infinite) << c.name;
        EXPECT_EQ(clamped.reach, VolumeReach::clamped) << c.name;
        ASSERT_FALSE(clamped.silhouette.empty()) << c.name;
        EXPECT_EQ(clamped.silhouette, infinite.silhouette) << c.name;
        EXPECT_EQ(clamped.lightCap, infinite.lightCap) << c.name;
        EXPECT_EQ(clamped.darkCap, infinite.darkCap) << c.name;
        EXPECT_EQ(unmatchedEdges(m, infinite), 0) << c.name;
        EXPECT_EQ(unmatchedEdges(m, clamped), 0) << c.name;
        expectFarEndsOnTheRays(m, c.light, clamped, c.name);
    }
}

// When a clamped volume counts what the infinite one does: the fitted mesh from 1 to 3 over the
// floor, the default eye 4 above it and the floor's farthest corner 35 away.
TEST(ClampedVolume, CountsAsTheInfiniteOneOnlyWhereDerived)
{
    struct Case
    {
        const char* name;
        double lightY, lowestY, highestY;
        bool depthFail;
        double eyeY, farthest, nearLowestY;
        bool clamped;
    };
    const Case cases[] = {
        {"depth-pass from outside", 6.0, 1.0, 3.0, false, 4.0, 35.0, 3.94, true},
        {"depth-fail from outside", 6.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, true},
        {"light level with the top", 3.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, false},
        {"light under the top", 2.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, false},
        {"mesh on the floor", 6.0, 0.0, 2.0, true, 4.0, 35.0, 3.94, true},
        {"mesh through the floor", 6.0, -0.01, 2.0, true, 4.0, 35.0, 3.94, false},
        // Inside the volume, the near plane in it but above the plane: both wrong alike.
        {"depth-pass inside", 6.0, 1.0, 3.0, false, 0.5, 35.0, 0.44, true},
        {"depth-fail inside", 6.0, 1.0, 3.0, true, 0.5, 35.0, 0.44, true},
        // Under the floor: depth-fail alike; depth-pass, which draws no caps, would miss the
        // clamped dark cap between the near plane and the mesh.
        {"depth-fail under the floor", 6.0, 1.0, 3.0, true, -1.0, 35.0, -1.06, true},
        {"depth-pass under the floor", 6.0, 1.0, 3.0, false, -1.0, 35.0, -1.06, false},
        {"near plane down to the plane", 6.0, 1.0, 3.0, false, 0.0, 35.0, -0.05, false},
        {"near plane just above it", 6.0, 1.0, 3.0, false, 0.0, 35.0, -0.0499, true},
        // The floor and the plane must part by resolvedDepthSteps steps at the farthest receiver.
        {"eye 30 over the floor", 35.0, 1.0, 3.0, true, 30.0, 41.2, 29.94, true},
        {"eye 32 over the floor", 35.0, 1.0, 3.0, true, 32.0, 42.6, 31.94, false},
        {"eye 32 under the floor", 35.0, 1.0, 3.0, true, -32.0, 42.6, -32.06, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(clampedCountsAsInfinite(c.lightY, c.lowestY, c.highestY, c.depthFail, c.eyeY,
                                          c.farthest, c.nearLowestY),
                  c.clamped)
            << c.name;
    }
}
