// The light's projection onto the camera's near plane for depth-pass's start: pure arithmetic.
#include "shadow/near_start.h"

#include <cmath>

namespace
{
// a times b, both column-major.
Matrix4 product(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
            {
                sum += a[k * 4 + r] * b[c * 4 + k];
            }
            m[c * 4 + r] = sum;
        }
    }
    return m;
}
} // namespace

void nearPlaneRow(const Camera& camera, double row[4])
{
    // The view's third row is -forward, and its translation there forward . eye.
    const Matrix4 view = viewMatrix(camera);
    row[0] = -view[2];
    row[1] = -view[6];
    row[2] = -view[10];
    row[3] = -(view[14] + nearPlane);
}

bool nearStartFrom(const Camera& camera, double aspect, const Vec3& light, NearStart& start)
{
    double row[4];
    nearPlaneRow(camera, row);
    const double l[4] = {light.x, light.y, light.z, 1.0};
    const double hL = row[0] * l[0] + row[1] * l[1] + row[2] * l[2] + row[3];

    const double d[3] = {double(light.x) - camera.eye.x, double(light.y) - camera.eye.y,
                         double(light.z) - camera.eye.z};
    const double e[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    const double scale = 1.0 + std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) +
                         std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(std::fabs(hL) > 1e-6 * scale))
    {
        return false;
    }

    // S = hL I - L hrow, column-major: column c is hL e_c - L row[c].
    Matrix4 s{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            s[c * 4 + r] = (r == c ? hL : 0.0) - l[r] * row[c];
        }
    }
    const Matrix4 camera4 = product(infiniteProjection(aspect), viewMatrix(camera));
    Matrix4 m = product(camera4, s);
    const double sign = hL > 0.0 ? 1.0 : -1.0;
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            // Depth says nothing here: every image lies on the near plane.
            m[c * 4 + r] = r == 2 ? 0.0 : sign * m[c * 4 + r];
        }
    }
    start.projection = m;
    for (int k = 0; k < 4; k++)
    {
        start.clipPlane[k] = sign * row[k];
    }
    return true;
}

void cutAtNearPlane(const double clipPlane[4], const std::vector<float>& corners,
                    const unsigned* lightCap, std::size_t count, std::vector<unsigned>& whole,
                    std::vector<float>& pieces)
{
    const auto at = [&](unsigned c)
    {
        const float* p = &corners[std::size_t(c) * 3];
        return clipPlane[0] * p[0] + clipPlane[1] * p[1] + clipPlane[2] * p[2] + clipPlane[3];
    };
    for (std::size_t k = 0; k + 2 < count; k += 3)
    {
        const unsigned c[3] = {lightCap[k], lightCap[k + 1], lightCap[k + 2]};
        const double d[3] = {at(c[0]), at(c[1]), at(c[2])};
        const int kept = (d[0] >= 0.0) + (d[1] >= 0.0) + (d[2] >= 0.0);
        if (kept == 3)
        {
            whole.insert(whole.end(), {c[0], c[1], c[2]});
            continue;
        }
        if (kept == 0)
        {
            continue;
        }
        // The kept part, its corners in the triangle's turn: each kept corner, and where each
        // edge between a kept and a dropped corner meets the plane.
        float polygon[4][3];
        int n = 0;
        for (int i = 0; i < 3; i++)
        {
            const int j = (i + 1) % 3;
            const float* p = &corners[std::size_t(c[i]) * 3];
            if (d[i] >= 0.0)
            {
                polygon[n][0] = p[0];
                polygon[n][1] = p[1];
                polygon[n][2] = p[2];
                n++;
            }
            if ((d[i] >= 0.0) != (d[j] >= 0.0))
            {
                // From the kept corner, so both triangles along the edge get the same point.
                const bool iKept = d[i] >= 0.0;
                const float* a = iKept ? p : &corners[std::size_t(c[j]) * 3];
                const float* b = iKept ? &corners[std::size_t(c[j]) * 3] : p;
                const double da = iKept ? d[i] : d[j];
                const double db = iKept ? d[j] : d[i];
                const double s = da / (da - db);
                for (int e = 0; e < 3; e++)
                {
                    polygon[n][e] = float(double(a[e]) + (double(b[e]) - a[e]) * s);
                }
                n++;
            }
        }
        for (int i = 1; i + 1 < n; i++)
        {
            for (const int v : {0, i, i + 1})
            {
                pieces.insert(pieces.end(), {polygon[v][0], polygon[v][1], polygon[v][2]});
            }
        }
    }
}

bool nearPlaneMayCutBox(const Camera& camera, double aspect, const Bounds& box)
{
    Vec3 c[4];
    nearPlaneCorners(camera, aspect, c);
    // The corners are rounded to float: a margin of a millionth of the scene keeps a touch.
    const double margin =
        1e-6 * (1.0 + std::fabs(camera.eye.x) + std::fabs(camera.eye.y) + std::fabs(camera.eye.z));
    const auto meets = [&](double a0, double a1, double a2, double a3, double lo, double hi)
    {
        return std::fmin(std::fmin(a0, a1), std::fmin(a2, a3)) <= hi + margin &&
               std::fmax(std::fmax(a0, a1), std::fmax(a2, a3)) >= lo - margin;
    };
    return meets(c[0].x, c[1].x, c[2].x, c[3].x, box.min.x, box.max.x) &&
           meets(c[0].y, c[1].y, c[2].y, c[3].y, box.min.y, box.max.y) &&
           meets(c[0].z, c[1].z, c[2].z, c[3].z, box.min.z, box.max.z);
}
