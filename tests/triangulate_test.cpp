// Polygons into triangles: fans for convex polygons, ear clipping for the rest, on real shapes.
#include "scene/triangulate.h"

#include "scene/monotone.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace
{
// Corners (x, z), each a new position, in the plane y = 1.
Polygon flatAt(const std::vector<std::pair<float, float>>& points)
{
    Polygon p;
    for (const auto& xz : points)
    {
        p.corners.push_back(int(p.positions.size()));
        p.positions.push_back({xz.first, 1.0f, xz.second});
    }
    return p;
}

// A comb of `teeth` teeth 1 wide and 9 long, 1 apart, on a back 1 deep; `cuts` more corners in
// a line along each long side and along the back.
//   ...  _   _
//       | | | |
//   ____| |_| |
//   |__________|   4 * teeth + 2 corners, and the cuts
std::vector<std::pair<float, float>> combCorners(int teeth, int cuts)
{
    std::vector<std::pair<float, float>> c = {{0.0f, 0.0f}};
    const float length = 2.0f * float(teeth);
    for (int k = 1; k <= cuts; k++)
    {
        c.push_back({length * float(k) / float(cuts + 1), 0.0f});
    }
    c.push_back({length, 0.0f});
    for (int t = teeth - 1; t >= 0; t--)
    {
        const float right = 2.0f * float(t) + 1.5f, left = 2.0f * float(t) + 0.5f;
        c.push_back({right, 1.0f});
        for (int k = 1; k <= cuts; k++)
        {
            c.push_back({right, 1.0f + 9.0f * float(k) / float(cuts + 1)});
        }
        c.push_back({right, 10.0f});
        c.push_back({left, 10.0f});
        for (int k = cuts; k >= 1; k--)
        {
            c.push_back({left, 1.0f + 9.0f * float(k) / float(cuts + 1)});
        }
        c.push_back({left, 1.0f});
    }
    return c;
}

// A band 600 wide wound `turns` times round the origin, `steps` corners along each edge, at
// whole coordinates: inner edge outwards, outer edge back.
std::vector<std::pair<float, float>> spiralCorners(int steps, double turns)
{
    std::vector<std::pair<float, float>> inner, outer;
    for (int i = 0; i < steps; i++)
    {
        const double t = turns * 2.0 * M_PI * double(i) / double(steps);
        const double r = 1000.0 + 1000.0 * t;
        inner.push_back({float(std::round(r * std::cos(t))), float(std::round(r * std::sin(t)))});
        outer.push_back({float(std::round((r + 600.0) * std::cos(t))),
                         float(std::round((r + 600.0) * std::sin(t)))});
    }
    // Turning from +x towards +z, the outer edge goes out and the inner back.
    std::vector<std::pair<float, float>> c(outer.begin(), outer.end());
    c.insert(c.end(), inner.rbegin(), inner.rend());
    return c;
}

// `points` spikes reaching 1000 from the origin, 300 between them, at whole coordinates.
std::vector<std::pair<float, float>> starCorners(int points, int step = 1)
{
    std::vector<std::pair<float, float>> c;
    const int n = 2 * points;
    for (int i = 0; i < n; i++)
    {
        const int k = (i * step) % n;
        const double t = 2.0 * M_PI * double(k) / double(n);
        const double r = k % 2 == 0 ? 1000.0 : 300.0;
        c.push_back({float(std::round(r * std::cos(t))), float(std::round(r * std::sin(t)))});
    }
    return c;
}

// Whole coordinates of a few thousand at most: every product and sum below is exact in double.
struct Cover
{
    double polygon = 0.0, triangles = 0.0;
    int negative = 0, flat = 0, outside = 0;
    int stray = 0;  // triangle corners that are none of the polygon's
    int unused = 0; // corners of the polygon in no triangle
};

Cover coverOf(const Polygon& p, const Triangulation& t, bool checkInside)
{
    Cover c;
    const std::size_t n = p.corners.size();
    for (std::size_t i = 1; i + 1 < n; i++)
    {
        c.polygon +=
            area2(p.positions[std::size_t(p.corners[0])], p.positions[std::size_t(p.corners[i])],
                  p.positions[std::size_t(p.corners[i + 1])]);
    }
    // -1 for a position no corner is at, else how many triangle corners are there.
    std::vector<int> uses(p.positions.size(), -1);
    for (const int k : p.corners)
    {
        uses[std::size_t(k)] = 0;
    }
    for (const int k : t.triangles)
    {
        if (k < 0 || k >= int(uses.size()) || uses[std::size_t(k)] < 0)
        {
            c.stray++;
            return c;
        }
        uses[std::size_t(k)]++;
    }
    for (const int k : p.corners)
    {
        c.unused += uses[std::size_t(k)] == 0 ? 1 : 0;
    }
    for (std::size_t k = 0; k + 2 < t.triangles.size(); k += 3)
    {
        const Vec3& a = p.positions[std::size_t(t.triangles[k])];
        const Vec3& b = p.positions[std::size_t(t.triangles[k + 1])];
        const Vec3& d = p.positions[std::size_t(t.triangles[k + 2])];
        const double area = area2(a, b, d);
        c.triangles += area;
        c.negative += area < 0.0 ? 1 : 0;
        c.flat += area == 0.0 ? 1 : 0;
        if (checkInside && area > 0.0 &&
            !inside(p, (double(a.x) + b.x + d.x) / 3.0, (double(a.z) + b.z + d.z) / 3.0))
        {
            c.outside++;
        }
    }
    return c;
}
} // namespace

TEST(Triangulate, ManyCorneredPolygonsAreCutWithoutOverlapInsideThemselves)
{
    // Duplicates: corner 5 twice by index, corner 9 again as a new position at its place, and
    // the first corner again at the end.
    Polygon repeated = flatAt(combCorners(80, 0));
    repeated.corners.insert(repeated.corners.begin() + 6, repeated.corners[5]);
    repeated.positions.push_back(repeated.positions[9]);
    repeated.corners.insert(repeated.corners.begin() + 11, int(repeated.positions.size()) - 1);
    repeated.corners.push_back(repeated.corners[0]);
    // Spikes of no width: one out of the last tooth's tip and back, one into the back's
    // bottom and back.
    std::vector<std::pair<float, float>> spiked = combCorners(80, 0);
    spiked.insert(spiked.begin() + 4, {{spiked[3].first, 12.0f}, spiked[3]});
    spiked.insert(spiked.begin() + 1, {{1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 0.0f}});
    // A washer of 300 corners as one polygon: outside round, a cut in, the hole the other way
    // and the cut back, so two points are each met twice, not one after the other.
    Polygon washer;
    for (int i = 0; i < 200; i++)
    {
        const double t = 2.0 * M_PI * i / 200.0;
        washer.positions.push_back({float(std::round(2000.0 * std::cos(t))), 1.0f,
                                    float(std::round(2000.0 * std::sin(t)))});
    }
    for (int i = 0; i < 100; i++)
    {
        const double t = -2.0 * M_PI * i / 100.0;
        washer.positions.push_back({float(std::round(1000.0 * std::cos(t))), 1.0f,
                                    float(std::round(1000.0 * std::sin(t)))});
    }
    for (int i = 0; i <= 200; i++)
    {
        washer.corners.push_back(i % 200);
    }
    for (int i = 0; i <= 100; i++)
    {
        washer.corners.push_back(200 + i % 100);
    }

    struct Case
    {
        const char* name;
        Polygon polygon;
        int flat; // triangles of no area: one for each corner at the place of the one before
    };
    const Case cases[] = {
        {"comb", flatAt(combCorners(100, 0)), 0},
        {"comb with corners in a line on every side", flatAt(combCorners(30, 3)), 0},
        {"comb with repeated corners", repeated, 3},
        {"comb with spikes of no width", flatAt(spiked), 4},
        {"spiral", flatAt(spiralCorners(300, 4.0)), 0},
        {"star", flatAt(starCorners(500)), 0},
        {"washer", washer, 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_GT(int(c.polygon.corners.size()), manyCorners) << c.name;
        const Triangulation t = split(c.polygon);
        EXPECT_EQ(t.irregular, 0) << c.name;
        ASSERT_EQ(t.triangles.size(), 3 * (c.polygon.corners.size() - 2)) << c.name;
        const Cover cover = coverOf(c.polygon, t, true);
        // Turning the polygon's way, inside it, and adding up to its area exactly: no overlap.
        EXPECT_GT(cover.polygon, 0.0) << c.name;
        EXPECT_EQ(cover.triangles, cover.polygon) << c.name;
        EXPECT_EQ(cover.negative, 0) << c.name;
        EXPECT_EQ(cover.flat, c.flat) << c.name;
        EXPECT_EQ(cover.outside, 0) << c.name;
        EXPECT_EQ(cover.stray, 0) << c.name;
        EXPECT_EQ(cover.unused, 0) << c.name;

        // The sweep's own, not ear clipping's where the sweep gave up: on the plane as
        // triangulate sees it, (z, x) or (z, -x), whichever turns counter-clockwise.
        std::vector<PlanePoint> points;
        for (const int k : c.polygon.corners)
        {
            const Vec3& q = c.polygon.positions[std::size_t(k)];
            points.push_back({q.z, -double(q.x)});
        }
        std::vector<int> swept;
        EXPECT_TRUE(splitMonotone(points, swept)) << c.name;
        const int n = int(points.size());
        ASSERT_TRUE(std::all_of(swept.begin(), swept.end(), [&](int k) { return k >= 0 && k < n; }))
            << c.name;
        for (int& k : swept)
        {
            k = c.polygon.corners[std::size_t(k)];
        }
        EXPECT_EQ(swept, t.triangles) << c.name;
    }
}

TEST(Triangulate, ManyCorneredIrregularPolygonsAreFannedAndCountedAsBefore)
{
    // A star drawn by every third point of 302, crossing itself; a square gone round 70 times,
    // its sides on each other but none crossing, which neither the sweep nor ear clipping can
    // finish; a circle.
    Polygon square;
    square.positions = {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    for (int k = 0; k < 280; k++)
    {
        square.corners.push_back(k % 4);
    }
    // Beyond largePolygonCorners, where the sweep giving up leads straight to the fan.
    Polygon longSquare = square;
    longSquare.corners.clear();
    for (int k = 0; k < 4 * 2502; k++)
    {
        longSquare.corners.push_back(k % 4);
    }
    std::vector<std::pair<float, float>> circle;
    for (int i = 0; i < 400; i++)
    {
        const double t = 2.0 * M_PI * i / 400.0;
        circle.push_back({float(1000.0 * std::cos(t)), float(1000.0 * std::sin(t))});
    }
    struct Case
    {
        const char* name;
        Polygon polygon;
        int irregular;
    };
    const Case cases[] = {
        {"crossing star", flatAt(starCorners(151, 3)), 1},
        {"square gone round 70 times", square, 1},
        {"square gone round 2502 times", longSquare, 1},
        {"circle", flatAt(circle), 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_GT(int(c.polygon.corners.size()), manyCorners) << c.name;
        const Triangulation t = split(c.polygon);
        EXPECT_EQ(t.irregular, c.irregular) << c.name;
        std::vector<int> fan;
        for (std::size_t k = 1; k + 1 < c.polygon.corners.size(); k++)
        {
            fan.insert(fan.end(),
                       {c.polygon.corners[0], c.polygon.corners[k], c.polygon.corners[k + 1]});
        }
        EXPECT_EQ(t.triangles, fan) << c.name;
    }
}

TEST(Triangulate, PolygonsOfTensOfThousandsOfCornersAreCutAndSaid)
{
    const Polygon comb = flatAt(combCorners(6250, 0));
    const Triangulation t = split(comb);
    EXPECT_EQ(t.irregular, 0);
    ASSERT_EQ(t.triangles.size(), 3 * (comb.corners.size() - 2));
    const Cover cover = coverOf(comb, t, false);
    EXPECT_EQ(cover.triangles, cover.polygon);
    EXPECT_EQ(cover.negative, 0);
    EXPECT_EQ(cover.flat, 0);
    EXPECT_EQ(cover.stray, 0);
    EXPECT_EQ(cover.unused, 0);

    struct Case
    {
        std::vector<int> faceStarts;
        const char* want;
    };
    const Case cases[] = {
        {{}, ""},
        {{0, 3, 7}, ""},
        {{0, 4, 10004}, ""},
        {{0, 3, 10004}, "polygon 1 has 10001 corners; splitting it into triangles"},
        {{0, 20000, 20003, 50003, 50010},
         "polygon 2 has 30000 corners (2 polygons have more than 10000); splitting it into "
         "triangles"},
        {{0, 30000, 60000},
         "polygon 0 has 30000 corners (2 polygons have more than 10000); "
         "splitting it into triangles"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(largePolygonNotice(c.faceStarts), c.want);
    }
}

TEST(Triangulate, TurnsAreExactWhereDoublesRoundTheWrongWay)
{
    // Float corners in a line, or just off it, where the determinant in double gives -1 (its
    // signs checked in rational arithmetic); b and c swapped turn the other way.
    struct Case
    {
        PlanePoint a, b, c;
        int want;
    };
    const Case cases[] = {
        {{0x1.50ae68p-11, 0x1.f9059cp-10},
         {0x1.548494p+11, 0x1.fec6dep+12},
         {0x1.bcac58p+19, 0x1.4d8142p+21},
         0},
        {{-0x1.f2ad30p-13, -0x1.7601e4p-11},
         {0x1.0a3698p+13, 0x1.8f51e4p+14},
         {0x1.df00d8p+18, 0x1.6740a2p+20},
         0},
        {{0x1.6c7906p-17, 0x1.3ee9e6p-14},
         {0x1.245838p+13, 0x1.ff9a62p+15},
         {0x1.b6b0c0p+18, 0x1.7fdaa8p+21},
         1},
        {{-0x1.996044p-21, -0x1.663434p-18},
         {0x1.fb1f10p+12, 0x1.bbbb2ep+15},
         {0x1.c06980p+19, 0x1.885c50p+22},
         1},
        {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, 1},
        // In a line with exact products, as the corners of a grid are.
        {{3.0, -7.0}, {1003.0, 1993.0}, {-997.0, -2007.0}, 0},
        {{0.0, 0.0}, {16777215.0, 0.0}, {-1.0, 0.0}, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(turnSign(c.a, c.b, c.c), c.want);
        EXPECT_EQ(turnSign(c.b, c.c, c.a), c.want);
        EXPECT_EQ(turnSign(c.a, c.c, c.b), -c.want);
    }
}
