// The eye inside a light's volume: its segment to the light against the box, then each triangle.
#include "shadow/eye_inside.h"

#include <algorithm>
#include <cmath>

namespace
{
// The segment a + t (b - a), 0 <= t <= 1, against the box, slab by slab.
bool segmentMeetsBox(const double a[3], const double b[3], const Bounds& box)
{
    const double low[3] = {box.min.x, box.min.y, box.min.z};
    const double high[3] = {box.max.x, box.max.y, box.max.z};
    double from = 0.0;
    double to = 1.0;
    for (int k = 0; k < 3; k++)
    {
        const double d = b[k] - a[k];
        if (d == 0.0)
        {
            if (a[k] < low[k] || a[k] > high[k])
            {
                return false;
            }
            continue;
        }
        double t0 = (low[k] - a[k]) / d;
        double t1 = (high[k] - a[k]) / d;
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        from = std::max(from, t0);
        to = std::min(to, t1);
        if (from > to)
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool eyeInsideVolume(const ShadowMesh& mesh, const Bounds& box, const Vec3& light, const Vec3& eye)
{
    const double a[3] = {eye.x, eye.y, eye.z};
    const double b[3] = {light.x, light.y, light.z};
    if (!segmentMeetsBox(a, b, box))
    {
        return false;
    }
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // Hits this close to either end are the eye or the light on the surface, not inside.
    const double margin = 1e-9;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
    {
        const Vec3& p = mesh.positions[std::size_t(mesh.triangles[t])];
        const Vec3& q = mesh.positions[std::size_t(mesh.triangles[t + 1])];
        const Vec3& r = mesh.positions[std::size_t(mesh.triangles[t + 2])];
        const double e1[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
        const double e2[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
        // Barycentric coordinates and the segment's parameter by Cramer's rule.
        const double h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                             d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
        if (det == 0.0)
        {
            continue; // the segment runs along the triangle's plane
        }
        const double s[3] = {a[0] - p.x, a[1] - p.y, a[2] - p.z};
        const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
        if (u < 0.0 || u > 1.0)
        {
            continue;
        }
        const double g[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                             s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * g[0] + d[1] * g[1] + d[2] * g[2]) / det;
        if (v < 0.0 || u + v > 1.0)
        {
            continue;
        }
        const double along = (e2[0] * g[0] + e2[1] * g[1] + e2[2] * g[2]) / det;
        if (along > margin && along < 1.0 - margin)
        {
            return true;
        }
    }
    return false;
}
