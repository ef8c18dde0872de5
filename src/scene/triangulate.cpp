// Polygons into triangles: fans for convex ones, ear clipping or a plane sweep for the rest.
#include "scene/triangulate.h"

#include "scene/monotone.h"

#include <algorithm>
#include <cmath>

namespace
{
using Point = PlanePoint;

// Twice the signed area of a, b, c: positive when they turn counter-clockwise.
double turn(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool samePoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// True when p lies inside triangle a, b, c (counter-clockwise) or on its sides.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    return turn(a, b, p) >= 0.0 && turn(b, c, p) >= 0.0 && turn(c, a, p) >= 0.0;
}

// True when the open segments ab and cd cross at one point inside both.
bool segmentsCross(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const double d1 = turn(a, b, c);
    const double d2 = turn(a, b, d);
    const double d3 = turn(c, d, a);
    const double d4 = turn(c, d, b);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
           ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// True when two sides that share no corner cross: the polygon is not simple.
bool crossesItself(const std::vector<Point>& p)
{
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; i++)
    {
        for (std::size_t j = i + 2; j < n; j++)
        {
            if (i == 0 && j == n - 1)
            {
                continue;
            }
            if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
            {
                return true;
            }
        }
    }
    return false;
}

// True when every corner turns left (or goes straight on) and the sides go round once.
bool isConvex(const std::vector<Point>& p)
{
    const std::size_t n = p.size();
    double winding = 0.0;
    for (std::size_t i = 0; i < n; i++)
    {
        const Point& a = p[(i + n - 1) % n];
        const Point& b = p[i];
        const Point& c = p[(i + 1) % n];
        const double ux = b.x - a.x, uy = b.y - a.y;
        const double vx = c.x - b.x, vy = c.y - b.y;
        const double cross = ux * vy - uy * vx;
        const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
        // Corners in a straight line are rounded a little either way.
        if (cross < -1e-9 * scale)
        {
            return false;
        }
        winding += std::atan2(cross, ux * vx + uy * vy);
    }
    return std::fabs(winding - 2.0 * M_PI) < 1.0;
}

// Ear clipping of a simple counter-clockwise polygon: corner numbers into p, 3 per triangle.
// False when no ear is left to cut before the end.
bool clipEars(const std::vector<Point>& p, std::vector<int>& out)
{
    const int n = int(p.size());
    std::vector<int> next(static_cast<std::size_t>(n));
    std::vector<int> prev(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
    {
        next[std::size_t(i)] = (i + 1) % n;
        prev[std::size_t(i)] = (i + n - 1) % n;
    }
    int left = n;
    int v = 0;
    int tried = 0;
    while (left > 3)
    {
        const int a = prev[std::size_t(v)];
        const int c = next[std::size_t(v)];
        bool ear = turn(p[std::size_t(a)], p[std::size_t(v)], p[std::size_t(c)]) > 0.0;
        // No other corner inside or on it; a corner at the very place of one of its own (the
        // two ends of a cut into a hole) does not count.
        for (int k = next[std::size_t(c)]; ear && k != a; k = next[std::size_t(k)])
        {
            const Point& q = p[std::size_t(k)];
            if (samePoint(q, p[std::size_t(a)]) || samePoint(q, p[std::size_t(v)]) ||
                samePoint(q, p[std::size_t(c)]))
            {
                continue;
            }
            ear = !inTriangle(q, p[std::size_t(a)], p[std::size_t(v)], p[std::size_t(c)]);
        }
        if (!ear)
        {
            v = c;
            if (++tried > left)
            {
                return false;
            }
            continue;
        }
        out.insert(out.end(), {a, v, c});
        next[std::size_t(a)] = c;
        prev[std::size_t(c)] = a;
        left--;
        tried = 0;
        v = c;
    }
    out.insert(out.end(), {prev[std::size_t(v)], v, next[std::size_t(v)]});
    return true;
}

void fan(const int* c, int n, std::vector<int>& triangles)
{
    for (int k = 1; k + 1 < n; k++)
    {
        triangles.insert(triangles.end(), {c[0], c[k], c[k + 1]});
    }
}

// Appends polygon c's triangles; true when it is irregular (not planar, or crossing itself).
bool splitPolygon(const std::vector<Vec3>& positions, const int* c, int n,
                  std::vector<int>& triangles)
{
    if (n == 3)
    {
        triangles.insert(triangles.end(), {c[0], c[1], c[2]});
        return false;
    }
    // Newell's normal: the polygon's area vector, whatever its shape.
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int i = 0; i < n; i++)
    {
        const Vec3& p = positions[std::size_t(c[i])];
        const Vec3& q = positions[std::size_t(c[(i + 1) % n])];
        nx += (double(p.y) - q.y) * (double(p.z) + q.z);
        ny += (double(p.z) - q.z) * (double(p.x) + q.x);
        nz += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0))
    {
        fan(c, n, triangles);
        return false;
    }

    // Off the plane through the first corner by more than a thousandth of the polygon's size.
    const Vec3& o = positions[std::size_t(c[0])];
    double size = 0.0, off = 0.0;
    for (int i = 1; i < n; i++)
    {
        const Vec3& p = positions[std::size_t(c[i])];
        const double dx = double(p.x) - o.x, dy = double(p.y) - o.y, dz = double(p.z) - o.z;
        size = std::max(size, std::sqrt(dx * dx + dy * dy + dz * dz));
        off = std::max(off, std::fabs(dx * nx + dy * ny + dz * nz) / length);
    }
    const bool planar = off <= 1e-3 * size;

    // Seen along the normal's largest axis, the polygon turns counter-clockwise.
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    const int axis = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
    const double sign = (axis == 0 ? nx : axis == 1 ? ny : nz) > 0.0 ? 1.0 : -1.0;
    std::vector<Point> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
    {
        const Vec3& q = positions[std::size_t(c[i])];
        const double u = axis == 0 ? q.y : axis == 1 ? q.z : q.x;
        const double w = axis == 0 ? q.z : axis == 1 ? q.x : q.y;
        p[std::size_t(i)] = {u, sign * w};
    }
    if (isConvex(p))
    {
        fan(c, n, triangles);
        return !planar;
    }
    std::vector<int> ears;
    // Up to manyCorners, the ear clipping each such polygon has always had, and its triangles;
    // above, the sweep, in O(n log n). Where the sweep gives up (the boundary wound round more
    // than once, or touching itself as it cannot take), ear clipping, quadratic or worse, only
    // up to largePolygonCorners: beyond, the fan, so that no polygon takes minutes.
    bool cut;
    if (n <= manyCorners)
    {
        cut = !crossesItself(p) && clipEars(p, ears);
    }
    else
    {
        cut = !sidesCross(p) &&
              (splitMonotone(p, ears) || (n <= largePolygonCorners && clipEars(p, ears)));
    }
    if (!cut)
    {
        fan(c, n, triangles);
        return true;
    }
    for (int k : ears)
    {
        triangles.push_back(c[k]);
    }
    return !planar;
}
} // namespace

Triangulation triangulate(const std::vector<Vec3>& positions, const std::vector<int>& faceStarts,
                          const std::vector<int>& faceCorners)
{
    Triangulation t;
    const int faces = int(faceStarts.size()) - 1;
    t.firstTriangle.reserve(std::size_t(faces > 0 ? faces : 0) + 1);
    for (int f = 0; f < faces; f++)
    {
        t.firstTriangle.push_back(int(t.triangles.size() / 3));
        const int start = faceStarts[std::size_t(f)];
        const int n = faceStarts[std::size_t(f) + 1] - start;
        if (n >= 3 && splitPolygon(positions, faceCorners.data() + start, n, t.triangles))
        {
            t.irregular++;
        }
    }
    t.firstTriangle.push_back(int(t.triangles.size() / 3));
    return t;
}

std::string largePolygonNotice(const std::vector<int>& faceStarts)
{
    int largest = -1, corners = 0, count = 0;
    for (std::size_t f = 0; f + 1 < faceStarts.size(); f++)
    {
        const int n = faceStarts[f + 1] - faceStarts[f];
        if (n > largePolygonCorners)
        {
            count++;
            if (n > corners)
            {
                largest = int(f);
                corners = n;
            }
        }
    }
    if (count == 0)
    {
        return {};
    }
    return "polygon " + std::to_string(largest) + " has " + std::to_string(corners) + " corners" +
           (count > 1 ? " (" + std::to_string(count) + " polygons have more than " +
                            std::to_string(largePolygonCorners) + ")"
                      : std::string()) +
           "; splitting it into triangles";
}
