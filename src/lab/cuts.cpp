// The triangles each pass of the lab's frame can change a pixel with.
#include "lab/cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
// Cosine below which a triangle counts as turned away from the eye: about 3 degrees past
// edge-on. Nearer edge-on, the GL's window coordinates snapped to its subpixel grid may turn
// a tiny triangle's winding either way.
constexpr double eyeMargin = 0.05;
// Cosine below which a corner's normal points away from the light: its diffuse term is then
// 0, and rounding in the GL's own lighting cannot lift it to a visible level.
constexpr double lightMargin = 1.0e-4;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void towards(const float* from, const Vec3& to, double out[3])
{
    out[0] = double(to.x) - from[0];
    out[1] = double(to.y) - from[1];
    out[2] = double(to.z) - from[2];
}

// +1 when the eye lies clearly on the side triangle t's counter-clockwise normal points to (the
// GL draws it as a front face), -1 clearly on the other (a back face), 0 when it may be either.
int sideInView(const LabMesh& mesh, std::size_t t, const Vec3& eye)
{
    const float* a = &mesh.corners[9 * t];
    const float* b = a + 3;
    const float* c = a + 6;
    const double ab[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double ac[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                         ab[0] * ac[1] - ab[1] * ac[0]};
    double view[3];
    towards(a, eye, view);
    const double side = dot(n, view);
    const double margin = eyeMargin * std::sqrt(dot(n, n) * dot(view, view));
    return side > margin ? 1 : side < -margin ? -1 : 0;
}

// True when corner's normal, negated when sign is -1, does not point clearly away from light.
bool cornerMayBeLit(const LabMesh& mesh, std::size_t corner, const Vec3& light, int sign)
{
    const float* p = &mesh.corners[3 * corner];
    const float* nf = &mesh.normals[3 * corner];
    const double n[3] = {sign * double(nf[0]), sign * double(nf[1]), sign * double(nf[2])};
    double toLight[3];
    towards(p, light, toLight);
    return dot(n, toLight) > -lightMargin * std::sqrt(dot(n, n) * dot(toLight, toLight));
}
} // namespace

void trianglesFacingEye(const LabMesh& mesh, const Vec3& eye, std::vector<unsigned>& corners)
{
    corners.clear();
    const std::size_t triangles = mesh.corners.size() / 9;
    for (std::size_t t = 0; t < triangles; t++)
    {
        if (sideInView(mesh, t, eye) >= 0)
        {
            const unsigned first = unsigned(3 * t);
            corners.insert(corners.end(), {first, first + 1, first + 2});
        }
    }
}

void trianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned>& facingEye,
                      const Vec3& light, std::vector<unsigned>& corners)
{
    corners.clear();
    for (std::size_t k = 0; k + 2 < facingEye.size(); k += 3)
    {
        bool lit = false;
        for (std::size_t j = 0; j < 3 && !lit; j++)
        {
            lit = cornerMayBeLit(mesh, facingEye[k + j], light, 1);
        }
        if (lit)
        {
            corners.insert(corners.end(), {facingEye[k], facingEye[k + 1], facingEye[k + 2]});
        }
    }
}

void sheetTrianglesLitFrom(const LabMesh& mesh, const Vec3& eye, const Vec3& light,
                           std::vector<unsigned>& corners)
{
    corners.clear();
    const std::size_t triangles = mesh.corners.size() / 9;
    for (std::size_t t = 0; t < triangles; t++)
    {
        const int side = sideInView(mesh, t, eye);
        const unsigned first = unsigned(3 * t);
        bool lit = side == 0;
        for (unsigned k = 0; k < 3 && !lit; k++)
        {
            lit = cornerMayBeLit(mesh, first + k, light, side);
        }
        if (lit)
        {
            corners.insert(corners.end(), {first, first + 1, first + 2});
        }
    }
}

void groupTrianglesByPlace(const LabMesh& mesh, std::vector<unsigned>& triangles)
{
    const std::size_t count = mesh.corners.size() / 9;
    const float low[3] = {mesh.box.min.x, mesh.box.min.y, mesh.box.min.z};
    const float high[3] = {mesh.box.max.x, mesh.box.max.y, mesh.box.max.z};
    std::vector<std::pair<std::uint32_t, unsigned>> keyed(count);
    for (std::size_t t = 0; t < count; t++)
    {
        std::uint32_t code = 0;
        for (int a = 0; a < 3; a++)
        {
            const float* c = &mesh.corners[9 * t + std::size_t(a)];
            const double centre = (double(c[0]) + c[3] + c[6]) / 3.0;
            const double side = double(high[a]) - low[a];
            const double at = side > 0.0 ? (centre - low[a]) / side : 0.0;
            const std::uint32_t cell = std::uint32_t(std::clamp(at * 1024.0, 0.0, 1023.0));
            // Bit k of the cell to bit 3k + a of the code.
            for (int k = 0; k < 10; k++)
            {
                code |= ((cell >> k) & 1u) << (3 * k + a);
            }
        }
        keyed[t] = {code, unsigned(t)};
    }
    std::sort(keyed.begin(), keyed.end());
    triangles.resize(count);
    for (std::size_t k = 0; k < count; k++)
    {
        triangles[k] = keyed[k].second;
    }
}

void keepSeenTriangles(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners)
{
    std::size_t kept = 0;
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3)
    {
        if (seen[corners[k] / 3])
        {
            corners[kept++] = corners[k];
            corners[kept++] = corners[k + 1];
            corners[kept++] = corners[k + 2];
        }
    }
    corners.resize(kept);
}

void seenCorners(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners)
{
    corners.clear();
    for (std::size_t t = 0; t < seen.size(); t++)
    {
        if (seen[t])
        {
            const unsigned first = unsigned(3 * t);
            corners.insert(corners.end(), {first, first + 1, first + 2});
        }
    }
}

bool shadowScissor(const Camera& camera, int width, int height, const Bounds& box,
                   const Vec3& light, PixelRect& out)
{
    if (!(double(light.y) > double(box.max.y)))
    {
        return false;
    }
    // The floor's shadow of any point of the box above it lies within the convex hull of the
    // shadows of the corners of the box's part above the floor: the box and those 8 floor
    // points hold every receiver the volume can reach.
    const double bottom = std::max(double(box.min.y), 0.0);
    double points[16][3];
    int n = 0;
    for (int k = 0; k < 8; k++)
    {
        const double x = (k & 1) ? box.max.x : box.min.x;
        const double y = (k & 2) ? box.max.y : box.min.y;
        const double z = (k & 4) ? box.max.z : box.min.z;
        points[n][0] = x;
        points[n][1] = y;
        points[n][2] = z;
        n++;
        const double above = (k & 2) ? std::max(double(box.max.y), 0.0) : bottom;
        const double t = double(light.y) / (double(light.y) - above);
        points[n][0] = double(light.x) + (x - light.x) * t;
        points[n][1] = 0.0;
        points[n][2] = double(light.z) + (z - light.z) * t;
        n++;
    }

    const Matrix4 view = viewMatrix(camera);
    const Matrix4 projection = infiniteProjection(double(width) / double(height));
    double low[2] = {INFINITY, INFINITY};
    double high[2] = {-INFINITY, -INFINITY};
    for (const double* p : points)
    {
        double eye[4], clip[4];
        for (int r = 0; r < 4; r++)
        {
            eye[r] = view[r] * p[0] + view[4 + r] * p[1] + view[8 + r] * p[2] + view[12 + r];
        }
        for (int r = 0; r < 4; r++)
        {
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] +
                      projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
        }
        // Behind the eye or in its plane, a point's image is not where the hull's image ends.
        if (!(clip[3] > 0.0))
        {
            return false;
        }
        for (int a = 0; a < 2; a++)
        {
            low[a] = std::min(low[a], clip[a] / clip[3]);
            high[a] = std::max(high[a], clip[a] / clip[3]);
        }
    }

    // Every point with w > 0: the hull's image is the hull of the points' images.
    const int size[2] = {width, height};
    int from[2], to[2];
    for (int a = 0; a < 2; a++)
    {
        const double lowPixel = (low[a] + 1.0) * 0.5 * size[a];
        const double highPixel = (high[a] + 1.0) * 0.5 * size[a];
        from[a] = int(std::clamp(std::floor(lowPixel) - 1.0, 0.0, double(size[a])));
        to[a] = int(std::clamp(std::ceil(highPixel) + 1.0, 0.0, double(size[a])));
    }
    out = {from[0], from[1], to[0] - from[0], to[1] - from[1]};
    return true;
}
