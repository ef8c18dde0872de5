// The shader pipeline's per-mesh arrays: scene corners with their planes, one instance per edge.
#include "lab/core/shader_arrays.h"

#include <algorithm>
#include <cmath>

// Positions come from LabMesh::corners and planes from the shadow mesh, so the walk over faces and
// their triangles must follow the order those corners were stored in.
std::vector<float> sceneCorners(const LabMesh& mesh)
{
    const ShadowMesh& m = mesh.shadow;
    std::vector<float> out;
    // corners holds 3 floats per corner, so size() / 3 counts the corners, each of which takes
    // sceneCornerFloats here.
    out.reserve(std::size_t(floorCorners) * sceneCornerFloats +
                mesh.corners.size() / 3 * sceneCornerFloats);
    const float h = floorHalfSide;
    const float floor[floorCorners][2] = {{-h, h}, {h, h}, {h, -h}, {-h, h}, {h, -h}, {-h, -h}};
    for (const auto& c : floor)
    {
        // The floor lies in y = 0 facing up, so its plane is (0, 1, 0) with d = 0.
        out.insert(out.end(), {c[0], 0.0f, c[1], 0.0f, 1.0f, 0.0f, 0.0f});
    }
    for (int f = 0; f < m.faceCount(); f++)
    {
        const float* plane = &m.planes[std::size_t(f) * 4];
        for (int t = m.firstTriangle[std::size_t(f)]; t < m.firstTriangle[std::size_t(f) + 1]; t++)
        {
            for (int k = 0; k < 3; k++)
            {
                // Corner k of triangle t starts at float (3t + k) * 3: t = 2, k = 1 starts at 21.
                const float* p = &mesh.corners[(std::size_t(t) * 3 + std::size_t(k)) * 3];
                out.insert(out.end(), {p[0], p[1], p[2], plane[0], plane[1], plane[2], plane[3]});
            }
        }
    }
    return out;
}

namespace
{
// Appends one instance of edge e with polygons a and b (-1: none) and their turns.
void appendEdge(const ShadowMesh& m, const EdgeFaces& e, int a, float turnA, int b, float turnB,
                std::vector<float>& out)
{
    const Vec3& v0 = m.positions[std::size_t(e.v0)];
    const Vec3& v1 = m.positions[std::size_t(e.v1)];
    out.insert(out.end(), {v0.x, v0.y, v0.z, v1.x, v1.y, v1.z});
    for (const int f : {a, b})
    {
        if (f < 0)
        {
            out.insert(out.end(), {0.0f, 0.0f, 0.0f, 0.0f});
        }
        else
        {
            const float* plane = &m.planes[std::size_t(f) * 4];
            out.insert(out.end(), plane, plane + 4);
        }
    }
    // B's turn is forced to 0 when there is no B, whatever the caller passed, to agree with the
    // zero plane written above.
    out.insert(out.end(), {turnA, b < 0 ? 0.0f : turnB});
}
} // namespace

std::vector<float> edgeInstances(const ShadowMesh& m)
{
    std::vector<float> out;
    if (m.closed)
    {
        out.reserve(m.edges.size() * edgeFloats);
        for (const EdgeFaces& e : m.edges)
        {
            appendEdge(m, e, e.faceA, 1.0f, e.faceB, -1.0f, out);
        }
        return out;
    }
    for (std::size_t e = 0; e < m.edges.size(); e++)
    {
        // Side s is polygon s / 2, running v0 -> v1 when s is odd.
        const int begin = m.edgeSideStarts[e];
        const int end = m.edgeSideStarts[e + 1];
        // Sides are taken two at a time: sides 4, 7, 9 give one instance of polygons 2 (-1) and 3
        // (+1), then one of polygon 4 (+1) alone. An edge with no sides gives none.
        for (int k = begin; k < end; k += 2)
        {
            const int s = m.edgeSides[std::size_t(k)];
            const float turn = (s & 1) ? 1.0f : -1.0f;
            if (k + 1 < end)
            {
                const int t = m.edgeSides[std::size_t(k) + 1];
                appendEdge(m, m.edges[e], s / 2, turn, t / 2, (t & 1) ? 1.0f : -1.0f, out);
            }
            else
            {
                appendEdge(m, m.edges[e], s / 2, turn, -1, 0.0f, out);
            }
        }
    }
    return out;
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
            {
                // Element (r, c) is stored at c * 4 + r, so this is row r of a times column c of
                // b, and the product applies b to a vector first.
                sum += a[std::size_t(k * 4 + r)] * b[std::size_t(c * 4 + k)];
            }
            m[std::size_t(c * 4 + r)] = sum;
        }
    }
    return m;
}

std::array<float, 16> toFloats(const Matrix4& m)
{
    std::array<float, 16> out{};
    for (std::size_t k = 0; k < 16; k++)
    {
        out[k] = float(m[k]);
    }
    return out;
}

Matrix4 shadowMapMatrix(const Vec3& light, const Bounds& box)
{
    const double centre[3] = {0.5 * (double(box.min.x) + box.max.x),
                              0.5 * (double(box.min.y) + box.max.y),
                              0.5 * (double(box.min.z) + box.max.z)};
    const double half[3] = {0.5 * (double(box.max.x) - box.min.x),
                            0.5 * (double(box.max.y) - box.min.y),
                            0.5 * (double(box.max.z) - box.min.z)};
    // The least radius keeps a box shrunk to a point from giving a zero near distance and an empty
    // depth range.
    const double radius =
        std::max(std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]), 1e-6);
    const double d[3] = {centre[0] - light.x, centre[1] - light.y, centre[2] - light.z};
    const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

    // The cone from the light that touches the sphere has half angle asin(radius / distance): 30
    // degrees at twice the radius. The 1.0001 keeps the angle short of 90 degrees; nearer or
    // inside, a fixed 75 is used.
    const double halfAngle = distance > radius * 1.0001 ? std::asin(radius / distance)
                                                        : 75.0 * 3.14159265358979323846 / 180.0;
    // Inside the sphere distance - radius is negative, and a perspective needs a positive near:
    // radius 2 and distance 1 give near 0.002 and far 3.
    const double near = std::max(distance - radius, radius * 1e-3);
    // Beyond near whatever the light: near is at most distance - radius or a small part of r.
    const double far = distance + radius;
    const double f = 1.0 / std::tan(halfAngle);
    Matrix4 projection{};
    projection[0] = f;
    projection[5] = f;
    projection[10] = -(far + near) / (far - near);
    projection[11] = -1.0;
    projection[14] = -2.0 * far * near / (far - near);

    // The target a little off the light when they meet: any view holds a light at the centre.
    const Vec3 target = distance > 0.0 ? Vec3{float(centre[0]), float(centre[1]), float(centre[2])}
                                       : Vec3{light.x, light.y - 1.0f, light.z};
    // The view goes on the right because it must act first, taking world space to the light's
    // space before the projection.
    return multiply(projection, viewMatrix(Camera{light, target}));
}
