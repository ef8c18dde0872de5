// The triangles a sheet's lit pass keeps, and the window rectangle a light's shadow can reach,
// worked out by hand.
#include "lab/core/camera_control.h"
#include "lab/core/cuts.h"
#include "scene/generated.h"
#include "shadow/mesh_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace
{
// A box of side 1 on the floor at the origin, seen from 10 straight above in a 600 x 600
// window: the light 2 above the floor throws the box's top (1 up) out to x, z = +-1 on the
// floor, 10 below the eye: 1 / (10 tan 30) = 0.17320 of the half window, pixels 248.04 to
// 351.96, then a pixel more on each side.
const Bounds unitBox = {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}};
const Camera above = {{0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
} // namespace

TEST(ShadowScissor, BoundsTheBoxAndItsShadowOnTheFloor)
{
    struct Case
    {
        Camera camera;
        Vec3 light;
        PixelRect want;
    };
    const Case cases[] = {
        {above, {0.0f, 2.0f, 0.0f}, {247, 247, 106, 106}},
        // 1.05 up, the top's shadow reaches x, z = +-10.5: past the window, which holds it.
        {above, {0.0f, 1.05f, 0.0f}, {0, 0, 600, 600}},
    };
    for (const Case& c : cases)
    {
        PixelRect got;
        ASSERT_TRUE(shadowScissor(c.camera, 600, 600, unitBox, c.light, got)) << c.light.y;
        EXPECT_EQ(got.x, c.want.x) << c.light.y;
        EXPECT_EQ(got.y, c.want.y) << c.light.y;
        EXPECT_EQ(got.width, c.want.width) << c.light.y;
        EXPECT_EQ(got.height, c.want.height) << c.light.y;
    }
}

TEST(ShadowScissor, NoBoundWhereTheShadowIsUnboundedOrBehindTheEye)
{
    struct Case
    {
        const char* what;
        Camera camera;
        Vec3 light;
    };
    const Case cases[] = {
        {"light level with the box's top", above, {3.0f, 1.0f, 0.0f}},
        {"light below the floor", above, {0.0f, -1.0f, 0.0f}},
        {"eye inside the box", {{0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}}, {0.0f, 2.0f, 0.0f}},
        {"box behind the eye", {{0.0f, 5.0f, 5.0f}, {0.0f, 10.0f, 10.0f}}, {0.0f, 2.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        PixelRect got = {1, 2, 3, 4};
        EXPECT_FALSE(shadowScissor(c.camera, 600, 600, unitBox, c.light, got)) << c.what;
        EXPECT_EQ(got.x, 1) << c.what << ": left as it was";
    }
}

namespace
{
// One sheet: the triangle (0, 1, 0), (1, 1, 0), (0, 1, -1), counter-clockwise seen from above,
// its normal +y at every corner.
LabMesh oneSheet()
{
    LabMesh mesh;
    mesh.corners = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f};
    mesh.normals = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    return mesh;
}
} // namespace

TEST(SheetCut, KeepsATriangleWhereItsSideInViewMayBeLit)
{
    struct Case
    {
        const char* what;
        Vec3 eye;
        Vec3 light;
        bool kept;
    };
    const Case cases[] = {
        {"seen from above, lit from above", {0.2f, 5.0f, 0.0f}, {3.0f, 4.0f, 1.0f}, true},
        {"seen from below, lit from below", {0.2f, -5.0f, 0.0f}, {3.0f, -4.0f, 1.0f}, true},
        {"seen from above, lit from below", {0.2f, 5.0f, 0.0f}, {3.0f, -4.0f, 1.0f}, false},
        {"seen from below, lit from above", {0.2f, -5.0f, 0.0f}, {3.0f, 4.0f, 1.0f}, false},
        // Light grazing the top side (a corner's normal a hair from perpendicular): the GL may
        // still light it.
        {"light in the plane", {0.2f, 5.0f, 0.0f}, {5.0f, 1.0f, 0.0f}, true},
        // Nearly edge-on, the GL may draw either side: one of them faces the light.
        {"eye in the plane, lit from below", {5.0f, 1.01f, 0.0f}, {3.0f, -4.0f, 1.0f}, true},
        {"eye in the plane, lit from above", {5.0f, 0.99f, 0.0f}, {3.0f, 4.0f, 1.0f}, true},
    };
    const LabMesh mesh = oneSheet();
    for (const Case& c : cases)
    {
        std::vector<unsigned> got = {7};
        sheetTrianglesLitFrom(mesh, c.eye, c.light, got);
        const std::vector<unsigned> want =
            c.kept ? std::vector<unsigned>{0, 1, 2} : std::vector<unsigned>{};
        EXPECT_EQ(got, want) << c.what;
    }
}

// Four triangles in file order near, far, near, far corner of their box: grouped by place,
// the two near ones come first, each pair in file order.
TEST(SeenTriangles, GroupedByPlaceThenKeptWhereSeen)
{
    LabMesh mesh;
    const float near[9] = {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f};
    for (int t = 0; t < 4; t++)
    {
        for (int k = 0; k < 9; k++)
        {
            mesh.corners.push_back(near[k] + (t % 2 == 1 ? 1.9f : 0.0f));
        }
    }
    mesh.box = {{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}};
    std::vector<unsigned> grouped;
    groupTrianglesByPlace(mesh, grouped);
    EXPECT_EQ(grouped, (std::vector<unsigned>{0, 2, 1, 3}));

    const std::vector<unsigned char> seen = {1, 0, 0, 1};
    std::vector<unsigned> corners = {0, 1, 2, 6, 7, 8, 9, 10, 11};
    keepSeenTriangles(seen, corners);
    EXPECT_EQ(corners, (std::vector<unsigned>{0, 1, 2, 9, 10, 11}));
    std::vector<unsigned> all = {7};
    seenCorners(seen, all);
    EXPECT_EQ(all, (std::vector<unsigned>{0, 1, 2, 9, 10, 11}));
}

namespace
{
// A 10 x 10 window looking down -z at the plane z = 0 from 5 away: window point (x, y) is
// world point ((x / 5 - 1) 5 tan 30, (y / 5 - 1) 5 tan 30, 0).
const Camera facingPlane = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}};

Vec3 onPlane(double x, double y, double z = 0.0)
{
    const double half = 5.0 * std::tan(30.0 * 3.14159265358979323846 / 180.0);
    return {float((x / 5.0 - 1.0) * half), float((y / 5.0 - 1.0) * half), float(z)};
}
} // namespace

// Triangles placed by their window corners: kept exactly when some pixel centre (i + 0.5,
// j + 0.5) lies inside, or within a 16th of a pixel of it, whatever their winding; and kept
// whenever the GL's own float arithmetic may put them elsewhere.
TEST(PixelCentreCut, KeepsTrianglesThatMayHoldAPixelCentre)
{
    struct Case
    {
        const char* what;
        Vec3 a, b, c;
        Camera camera;
        bool kept;
    };
    const Case cases[] = {
        {"inside one pixel, clear of its centre", onPlane(3.1, 3.1), onPlane(3.3, 3.1),
         onPlane(3.1, 3.3), facingPlane, false},
        {"around a centre", onPlane(3.4, 3.4), onPlane(3.6, 3.4), onPlane(3.5, 3.6), facingPlane,
         true},
        {"a 32nd of a pixel from a centre", onPlane(3.53, 3.3), onPlane(3.7, 3.3),
         onPlane(3.53, 3.7), facingPlane, true},
        {"a fifth of a pixel from a centre", onPlane(3.7, 3.3), onPlane(3.9, 3.3),
         onPlane(3.7, 3.7), facingPlane, false},
        // Its bounds hold the centre (3.5, 3.5); its long edge passes 0.14 pixel short of it.
        {"bounds over a centre, edge short of it", onPlane(3.0, 3.0), onPlane(3.8, 3.0),
         onPlane(3.0, 3.8), facingPlane, false},
        {"the same wound the other way", onPlane(3.0, 3.0), onPlane(3.0, 3.8), onPlane(3.8, 3.0),
         facingPlane, false},
        {"the edge a 50th of a pixel past the centre", onPlane(3.0, 3.0), onPlane(4.02, 3.0),
         onPlane(3.0, 4.02), facingPlane, true},
        {"around a centre left of the window", onPlane(-0.7, 3.4), onPlane(-0.3, 3.4),
         onPlane(-0.5, 3.7), facingPlane, false},
        {"around a centre of the window's last column", onPlane(9.3, 3.4), onPlane(9.7, 3.4),
         onPlane(9.5, 3.7), facingPlane, true},
        {"no area", onPlane(3.4, 3.5), onPlane(3.6, 3.5), onPlane(3.5, 3.5), facingPlane, true},
        {"a corner behind the eye", onPlane(3.1, 3.1), onPlane(3.3, 3.1), onPlane(3.1, 3.3, 6.0),
         facingPlane, true},
        // A million away from the origin, the GL's float transform may stray by whole pixels.
        {"far from the origin",
         {1.0e6f, 0.0f, 0.0f},
         {1.0e6f, 0.001f, 0.0f},
         {1.0e6f, 0.0f, 0.001f},
         {{1.0e6f, 0.0f, 5.0f}, {1.0e6f, 0.0f, 0.0f}},
         true},
    };
    for (const Case& c : cases)
    {
        LabMesh mesh;
        for (const Vec3& p : {c.a, c.b, c.c})
        {
            mesh.corners.insert(mesh.corners.end(), {p.x, p.y, p.z});
        }
        std::vector<unsigned> corners = {0, 1, 2};
        keepTrianglesOnPixelCentres(mesh, c.camera, 10, 10, corners);
        EXPECT_EQ(corners.size(), c.kept ? 3u : 0u) << c.what;

        // The same triangle as homogeneous points, scaled by w = 2, and as points at infinity
        // in their direction from the eye (which the window sees where the points are).
        std::vector<float> points;
        std::vector<float> directions;
        for (const Vec3& p : {c.a, c.b, c.c})
        {
            points.insert(points.end(), {2 * p.x, 2 * p.y, 2 * p.z, 2.0f});
            const Vec3& e = c.camera.eye;
            directions.insert(directions.end(), {p.x - e.x, p.y - e.y, p.z - e.z, 0.0f});
        }
        corners = {0, 1, 2};
        keepHomogeneousTrianglesOnPixelCentres(points, c.camera, 10, 10, corners);
        EXPECT_EQ(corners.size(), c.kept ? 3u : 0u) << c.what << ", w = 2";
        if (c.a.z == 0.0f && c.camera.eye.x == 0.0f)
        {
            corners = {0, 1, 2};
            keepHomogeneousTrianglesOnPixelCentres(directions, c.camera, 10, 10, corners);
            EXPECT_EQ(corners.size(), c.kept ? 3u : 0u) << c.what << ", at infinity";
        }
    }
}

namespace
{
// A cube sphere of 43,200 triangles on the floor, and the same mesh with its corners alone, as
// a mesh made by hand is: no positions to place once, each corner placed by itself.
struct DenseSphere
{
    LabScene scene;
    LabMesh cornersAlone;
};

DenseSphere denseSphere()
{
    Mesh sphere = cubeSphere(60, true);
    for (Vec3& p : sphere.positions)
    {
        p.y += 1.0f;
    }
    DenseSphere d{makeLabScene(sphere, orientationOf(sphere, true), LabOptions{}), {}};
    d.cornersAlone.corners = d.scene.mesh->corners;
    d.cornersAlone.normals = d.scene.mesh->normals;
    return d;
}

// Each triangle's answer on its own, one call each: what the lists over the cores must join.
std::vector<unsigned> oneByOne(std::size_t triangles,
                               const std::function<bool(unsigned first)>& keeps)
{
    std::vector<unsigned> corners;
    for (unsigned t = 0; t < triangles; t++)
    {
        if (keeps(3 * t))
        {
            corners.insert(corners.end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
    }
    return corners;
}
} // namespace

// Along a turntable's views, near and far, at two window sizes: the pixel-centre cut with the
// sphere's positions placed once equals the cut placing every corner by itself, and the lists
// made over the cores (facing the eye, lit from a light, a sheet's side lit) equal each
// triangle's own answer in order, and the lit ones equal those made from the sides the light
// may light, found once for every view.
TEST(PixelCentreCut, TheSameAlongMovingViewsWhateverWayItIsMade)
{
    const DenseSphere d = denseSphere();
    const LabMesh& mesh = *d.scene.mesh;
    const std::size_t triangles = mesh.corners.size() / 9;
    const Vec3 light = {-3.0f, 6.0f, 2.0f};
    Camera camera = {{0.0f, 2.5f, 4.0f}, {0.0f, 1.0f, 0.0f}};
    std::vector<unsigned char> sides;
    trianglesMayBeLit(mesh, light, sides);
    long cut = 0;
    for (int view = 0; view < 6; view++)
    {
        SCOPED_TRACE(view);
        std::vector<unsigned> facing;
        trianglesFacingEye(mesh, camera.eye, facing);
        const auto single = [&](unsigned first) -> std::vector<unsigned> {
            return {first, first + 1, first + 2};
        };
        EXPECT_EQ(facing, oneByOne(triangles,
                                   [&](unsigned first)
                                   {
                                       LabMesh one;
                                       one.corners.assign(&mesh.corners[3 * first],
                                                          &mesh.corners[3 * first + 9]);
                                       std::vector<unsigned> kept;
                                       trianglesFacingEye(one, camera.eye, kept);
                                       return !kept.empty();
                                   }));
        std::vector<unsigned> lit;
        trianglesLitFrom(mesh, facing, light, lit);
        std::vector<unsigned> litAlone;
        for (std::size_t k = 0; k < facing.size(); k += 3)
        {
            std::vector<unsigned> kept;
            trianglesLitFrom(mesh, single(facing[k]), light, kept);
            litAlone.insert(litAlone.end(), kept.begin(), kept.end());
        }
        EXPECT_EQ(lit, litAlone);
        std::vector<unsigned> litFromSides;
        trianglesLitFrom(sides, facing, litFromSides);
        EXPECT_EQ(litFromSides, lit);
        EXPECT_LT(lit.size(), facing.size()); // the light leaves some of them dark
        std::vector<unsigned> sheet, sheetFromSides;
        sheetTrianglesLitFrom(mesh, camera.eye, light, sheet);
        sheetTrianglesLitFrom(mesh, sides, camera.eye, sheetFromSides);
        EXPECT_EQ(sheetFromSides, sheet);
        EXPECT_EQ(sheet, oneByOne(triangles,
                                  [&](unsigned first)
                                  {
                                      LabMesh one;
                                      one.corners.assign(&mesh.corners[3 * first],
                                                         &mesh.corners[3 * first + 9]);
                                      one.normals.assign(&mesh.normals[3 * first],
                                                         &mesh.normals[3 * first + 9]);
                                      std::vector<unsigned> kept;
                                      sheetTrianglesLitFrom(one, camera.eye, light, kept);
                                      return !kept.empty();
                                  }));

        for (const auto& [width, height] : {std::pair{64, 48}, {300, 200}})
        {
            std::vector<unsigned> once = facing;
            keepTrianglesOnPixelCentres(mesh, camera, width, height, once);
            std::vector<unsigned> each = facing;
            keepTrianglesOnPixelCentres(d.cornersAlone, camera, width, height, each);
            EXPECT_EQ(once, each) << width << "x" << height;
            cut += long(facing.size() - once.size());
        }
        camera = turnCamera(camera, 13.0);
        camera = view % 2 ? zoomCamera(camera, true) : camera;
    }
    EXPECT_GT(cut, 0); // not a test of cuts that keep everything
}

// Grouped by place, the triangles facing the eye are those each triangle's own test keeps:
// eyes far off, skimming the surface, inside the sphere, straight above, along a turntable.
TEST(TrianglesFacingEye, GroupsKeepWhatEachTriangleWould)
{
    const DenseSphere d = denseSphere();
    const LabMesh& mesh = *d.scene.mesh;
    TriangleGroups groups;
    groupTriangles(mesh, groups);
    EXPECT_EQ(groups.meshSerial, mesh.serial);
    EXPECT_EQ(groups.bounds.size(), (mesh.corners.size() / 9 + 255) / 256);
    std::vector<Vec3> eyes = {{0.0f, 4.0f, 8.0f},  {0.0f, 1.0f, 40.0f}, {0.0f, 1.0f, 1.02f},
                              {0.3f, 1.2f, 0.1f},  {0.0f, 9.0f, 0.0f},  {0.0f, 2.05f, 0.0f},
                              {1.5f, -0.5f, 0.2f}, {0.7f, 1.0f, 0.72f}};
    // Skimming the surface, where groups a few of their own sizes away lie near the horizon.
    for (const float height : {1.01f, 1.03f, 1.1f})
    {
        eyes.push_back({0.0f, 1.0f, height});
        eyes.push_back({0.6f * height, 1.0f + 0.8f * height, 0.0f});
    }
    Camera camera = {{0.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}};
    for (int view = 0; view < 8; view++)
    {
        eyes.push_back(camera.eye);
        camera = turnCamera(camera, 11.0);
    }
    for (const Vec3& eye : eyes)
    {
        SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
        std::vector<unsigned> each, grouped;
        trianglesFacingEye(mesh, eye, each);
        trianglesFacingEye(mesh, groups, eye, grouped);
        EXPECT_EQ(grouped, each);
    }

    // A flat square of 80 x 80 cells facing up, the eye a little under its plane: every normal
    // is one, and only where each triangle lies decides whether it is kept.
    Mesh flat;
    for (int z = 0; z <= 80; z++)
    {
        for (int x = 0; x <= 80; x++)
        {
            flat.positions.push_back({0.05f * float(x) - 2.0f, 0.5f, 0.05f * float(z) - 2.0f});
        }
    }
    for (int z = 0; z < 80; z++)
    {
        for (int x = 0; x < 80; x++)
        {
            const int a = z * 81 + x;
            const int cell[4] = {a, a + 81, a + 82, a + 1};
            addFace(flat, cell, 4);
        }
    }
    const LabScene square = makeLabScene(flat, orientationOf(flat, false), LabOptions{});
    groupTriangles(*square.mesh, groups);
    long kept = 0;
    for (const Vec3& eye : {Vec3{0.0f, 0.45f, 3.0f}, Vec3{2.5f, 0.4f, 0.3f}})
    {
        std::vector<unsigned> each, grouped;
        trianglesFacingEye(*square.mesh, eye, each);
        trianglesFacingEye(*square.mesh, groups, eye, grouped);
        EXPECT_EQ(grouped, each);
        kept += long(each.size());
    }
    EXPECT_GT(kept, 0); // the line runs across the square
    EXPECT_LT(kept, 2 * 3 * 2 * 6400);
}
