// Orbit, pan and zoom of the lab's camera, in double, rounded to float once per coordinate.
#include "lab/core/camera_control.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double degree = 3.14159265358979323846 / 180.0;

struct Offset
{
    double x, y, z;
};

Offset eyeOffset(const Camera& c)
{
    return {double(c.eye.x) - c.target.x, double(c.eye.y) - c.target.y,
            double(c.eye.z) - c.target.z};
}

Vec3 placed(const Vec3& target, const Offset& o)
{
    return {float(target.x + o.x), float(target.y + o.y), float(target.z + o.z)};
}

bool finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

Camera orbitCamera(const Camera& start, int dx, int dy)
{
    const Offset o = eyeOffset(start);
    const double distance = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    if (distance == 0.0)
    {
        return start;
    }
    // Azimuth 0 on +z, growing towards +x; elevation from the horizontal plane.
    const double azimuth = std::atan2(o.x, o.z) - dx * orbitDegreesPerPixel * degree;
    const double limit = maxElevationDegrees * degree;
    const double elevation = std::clamp(
        std::atan2(o.y, std::hypot(o.x, o.z)) + dy * orbitDegreesPerPixel * degree, -limit, limit);

    const double across = distance * std::cos(elevation);
    const Offset turned = {across * std::sin(azimuth), distance * std::sin(elevation),
                           across * std::cos(azimuth)};
    return {placed(start.target, turned), start.target};
}

Camera turnCamera(const Camera& camera, double degrees)
{
    // A rotation of the offset in the horizontal plane: y is left exactly as it is.
    const Offset o = eyeOffset(camera);
    const double c = std::cos(degrees * degree);
    const double s = std::sin(degrees * degree);
    const Offset turned = {o.x * c + o.z * s, o.y, o.z * c - o.x * s};
    return {placed(camera.target, turned), camera.target};
}

Camera panCamera(const Camera& start, int dx, int dy)
{
    const Offset o = eyeOffset(start);
    const double distance = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    if (distance == 0.0)
    {
        return start;
    }
    // gluLookAt's frame: forward to the target, side = forward x (0, 1, 0), up = side x forward.
    const double f[3] = {-o.x / distance, -o.y / distance, -o.z / distance};
    double side[3] = {-f[2], 0.0, f[0]};
    const double sideLength = std::hypot(side[0], side[2]);
    // Looking straight up or down there is no side vector: dx then moves nothing.
    if (sideLength > 0.0)
    {
        side[0] /= sideLength;
        side[2] /= sideLength;
    }
    const double up[3] = {side[1] * f[2] - side[2] * f[1], side[2] * f[0] - side[0] * f[2],
                          side[0] * f[1] - side[1] * f[0]};

    const double step = panPerPixel * distance;
    const Offset move = {(-dx * side[0] + dy * up[0]) * step, (-dx * side[1] + dy * up[1]) * step,
                         (-dx * side[2] + dy * up[2]) * step};
    const Offset eyeMove = {double(start.eye.x) + move.x, double(start.eye.y) + move.y,
                            double(start.eye.z) + move.z};
    const Vec3 eye = {float(eyeMove.x), float(eyeMove.y), float(eyeMove.z)};
    const Vec3 target = placed(start.target, move);
    return finite(eye) && finite(target) ? Camera{eye, target} : start;
}

Camera zoomCamera(const Camera& camera, bool in)
{
    const Offset o = eyeOffset(camera);
    const Offset scaled = in ? Offset{o.x * zoomStep, o.y * zoomStep, o.z * zoomStep}
                             : Offset{o.x / zoomStep, o.y / zoomStep, o.z / zoomStep};
    const Vec3 eye = placed(camera.target, scaled);
    return finite(eye) ? Camera{eye, camera.target} : camera;
}
