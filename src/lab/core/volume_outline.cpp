// The lines that outline a light's volume, worked out apart from the GL.
#include "lab/core/volume_outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace
{
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
} // namespace

std::vector<float> volumeOutline(const std::vector<Vec3>& positions,
                                 const std::vector<int>& silhouette, const Vec3& light,
                                 const Vec3& eye, VolumeReach reach)
{
    std::vector<float> lines;
    // Each side's vertices, tagged with whether the side faces the eye.
    std::vector<std::pair<int, bool>> ends;
    ends.reserve(silhouette.size());
    for (std::size_t k = 0; k + 1 < silhouette.size(); k += 2)
    {
        const Vec3& a = positions[std::size_t(silhouette[k])];
        const Vec3& b = positions[std::size_t(silhouette[k + 1])];
        lines.insert(lines.end(), {a.x, a.y, a.z, 1.0f, b.x, b.y, b.z, 1.0f});

        // The side a, a's far end, b's far end, b lies in the plane of the light, a and b;
        // wound counter-clockwise from outside, its outward normal is (a - light) x (b - a).
        const double out[3] = {double(a.x) - light.x, double(a.y) - light.y, double(a.z) - light.z};
        const double along[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double normal[3] = {out[1] * along[2] - out[2] * along[1],
                                  out[2] * along[0] - out[0] * along[2],
                                  out[0] * along[1] - out[1] * along[0]};
        const double toEye[3] = {double(eye.x) - a.x, double(eye.y) - a.y, double(eye.z) - a.z};
        const bool facing = dot(normal, toEye) > 0.0;
        ends.push_back({silhouette[k], facing});
        ends.push_back({silhouette[k + 1], facing});
    }

    // A fine mesh's silhouette zigzags, and every zigzag folds the sides: of the folds that run
    // within outlineDegrees of each other, one stands for them all.
    std::set<std::array<long, 3>> directions;
    const auto newDirection = [&](const Vec3& p)
    {
        const double d[3] = {double(p.x) - light.x, double(p.y) - light.y, double(p.z) - light.z};
        const double length = std::sqrt(dot(d, d));
        if (length == 0.0)
        {
            return false;
        }
        const double cell = outlineDegrees * 3.14159265358979323846 / 180.0;
        return directions
            .insert({long(std::floor(d[0] / length / cell)), long(std::floor(d[1] / length / cell)),
                     long(std::floor(d[2] / length / cell))})
            .second;
    };

    std::sort(ends.begin(), ends.end());
    for (std::size_t i = 0; i < ends.size();)
    {
        std::size_t j = i;
        int facing = 0;
        while (j < ends.size() && ends[j].first == ends[i].first)
        {
            facing += ends[j].second;
            j++;
        }
        const int sides = int(j - i);
        const Vec3& p = positions[std::size_t(ends[i].first)];
        if ((sides == 1 || (facing > 0 && facing < sides)) && newDirection(p))
        {
            float far[4];
            farEnd(light, p, reach, far);
            lines.insert(lines.end(), {p.x, p.y, p.z, 1.0f, far[0], far[1], far[2], far[3]});
        }
        i = j;
    }
    return lines;
}

bool clampPlaneRect(const std::vector<Vec3>& positions, const std::vector<int>& silhouette,
                    const Vec3& light, VolumeReach reach, float corners[12])
{
    if (reach != VolumeReach::clamped || silhouette.empty())
    {
        return false;
    }
    float x0 = 0.0f, x1 = 0.0f, z0 = 0.0f, z1 = 0.0f;
    for (std::size_t k = 0; k < silhouette.size(); k++)
    {
        float far[4];
        farEnd(light, positions[std::size_t(silhouette[k])], reach, far);
        const bool first = k == 0;
        x0 = first ? far[0] : std::min(x0, far[0]);
        x1 = first ? far[0] : std::max(x1, far[0]);
        z0 = first ? far[2] : std::min(z0, far[2]);
        z1 = first ? far[2] : std::max(z1, far[2]);
    }
    // Seen from above (+y), x right and z down the page: counter-clockwise is +z then +x.
    const float y = float(clampedFloorY);
    const float out[12] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    std::copy(out, out + 12, corners);
    return true;
}
