// The lab's view and projection matrices and the pixel rays that match them.
#include "scene/camera.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Basis
{
    double forward[3], side[3], up[3];
};

void normalise(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// gluLookAt's frame: forward towards the target, side = forward x up, up = side x forward.
Basis basisOf(const Camera& camera)
{
    Basis b;
    b.forward[0] = double(camera.target.x) - camera.eye.x;
    b.forward[1] = double(camera.target.y) - camera.eye.y;
    b.forward[2] = double(camera.target.z) - camera.eye.z;
    normalise(b.forward);
    const double worldUp[3] = {0.0, 1.0, 0.0};
    cross(b.forward, worldUp, b.side);
    // Looking straight up or down, +y gives no side: -z is up on the screen instead, so a
    // view from above has the far side of the floor at the top, as the default camera has.
    if (b.side[0] * b.side[0] + b.side[1] * b.side[1] + b.side[2] * b.side[2] < 1e-24)
    {
        const double away[3] = {0.0, 0.0, -1.0};
        cross(b.forward, away, b.side);
    }
    normalise(b.side);
    cross(b.side, b.forward, b.up);
    return b;
}

double halfHeight() { return std::tan(fieldOfViewY * 3.14159265358979323846 / 360.0); }
} // namespace

Matrix4 viewMatrix(const Camera& camera)
{
    const Basis b = basisOf(camera);
    const double e[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    Matrix4 m{};
    for (int c = 0; c < 3; c++)
    {
        m[c * 4 + 0] = b.side[c];
        m[c * 4 + 1] = b.up[c];
        m[c * 4 + 2] = -b.forward[c];
    }
    m[12] = -(b.side[0] * e[0] + b.side[1] * e[1] + b.side[2] * e[2]);
    m[13] = -(b.up[0] * e[0] + b.up[1] * e[1] + b.up[2] * e[2]);
    m[14] = b.forward[0] * e[0] + b.forward[1] * e[1] + b.forward[2] * e[2];
    m[15] = 1.0;
    return m;
}

Matrix4 infiniteProjection(double aspect)
{
    // The limit of the usual perspective as far goes to infinity; the tiny epsilon keeps
    // points at infinity (w = 0) from landing exactly on depth 1, where float rounding could
    // push them past it.
    const double f = 1.0 / halfHeight();
    const double epsilon = 2.4e-7;
    Matrix4 m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = epsilon - 1.0;
    m[11] = -1.0;
    m[14] = (epsilon - 2.0) * nearPlane;
    return m;
}

Matrix4 finiteProjection(double aspect, double far)
{
    const double f = 1.0 / halfHeight();
    Matrix4 m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = -(far + nearPlane) / (far - nearPlane);
    m[11] = -1.0;
    m[14] = -2.0 * far * nearPlane / (far - nearPlane);
    return m;
}

double farPlaneBeyond(const Camera& camera, const double* points, int count)
{
    const Basis b = basisOf(camera);
    double deepest = 0.0;
    for (int k = 0; k < count; k++)
    {
        const double d[3] = {points[3 * k] - camera.eye.x, points[3 * k + 1] - camera.eye.y,
                             points[3 * k + 2] - camera.eye.z};
        deepest =
            std::max(deepest, d[0] * b.forward[0] + d[1] * b.forward[1] + d[2] * b.forward[2]);
    }
    return std::max(deepest * (1.0 + 1.0 / 64.0), 2.0 * nearPlane);
}

Ray pixelRay(const Camera& camera, int width, int height, int px, int py)
{
    const Basis b = basisOf(camera);
    const double aspect = double(width) / double(height);
    const double ndcX = 2.0 * (px + 0.5) / width - 1.0;
    const double ndcY = 2.0 * (py + 0.5) / height - 1.0;
    const double sx = ndcX * halfHeight() * aspect;
    const double sy = ndcY * halfHeight();
    Ray ray;
    for (int i = 0; i < 3; i++)
    {
        ray.direction[i] = (b.forward[i] + b.side[i] * sx + b.up[i] * sy) * nearPlane;
    }
    ray.origin[0] = camera.eye.x + ray.direction[0];
    ray.origin[1] = camera.eye.y + ray.direction[1];
    ray.origin[2] = camera.eye.z + ray.direction[2];
    return ray;
}

void nearPlaneCorners(const Camera& camera, double aspect, Vec3 corners[4])
{
    const Basis b = basisOf(camera);
    const double h = halfHeight() * nearPlane;
    const double w = h * aspect;
    const double sx[4] = {-w, w, w, -w};
    const double sy[4] = {-h, -h, h, h};
    for (int k = 0; k < 4; k++)
    {
        double p[3];
        for (int i = 0; i < 3; i++)
        {
            p[i] = b.forward[i] * nearPlane + b.side[i] * sx[k] + b.up[i] * sy[k];
        }
        corners[k] = {float(camera.eye.x + p[0]), float(camera.eye.y + p[1]),
                      float(camera.eye.z + p[2])};
    }
}
