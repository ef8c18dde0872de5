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
