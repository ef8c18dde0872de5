// The shader pipeline's per-mesh arrays: the scene's corners with their planes, the edges'
// instances and the multiplicities the sides' shader finds from them, and the shadow map's fit.
#include "lab/core/shader_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace
{
// What sides.vert does with one instance for a light: the multiplicity and the edge a -> b as
// the side runs (sideOf: a closed mesh's polygon 1 or 0, a sheet's the sign).
struct Cast
{
    int m;
    Vec3 a, b;
};
Cast castOf(const float* e, const Vec3& light, bool sheets)
{
    const auto side = [&](const float* p)
    {
        const float d = p[0] * light.x + p[1] * light.y + p[2] * light.z + p[3];
        return sheets ? (d > 0.0f) - (d < 0.0f) : d > 0.0f ? 1 : 0;
    };
    const int m = int(e[14]) * side(e + 6) + int(e[15]) * side(e + 10);
    const Vec3 v0 = {e[0], e[1], e[2]}, v1 = {e[3], e[4], e[5]};
    return {m, m > 0 ? v0 : v1, m > 0 ? v1 : v0};
}

bool same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Two triangles making a unit square in z = 0, both counter-clockwise seen from +z:
//   2---3
//   | \ |      faces {0, 1, 2} and {2, 1, 3}, sharing the edge 1-2
//   0---1
Mesh square()
{
    Mesh m;
    m.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    const int a[3] = {0, 1, 2}, b[3] = {2, 1, 3};
    addFace(m, a, 3);
    addFace(m, b, 3);
    return m;
}
} // namespace

// On sheets the shared edge casts nothing from either side, each border edge one side, running
// as the square's border turns seen from the light; from below, the other way.
TEST(EdgeInstances, SheetsCastTheirBorderWoundTowardsTheLight)
{
    const ShadowMesh m = makeShadowMesh(square(), Orientation::none);
    const std::vector<float> edges = edgeInstances(m);
    ASSERT_EQ(edges.size(), 5u * edgeFloats);
    const Vec3* p = m.positions.data();
    const std::set<std::pair<int, int>> ccw = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const float sign : {1.0f, -1.0f})
    {
        std::set<std::pair<int, int>> cast;
        for (std::size_t k = 0; k < edges.size(); k += edgeFloats)
        {
            const Cast c = castOf(&edges[k], {0.5f, 0.5f, 5.0f * sign}, true);
            if (c.m == 0)
            {
                continue;
            }
            EXPECT_EQ(std::abs(c.m), 1);
            int a = 0, b = 0;
            for (int v = 0; v < 4; v++)
            {
                a = same(c.a, p[v]) ? v : a;
                b = same(c.b, p[v]) ? v : b;
            }
            cast.insert(sign > 0.0f ? std::make_pair(a, b) : std::make_pair(b, a));
        }
        EXPECT_EQ(cast, ccw) << "light on the " << (sign > 0.0f ? "front" : "back");
    }
}

// On a closed mesh every edge is one instance with both polygons; from a light straight above
// the cube ([0, 1] x [1, 2] x [0.5, 1.5]) only the top face is lit, and its four edges cast,
// counter-clockwise seen from above.
TEST(EdgeInstances, AClosedMeshCastsItsSilhouetteOnceAsTheLitFaceRuns)
{
    const Mesh cube = cubeMesh();
    const ShadowMesh m = makeShadowMesh(cube, Orientation::outwardCw);
    const std::vector<float> edges = edgeInstances(m);
    ASSERT_EQ(edges.size(), m.edges.size() * edgeFloats);
    float top = -1e9f;
    for (const Vec3& v : m.positions)
    {
        top = std::max(top, v.y);
    }
    int cast = 0;
    for (std::size_t k = 0; k < edges.size(); k += edgeFloats)
    {
        EXPECT_EQ(edges[k + 14], 1.0f);
        EXPECT_EQ(edges[k + 15], -1.0f);
        const Cast c = castOf(&edges[k], {0.5f, 50.0f, 1.0f}, false);
        if (c.m == 0)
        {
            continue;
        }
        cast++;
        EXPECT_EQ(c.a.y, top);
        EXPECT_EQ(c.b.y, top);
        // (b - a) x (middle - a) points up: a -> b turns about the top's middle (0.5, 1) in x,
        // z counter-clockwise seen from above.
        const double cross =
            double(c.b.z - c.a.z) * (0.5 - c.a.x) - double(c.b.x - c.a.x) * (1.0 - c.a.z);
        EXPECT_GT(cross, 0.0) << "edge from (" << c.a.x << ", " << c.a.z << ")";
    }
    EXPECT_EQ(cast, 4);
}

// The floor's six corners first, counter-clockwise from above with the plane y = 0 facing up,
// then the mesh's corners bit for bit with their polygon's plane.
TEST(SceneCorners, TheFloorThenTheMeshsOwnCornersWithTheirPlanes)
{
    LabOptions options;
    const LabScene scene = makeLabScene(square(), Orientation::none, options);
    const LabMesh& mesh = *scene.mesh;
    const std::vector<float> corners = sceneCorners(mesh);
    ASSERT_EQ(corners.size(), (floorCorners + mesh.corners.size() / 3) * sceneCornerFloats);
    for (int t = 0; t < 2; t++)
    {
        const float* a = &corners[std::size_t(3 * t) * sceneCornerFloats];
        const float* b = a + sceneCornerFloats;
        const float* c = b + sceneCornerFloats;
        // (b - a) x (c - a), its y: positive for counter-clockwise seen from above.
        const float y = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        EXPECT_GT(y, 0.0f) << "floor triangle " << t;
        for (const float* v : {a, b, c})
        {
            EXPECT_EQ(std::fabs(v[0]), floorHalfSide);
            EXPECT_EQ(v[1], 0.0f);
            const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
            EXPECT_EQ(std::memcmp(v + 3, up, sizeof up), 0);
        }
    }
    const ShadowMesh& m = mesh.shadow;
    for (std::size_t k = 0; k < mesh.corners.size() / 3; k++)
    {
        const float* v = &corners[(floorCorners + k) * sceneCornerFloats];
        EXPECT_EQ(std::memcmp(v, &mesh.corners[k * 3], 3 * sizeof(float)), 0) << k;
        const std::size_t face = std::size_t(k / 3 < std::size_t(m.firstTriangle[1]) ? 0 : 1);
        EXPECT_EQ(std::memcmp(v + 3, &m.planes[face * 4], 4 * sizeof(float)), 0) << k;
    }
}

// The map's view holds the mesh's bounding sphere: its centre in the middle, its nearest and
// farthest points on the near and far planes, a ray grazing it on the map's edge.
TEST(ShadowMapMatrix, FitsTheBoundingSphere)
{
    const Bounds box = {{-1.0f, 0.0f, -2.0f}, {1.0f, 2.0f, 2.0f}};
    const double r = std::sqrt(1.0 + 1.0 + 4.0);
    for (const Vec3& light : {Vec3{0.0f, 10.0f, 0.0f}, Vec3{-3.0f, 6.0f, 2.0f}})
    {
        const Matrix4 m = shadowMapMatrix(light, box);
        const auto ndc = [&](double x, double y, double z, double out[3])
        {
            double clip[4];
            for (int row = 0; row < 4; row++)
            {
                clip[row] = m[std::size_t(row)] * x + m[std::size_t(4 + row)] * y +
                            m[std::size_t(8 + row)] * z + m[std::size_t(12 + row)];
            }
            for (int k = 0; k < 3; k++)
            {
                out[k] = clip[k] / clip[3];
            }
        };
        const double c[3] = {0.0, 1.0, 0.0};
        const double d[3] = {c[0] - light.x, c[1] - light.y, c[2] - light.z};
        const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double at[3];
        ndc(c[0], c[1], c[2], at);
        EXPECT_NEAR(at[0], 0.0, 1e-9);
        EXPECT_NEAR(at[1], 0.0, 1e-9);
        for (const double s : {-1.0, 1.0})
        {
            ndc(c[0] + s * r * d[0] / dist, c[1] + s * r * d[1] / dist, c[2] + s * r * d[2] / dist,
                at);
            EXPECT_NEAR(at[2], s, 1e-9);
        }
        // A ray from the light at the half angle asin(r / dist) off the axis, turned about an
        // axis at right angles to it, leaves the map at its edge: |x| or |y| is 1, whichever
        // way the view's up lies, when the turn is about the view's own side or up.
        const double half = std::asin(r / dist);
        double side[3] = {d[2], 0.0, -d[0]};
        const double sl = std::hypot(side[0], side[2]);
        if (sl < 1e-12)
        {
            side[0] = 1.0;
            side[2] = 0.0;
        }
        else
        {
            side[0] /= sl;
            side[2] /= sl;
        }
        const double t = dist * std::cos(half);
        const double q[3] = {
            light.x + (d[0] / dist * std::cos(half) + side[0] * std::sin(half)) * t,
            light.y + (d[1] / dist * std::cos(half)) * t,
            light.z + (d[2] / dist * std::cos(half) + side[2] * std::sin(half)) * t};
        ndc(q[0], q[1], q[2], at);
        EXPECT_NEAR(std::max(std::fabs(at[0]), std::fabs(at[1])), 1.0, 1e-9);
    }
}
