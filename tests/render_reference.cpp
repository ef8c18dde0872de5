// The picture traced from the scene's geometry alone: the camera, the floor, the cube and
// the lights in double, per pixel centre, with no GL.
#include "render_reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Casts one ray per pixel at the scene and records the first surface it meets, the point, its
// depth and whether the cube blocks either light there. tracePicture carries pixel centres back to
// object space through the inverted camera matrix, tests the segments against the floor and the
// cube, and passes each hit to shadowedFrom, which uses the same box test towards a light.
// awayFromEdges then takes such a picture and marks pixels with no change of label nearby. Points,
// box and lights are all in object space, and no state is kept between calls.
struct Vec3d
{
    double x, y, z;
};
Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d operator*(double k, const Vec3d& a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector has no direction: its length would divide by zero, so callers must pass a nonzero
// one.
Vec3d normalised(const Vec3d& a) { return (1.0 / std::sqrt(dot(a, a))) * a; }
Vec3d widened(const Vec3& v) { return {v.x, v.y, v.z}; }

// Column-major, as GL lays matrices out: row r of column c is at c * 4 + r. In a * b, b acts on a
// point first.
Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 m{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            for (int k = 0; k < 4; k++)
            {
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
            }
        }
    }
    return m;
}

// The result stays homogeneous; callers divide by its fourth component where they need a point.
std::array<double, 4> operator*(const Mat4& m, const std::array<double, 4>& v)
{
    std::array<double, 4> out{};
    for (int r = 0; r < 4; r++)
    {
        for (int k = 0; k < 4; k++)
        {
            out[r] += m[k * 4 + r] * v[k];
        }
    }
    return out;
}

Mat4 perspective(double fovyDegrees, double aspect, double zNear, double zFar)
{
    // Dividing by 360 rather than 180 halves the angle as it turns to radians: 60 degrees gives 1
    // / tan(30 degrees), about 1.732.
    const double f = 1.0 / std::tan(fovyDegrees * std::numbers::pi / 360.0);
    Mat4 m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    // Makes clip w the distance in front of the eye, so that after the division zNear lands on -1
    // and zFar on 1.
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return m;
}

// The view direction must not be parallel to up, or the cross product is zero and cannot be
// normalised.
Mat4 lookAt(const Vec3d& eye, const Vec3d& centre, const Vec3d& up)
{
    const Vec3d f = normalised(centre - eye);
    const Vec3d s = normalised(cross(f, up));
    // Already of unit length, since s and f are perpendicular unit vectors.
    const Vec3d u = cross(s, f);
    Mat4 m = identity();
    m[0] = s.x, m[4] = s.y, m[8] = s.z;
    m[1] = u.x, m[5] = u.y, m[9] = u.z;
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z;
    // The eye's position turned into the new axes and negated, so the eye itself maps to the
    // origin.
    m[12] = -dot(s, eye), m[13] = -dot(u, eye), m[14] = dot(f, eye);
    return m;
}

Mat4 rotationAboutX(double degrees)
{
    const double c = std::cos(degrees * std::numbers::pi / 180.0);
    const double s = std::sin(degrees * std::numbers::pi / 180.0);
    Mat4 m = identity();
    m[5] = c, m[9] = -s;
    m[6] = s, m[10] = c;
    return m;
}

Mat4 scaling(double k)
{
    Mat4 m = identity();
    m[0] = m[5] = m[10] = k;
    return m;
}

// Gauss-Jordan with partial pivoting; the matrices here are far from singular.
Mat4 inverse(Mat4 a)
{
    Mat4 b = identity();
    auto at = [](Mat4& m, int r, int c) -> double& { return m[c * 4 + r]; };
    for (int c = 0; c < 4; c++)
    {
        int pivot = c;
        for (int r = c + 1; r < 4; r++)
        {
            if (std::abs(at(a, r, c)) > std::abs(at(a, pivot, c)))
            {
                pivot = r;
            }
        }
        for (int k = 0; k < 4; k++)
        {
            std::swap(at(a, c, k), at(a, pivot, k));
            std::swap(at(b, c, k), at(b, pivot, k));
        }
        // Copied first, because the loop overwrites the pivot with 1 on the way and the later
        // entries still need the old value.
        const double d = at(a, c, c);
        for (int k = 0; k < 4; k++)
        {
            at(a, c, k) /= d;
            at(b, c, k) /= d;
        }
        for (int r = 0; r < 4; r++)
        {
            const double e = at(a, r, c);
            if (r == c || e == 0.0)
            {
                continue;
            }
            for (int k = 0; k < 4; k++)
            {
                at(a, r, k) -= e * at(a, c, k);
                at(b, r, k) -= e * at(b, c, k);
            }
        }
    }
    return b;
}

constexpr Vec3d boxLow = {0.0, 1.0, 0.5};
constexpr Vec3d boxHigh = {1.0, 2.0, 1.5};

// Where o + s d (s from 0 to 1) runs inside the closed box: [enter, leave], with the axis and
// side by which it entered. Empty when enter > leave.
struct BoxSpan
{
    double enter, leave;
    // Stays -1 when no face is crossed after the start, as when the segment begins inside the box.
    int axis;
    bool fromLow;
};

// Clips the segment against one pair of parallel planes per axis, keeping the latest entry and the
// earliest exit. From (0.5, 3, 1) along (0, -4, 0), only y limits it: low plane at 0.5, high plane
// at 0.25, so it enters at 0.25 through the high side and leaves at 0.5.
BoxSpan spanInBox(const Vec3d& o, const Vec3d& d)
{
    const double origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    const double low[3] = {boxLow.x, boxLow.y, boxLow.z};
    const double high[3] = {boxHigh.x, boxHigh.y, boxHigh.z};
    BoxSpan span = {0.0, 1.0, -1, false};
    for (int k = 0; k < 3; k++)
    {
        if (dir[k] == 0.0)
        {
            if (origin[k] < low[k] || origin[k] > high[k])
            {
                // Parallel to these planes and outside them. As enter starts at 0 and only grows
                // while leave only shrinks, the span stays empty whatever the other axes give.
                span.leave = -1.0;
            }
            continue;
        }
        double t0 = (low[k] - origin[k]) / dir[k];
        double t1 = (high[k] - origin[k]) / dir[k];
        const bool fromLow = t0 < t1;
        if (!fromLow)
        {
            std::swap(t0, t1);
        }
        if (t0 > span.enter)
        {
            span.enter = t0;
            span.axis = k;
            span.fromLow = fromLow;
        }
        span.leave = std::min(span.leave, t1);
    }
    return span;
}

Surface cubeFace(int axis, bool fromLow)
{
    switch (axis)
    {
    case 0:
        return fromLow ? cubeLeft : cubeRight;
    case 1:
        return fromLow ? cubeBottom : cubeTop;
    // Takes axis 2, but would take -1 as well, so the caller checks for an entered face first.
    default:
        return fromLow ? cubeNear : cubeFar;
    }
}

// Beyond a touch: a point on a face turned to the light only grazes the box at its start.
bool segmentCrossesCube(const Vec3d& from, const Vec3d& to)
{
    const BoxSpan span = spanInBox(from, to - from);
    // The tolerance is a fraction of the segment, not a distance. It absorbs rounding in a point
    // computed on a face, which may lie slightly inside the box.
    return span.leave - span.enter > 1e-9;
}

} // namespace

// Only the cube casts shadows, and only between the point and the light. A cube point facing away
// from the light is shadowed too, as its segment runs through the cube.
bool shadowedFrom(const double point[3], const Vec3& light)
{
    return segmentCrossesCube({point[0], point[1], point[2]}, widened(light));
}

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat4 sceneModelview()
{
    // Read from the right: object points are halved, then rotated, then viewed.
    return lookAt({0.0, 3.0, -3.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}) * rotationAboutX(20.0) *
           scaling(0.5);
}

Mat4 sceneProjection() { return perspective(60.0, 1.0, 0.1, 30.0); }

std::vector<TracedPixel> tracePicture(int size, const Vec3 lights[2])
{
    const Mat4 objectToClip = sceneProjection() * sceneModelview();
    // Goes from clip space, not eye space, back to object space.
    const Mat4 viewToObject = inverse(objectToClip);
    std::vector<TracedPixel> picture(size * size);
    for (int py = 0; py < size; py++)
    {
        for (int px = 0; px < size; px++)
        {
            // The pixel centre on the near and the far plane, back in object space: the
            // segment between them is all the frustum holds along that pixel.
            const double nx = (px + 0.5) * 2.0 / size - 1.0;
            // Row 0 is the bottom of the picture. With size 4, the centres fall at -0.75, -0.25,
            // 0.25 and 0.75.
            const double ny = (py + 0.5) * 2.0 / size - 1.0;
            const auto nearClip = viewToObject * std::array<double, 4>{nx, ny, -1.0, 1.0};
            const auto farClip = viewToObject * std::array<double, 4>{nx, ny, 1.0, 1.0};
            const Vec3d o = {nearClip[0] / nearClip[3], nearClip[1] / nearClip[3],
                             nearClip[2] / nearClip[3]};
            const Vec3d e = {farClip[0] / farClip[3], farClip[1] / farClip[3],
                             farClip[2] / farClip[3]};
            const Vec3d d = e - o;

            TracedPixel& pixel = picture[py * size + px];
            pixel = {background, {false, false}, 1.0, {0.0, 0.0, 0.0}};
            // Floor and cube hits are both measured along o + s d, 0 at the near plane and 1 at
            // the far, so they compare directly; 2 lies beyond any hit.
            double nearest = 2.0;

            // The floor: y = -1.5 within |x|, |z| <= 50, seen from above.
            if (d.y != 0.0)
            {
                const double s = (-1.5 - o.y) / d.y;
                const Vec3d p = o + s * d;
                if (s >= 0.0 && s <= 1.0 && std::abs(p.x) <= 50.0 && std::abs(p.z) <= 50.0)
                {
                    nearest = s;
                    pixel.surface = floorTop;
                }
            }
            const BoxSpan cube = spanInBox(o, d);
            if (cube.enter <= cube.leave && cube.axis >= 0 && cube.enter < nearest)
            {
                nearest = cube.enter;
                pixel.surface = cubeFace(cube.axis, cube.fromLow);
            }
            if (pixel.surface == background)
            {
                // Background keeps the values set above: depth 1, no shadow, point at the origin.
                continue;
            }

            const Vec3d p = o + nearest * d;
            pixel.point[0] = p.x, pixel.point[1] = p.y, pixel.point[2] = p.z;
            for (int i = 0; i < 2; i++)
            {
                pixel.shadowed[i] = shadowedFrom(pixel.point, lights[i]);
            }
            const auto clip = objectToClip * std::array<double, 4>{p.x, p.y, p.z, 1.0};
            // Window depth for the default depth range: 0 at the near plane, 1 at the far.
            pixel.depth = 0.5 * clip[2] / clip[3] + 0.5;
        }
    }
    return picture;
}

// picture must hold size * size pixels in row order. A pixel passes when the square of 2 * margin
// + 1 pixels around it has one label.
std::vector<bool> awayFromEdges(const std::vector<TracedPixel>& picture, int size, int margin,
                                bool shadowEdges)
{
    auto label = [shadowEdges](const TracedPixel& p)
    { return shadowEdges ? p.surface | (p.shadowed[0] << 3) | (p.shadowed[1] << 4) : p.surface; };

    std::vector<bool> away(size * size, true);
    for (int y = 0; y < size; y++)
    {
        for (int x = 0; x < size; x++)
        {
            const int own = label(picture[y * size + x]);
            for (int dy = -margin; dy <= margin && away[y * size + x]; dy++)
            {
                for (int dx = -margin; dx <= margin; dx++)
                {
                    const int nx = x + dx, ny = y + dy;
                    // Neighbours outside the picture are skipped, so its border does not count as
                    // an edge.
                    if (nx >= 0 && ny >= 0 && nx < size && ny < size &&
                        label(picture[ny * size + nx]) != own)
                    {
                        away[y * size + x] = false;
                        // Leaves only the inner loop; the outer one stops through its own test of
                        // away.
                        break;
                    }
                }
            }
        }
    }
    return away;
}
