// Polygons into triangles: fans for convex polygons, ear clipping for the rest, on real shapes.
#include "scene/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct Polygon
{
    std::vector<Vec3> positions;
    std::vector<int> corners;
};

// Corners (x, z) in the plane y = 1, each a new position unless an index repeats one.
Polygon flat(std::initializer_list<std::pair<float, float>> points)
{
    Polygon p;
    for (const auto& xz : points)
    {
        p.corners.push_back(int(p.positions.size()));
        p.positions.push_back({xz.first, 1.0f, xz.second});
    }
    return p;
}

Triangulation split(const Polygon& p)
{
    return triangulate(p.positions, {0, int(p.corners.size())}, p.corners);
}

// Twice the signed area of a triangle in the (x, z) plane: positive when it turns from +x
// towards +z, as the polygons here do.
double area2(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x);
}

// Whether point (x, z) lies inside the polygon by the even-odd rule.
bool inside(const Polygon& p, double x, double z)
{
    bool in = false;
    const std::size_t n = p.corners.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const Vec3& a = p.positions[std::size_t(p.corners[i])];
        const Vec3& b = p.positions[std::size_t(p.corners[j])];
        if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x)
        {
            in = !in;
        }
    }
    return in;
}

// Every triangle turns the polygon's way and lies inside it, and together they cover its area.
void expectCovers(const Polygon& p, const Triangulation& t, const std::string& label)
{
    const std::size_t n = p.corners.size();
    ASSERT_EQ(t.triangles.size(), 3 * (n - 2)) << label;
    double polygon = 0.0;
    for (std::size_t i = 1; i + 1 < n; i++)
    {
        polygon +=
            area2(p.positions[std::size_t(p.corners[0])], p.positions[std::size_t(p.corners[i])],
                  p.positions[std::size_t(p.corners[i + 1])]);
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < t.triangles.size(); k += 3)
    {
        const Vec3& a = p.positions[std::size_t(t.triangles[k])];
        const Vec3& b = p.positions[std::size_t(t.triangles[k + 1])];
        const Vec3& c = p.positions[std::size_t(t.triangles[k + 2])];
        const double area = area2(a, b, c);
        EXPECT_GE(area, 0.0) << label << ", triangle " << k / 3;
        sum += area;
        if (area > 0.0)
        {
            EXPECT_TRUE(inside(p, (double(a.x) + b.x + c.x) / 3.0, (double(a.z) + b.z + c.z) / 3.0))
                << label << ", triangle " << k / 3;
        }
    }
    EXPECT_NEAR(sum, polygon, 1e-9 * std::fabs(polygon)) << label;
}
} // namespace

TEST(Triangulate, ConvexPolygonsAreFannedFromTheirFirstCorner)
{
    const Polygon pentagon = flat({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}});
    const Triangulation t = split(pentagon);
    EXPECT_EQ(t.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(t.firstTriangle, (std::vector<int>{0, 3}));
    EXPECT_EQ(t.irregular, 0);

    // Corners in a straight line along a side keep the fan.
    const Polygon straight = flat({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(split(straight).triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

TEST(Triangulate, ConcavePolygonsAreCutInsideThemselves)
{
    // A U of 8 corners, its notch from above between x = 1 and 2:
    //   7--6     3--2
    //   |  |     |  |
    //   |  5-----4  |
    //   0-----------1
    const Polygon u = flat({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    // A washer written as one polygon: the outer square, a cut to the inner square, round it
    // the other way, and back along the cut (corners 4 and 9, 0 and 10 are the same points).
    Polygon washer = flat({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    washer.positions.resize(4);
    washer.corners = {0, 1, 2, 3, 0};
    for (const Vec3& q : {Vec3{1, 1, 1}, Vec3{1, 1, 3}, Vec3{3, 1, 3}, Vec3{3, 1, 1}})
    {
        washer.positions.push_back(q);
    }
    washer.corners.insert(washer.corners.end(), {4, 5, 6, 7, 4});
    // A comb: many notches, each corner reflex or nearly so.
    Polygon comb = flat({{0, 0}, {9, 0}});
    for (int k = 4; k >= 0; k--)
    {
        for (const auto& xz : {std::pair<float, float>{2.0f * k + 1.0f, 3.0f},
                               std::pair<float, float>{2.0f * k + 0.5f, 3.0f},
                               std::pair<float, float>{2.0f * k, 1.0f}})
        {
            comb.corners.push_back(int(comb.positions.size()));
            comb.positions.push_back({xz.first, 1.0f, xz.second});
        }
    }
    struct Case
    {
        const char* name;
        const Polygon& polygon;
    };
    for (const Case& c : {Case{"U", u}, Case{"washer", washer}, Case{"comb", comb}})
    {
        const Triangulation t = split(c.polygon);
        expectCovers(c.polygon, t, c.name);
        EXPECT_EQ(t.irregular, 0) << c.name;
        // Not the fan, which covers the notch.
        EXPECT_NE(t.triangles[2], c.polygon.corners[2]) << c.name;
    }
    // The washer's hole is left open: no triangle covers its centre.
    const Triangulation t = split(washer);
    for (std::size_t k = 0; k < t.triangles.size(); k += 3)
    {
        const Vec3& a = washer.positions[std::size_t(t.triangles[k])];
        const Vec3& b = washer.positions[std::size_t(t.triangles[k + 1])];
        const Vec3& c = washer.positions[std::size_t(t.triangles[k + 2])];
        const Vec3 centre = {2.0f, 1.0f, 2.0f};
        const bool covers =
            area2(a, b, centre) > 0.0 && area2(b, c, centre) > 0.0 && area2(c, a, centre) > 0.0;
        EXPECT_FALSE(covers) << "triangle " << k / 3;
    }
}

TEST(Triangulate, IrregularPolygonsAreFannedAndCounted)
{
    // A bow tie, its sides 0-1 and 2-3 crossing (lobes of unequal area); a square with one corner
    // lifted off its plane; then a good triangle and an empty polygon.
    std::vector<Vec3> positions = {{0, 1, 0}, {2, 1, 2}, {2, 1, 0}, {0, 1, 3},
                                   {0, 0, 0}, {2, 0, 0}, {2, 1, 2}, {0, 0, 2}};
    const std::vector<int> corners = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1};
    const Triangulation t = triangulate(positions, {0, 4, 8, 11, 11}, corners);
    EXPECT_EQ(t.irregular, 2);
    EXPECT_EQ(t.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 2, 1}));
    EXPECT_EQ(t.firstTriangle, (std::vector<int>{0, 2, 4, 5, 5}));
}
