// The light's projection for depth-pass's near-plane start, held against the camera's own.
#include "shadow/near_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// m times (x, y, z, 1), column-major.
void apply(const Matrix4& m, const double p[3], double out[4])
{
    for (int r = 0; r < 4; r++)
    {
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
}

Matrix4 cameraClip(const Camera& camera, double aspect)
{
    const Matrix4 p = infiniteProjection(aspect);
    const Matrix4 v = viewMatrix(camera);
    Matrix4 m{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            for (int k = 0; k < 4; k++)
            {
                m[c * 4 + r] += p[k * 4 + r] * v[c * 4 + k];
            }
        }
    }
    return m;
}

double planeAt(const double plane[4], const double p[3])
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

const Camera standing = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
const Camera under = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};

// A point of the near plane in double, exactly as the camera's matrices place it: the eye,
// nearPlane along the view, sx and sy (-1 to 1) of its half-width and half-height across it.
void onNearPlane(const Camera& camera, double aspect, double sx, double sy, double p[3])
{
    const Matrix4 v = viewMatrix(camera);
    const double h = std::tan(fieldOfViewY * 3.14159265358979323846 / 360.0) * nearPlane;
    const double e[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    for (int k = 0; k < 3; k++)
    {
        // The view's rows: side, up, then -forward.
        p[k] = e[k] - v[k * 4 + 2] * nearPlane + v[k * 4] * sx * h * aspect + v[k * 4 + 1] * sy * h;
    }
}
} // namespace

// Every point X = L + t (Y - L) between the light and a near-plane point Y lands where the
// camera puts Y, in front of the light (w > 0) and on the kept side of the clip plane; past Y
// it is clipped by the plane, behind the light by w. Bound: 1e-9 of the window's half-width in
// NDC, where double arithmetic leaves about 1e-15.
TEST(NearStart, EveryPointBetweenTheLightAndANearPlanePointLandsOnItsPixel)
{
    struct Case
    {
        const char* what;
        Camera camera;
        double aspect;
        Vec3 light;
        bool lightAhead; // past the near plane, on the side the camera looks into
    };
    const Case cases[] = {
        {"the default light 0, ahead", standing, 1.0, {-3.0f, 6.0f, 2.0f}, true},
        {"the default light 1, a wide window", standing, 16.0 / 9.0, {3.0f, 5.0f, -2.0f}, true},
        {"behind the eye", standing, 1.0, {0.0f, 6.0f, 14.0f}, false},
        {"behind the eye, looking along the floor", under, 1.0, {-3.0f, 6.0f, 2.0f}, false},
        {"ahead, looking along the floor", under, 4.0 / 3.0, {3.0f, 5.0f, -2.0f}, true},
        // The eye at (0, 4, 8) looks along (0, -2.5, -8) / 8.38: a light 0.05 along it lies
        // between the eye and the near plane.
        {"between the eye and the near plane", standing, 1.0, {0.0f, 3.985f, 7.952f}, false},
    };
    const double ys[][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0},
                            {0.0, 0.0},   {0.3, -0.7}, {-0.9, 0.2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NearStart start;
        ASSERT_TRUE(nearStartFrom(c.camera, c.aspect, c.light, start));
        double row[4];
        nearPlaneRow(c.camera, row);
        const double l[3] = {c.light.x, c.light.y, c.light.z};
        EXPECT_EQ(planeAt(row, l) > 0.0, c.lightAhead);
        const Matrix4 camera = cameraClip(c.camera, c.aspect);
        for (const auto& s : ys)
        {
            double yd[3];
            onNearPlane(c.camera, c.aspect, s[0], s[1], yd);
            double want[4];
            apply(camera, yd, want);
            for (double t : {0.01, 0.25, 0.5, 0.999, 1.0, 1.5, -0.5})
            {
                SCOPED_TRACE("t " + std::to_string(t) + " at " + std::to_string(s[0]) + ", " +
                             std::to_string(s[1]));
                double x[3];
                for (int k = 0; k < 3; k++)
                {
                    x[k] = l[k] + t * (yd[k] - l[k]);
                }
                double got[4];
                apply(start.projection, x, got);
                EXPECT_EQ(got[2], 0.0);
                if (t <= 0.0)
                {
                    EXPECT_LT(got[3], 0.0); // behind the light: clipped by w
                    continue;
                }
                EXPECT_GT(got[3], 0.0);
                EXPECT_NEAR(got[0] / got[3], want[0] / want[3], 1e-9);
                EXPECT_NEAR(got[1] / got[3], want[1] / want[3], 1e-9);
                const double kept = planeAt(start.clipPlane, x);
                if (t < 0.999)
                {
                    EXPECT_GT(kept, 0.0);
                }
                else if (t > 1.0)
                {
                    EXPECT_LT(kept, 0.0); // past the near plane: cut off
                }
            }
        }
        // The near plane's corners on the window's corners.
        double cd[3];
        onNearPlane(c.camera, c.aspect, 1.0, -1.0, cd);
        double got[4];
        apply(start.projection, cd, got);
        EXPECT_NEAR(got[0] / got[3], 1.0, 1e-9);
        EXPECT_NEAR(got[1] / got[3], -1.0, 1e-9);
    }
}

// In the near plane's plane the projection collapses to the light's own image: refused, and a
// hair off the margin it is made again.
TEST(NearStart, ALightInTheNearPlanesPlaneIsRefused)
{
    double row[4];
    nearPlaneRow(standing, row);
    // The near plane's centre, moved across it along the screen's x axis (side = (1, 0, 0)).
    double centre[3];
    onNearPlane(standing, 1.0, 0.0, 0.0, centre);
    struct Case
    {
        double along; // how far off the plane, along the view direction
        bool made;
    };
    // The margin: 1e-6 (1 + |eye| + |L - eye|), about 1.9e-5 here.
    const Case cases[] = {{0.0, false}, {1e-6, false}, {-1e-6, false}, {1e-3, true}, {-1e-3, true}};
    for (const Case& c : cases)
    {
        const Vec3 light = {float(centre[0] + 2.0 + row[0] * c.along),
                            float(centre[1] + row[1] * c.along),
                            float(centre[2] + row[2] * c.along)};
        NearStart start;
        start.clipPlane[0] = 7.0;
        EXPECT_EQ(nearStartFrom(standing, 1.0, light, start), c.made) << c.along;
        if (!c.made)
        {
            EXPECT_EQ(start.clipPlane[0], 7.0) << "left untouched";
        }
    }
}

// The plane x = 0, kept where x >= 0, cutting two triangles that share the edge (0, -1, 0) -
// (0, 1, 0) and one that crosses it:
//   corners 0-2: (1, 0, 0), (2, 0, 0), (1, 1, 0)    wholly kept
//   corners 3-5: (-1, 0, 0), (-2, 0, 0), (-1, 1, 0) wholly past the plane
//   corners 6-8: (-1, 0, 0), (1, 0, 0), (1, 2, 0)   cut: one corner past the plane, two kept
//   corners 9-11: (1, 2, 0), (-1, 2, 0), (-1, 0, 0) cut: one corner kept, along 6-8's edge
//   corners 12-14: (0, 0, 0), (-1, 0, 0), (0, 1, 0) two corners on the plane: a sliver kept
TEST(NearStart, CutAtTheNearPlaneKeepsTheLightsSideAndAgreesAlongACutEdge)
{
    const double plane[4] = {1.0, 0.0, 0.0, 0.0};
    const std::vector<float> corners = {1,  0, 0, 2,  0, 0, 1, 1, 0, -1, 0, 0, -2, 0, 0,
                                        -1, 1, 0, -1, 0, 0, 1, 0, 0, 1,  2, 0, 1,  2, 0,
                                        -1, 2, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0,  1, 0};
    const unsigned triangles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    std::vector<unsigned> whole;
    std::vector<float> pieces;
    cutAtNearPlane(plane, corners, triangles, 15, whole, pieces);
    EXPECT_EQ(whole, (std::vector<unsigned>{0, 1, 2}));
    // 6-8: the edge 6-7 cut at (0, 0, 0), the edge 8-6 at (0, 1, 0); kept (0,0,0), 7, 8, (0,1,0)
    // in turn, fanned. 9-11: 9 kept, the edge 9-10 cut at (0, 2, 0), 11-9 at (0, 1, 0), the
    // same point as 6-8's. 12-14: 12 and 14 on the plane kept, 13 dropped, both its edges cut
    // at their kept ends: two triangles of no area, which cover no pixel centre.
    const std::vector<float> want = {0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 1, 2, 0,
                                     0, 1, 0, 1, 2, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0,
                                     0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(pieces, want);
}
