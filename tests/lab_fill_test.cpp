// The fill view: its colours and lines, and on real Mesa (EGL, no X server) each pixel's count
// of volume fragments against the volume's triangles projected here, and against the passes'
// occlusion queries.
#include "lab/core/fill_view.h"
#include "lab/gl/headless.h"
#include "lab/gl/render.h"
#include "lab/gl/snapshot.h"
#include "shadow/polygon_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int size = 200;

// The lines name the light and the kind, then each pass and all of them summed.
TEST(FillView, LinesTotalEachPassAndAll)
{
    const std::vector<FillPass> passes = {{"back faces, depth-fail, count up", 120, 30},
                                          {"front faces, depth-fail, count down", 100, 45}};
    EXPECT_EQ(fillLines(1, true, passes),
              (std::vector<std::string>{
                  "fill, light 1 (rasterised per pixel)",
                  "back faces, depth-fail, count up: 120 rasterised, 30 pass depth",
                  "front faces, depth-fail, count down: 100 rasterised, 45 pass depth",
                  "all: 220 rasterised, 75 pass depth"}));
    EXPECT_EQ(fillLines(0, false, {}),
              (std::vector<std::string>{"fill, light 0 (passing the depth test per pixel)",
                                        "all: 0 rasterised, 0 pass depth"}));
    // Each count up to 8 its own colour, 8 and more one.
    std::vector<std::array<unsigned char, 3>> seen;
    for (int count = 0; count <= 8; count++)
    {
        std::array<unsigned char, 3> rgb{};
        fillColour(static_cast<unsigned char>(count), rgb.data());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb), 0) << count;
        seen.push_back(rgb);
    }
    for (int count : {9, 255})
    {
        std::array<unsigned char, 3> rgb{};
        fillColour(static_cast<unsigned char>(count), rgb.data());
        EXPECT_EQ(rgb, seen.back()) << count;
    }
}

// A point p (x, y, z, w) through projection * view into window coordinates (x, y) and clip w.
std::array<double, 3> windowPoint(const Matrix4& projection, const Matrix4& view, const float* p,
                                  double w)
{
    double eye[4], clip[4];
    for (int r = 0; r < 4; r++)
    {
        eye[r] = view[std::size_t(r)] * p[0] + view[std::size_t(4 + r)] * p[1] +
                 view[std::size_t(8 + r)] * p[2] + view[std::size_t(12 + r)] * w;
    }
    for (int r = 0; r < 4; r++)
    {
        clip[r] = 0.0;
        for (int k = 0; k < 4; k++)
        {
            clip[r] += projection[std::size_t(k * 4 + r)] * eye[k];
        }
    }
    return {(clip[0] / clip[3] + 1.0) * 0.5 * size, (clip[1] / clip[3] + 1.0) * 0.5 * size,
            clip[3]};
}

// Per pixel, how many of triangles (3 window points each) hold its centre; -1 where a centre
// lies within margin pixels of an edge, where the GL's rule for edges decides.
void coverTriangles(const std::vector<std::array<double, 3>>& corners, std::vector<int>& covers)
{
    const double margin = 0.01;
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        const auto& a = corners[t];
        const auto& b = corners[t + 1];
        const auto& c = corners[t + 2];
        const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area == 0.0)
        {
            continue;
        }
        const double sign = area > 0.0 ? 1.0 : -1.0;
        for (int y = 0; y < size; y++)
        {
            for (int x = 0; x < size; x++)
            {
                const double px = x + 0.5, py = y + 0.5;
                bool inside = true, near = false;
                for (int e = 0; e < 3; e++)
                {
                    const auto& p = corners[t + std::size_t(e)];
                    const auto& q = corners[t + std::size_t((e + 1) % 3)];
                    const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
                    const double d =
                        sign * ((q[0] - p[0]) * (py - p[1]) - (q[1] - p[1]) * (px - p[0])) / length;
                    inside = inside && d > 0.0;
                    near = near || std::fabs(d) < margin;
                }
                int& cover = covers[std::size_t(y * size + x)];
                if (near && cover >= 0)
                {
                    cover = -1;
                }
                else if (inside && cover >= 0)
                {
                    cover++;
                }
            }
        }
    }
}

class FillFrame : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ready = openHeadlessContext(reason) && openOffscreenTarget(size, size);
        if (!ready)
        {
            std::fprintf(stderr, "no headless GL: %s\n", reason.c_str());
        }
    }
    static bool ready;
};
bool FillFrame::ready = false;

// The cube's volume from light 0, clamped under the floor so every corner is a point in front
// of the eye, counted two-sided by depth-fail with the scissor off: each pixel's rasterised
// fragments are the volume's sides and caps whose projection holds its centre, counted here
// from the volume drawn; and with the scissor on, at every method, the passes' occlusion
// queries sum to the per-pixel counts, of rasterised fragments and of those passing the depth
// test, the second never more than the first.
TEST_F(FillFrame, EachPixelCountsTheVolumeFragmentsDrawnThere)
{
    if (!ready)
    {
        GTEST_SKIP() << "no headless GL";
    }
    LabSource source;
    std::string reason;
    ASSERT_TRUE(loadLabSource(LabOptions{}, source, reason)) << reason;
    LabOptions options;
    options.width = options.height = size;
    LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
    initLabGl(scene);
    LabGl gl;
    std::vector<FillPass> passes;
    std::vector<unsigned char> counts;

    gl.scissor = false;
    scene.choice = {Method::zfail, true};
    scene.volumeReach = VolumeReach::clamped;
    renderLightFill(gl, scene, 0, true, passes, counts);
    const LightVolume& volume = scene.volumes[0];
    ASSERT_EQ(volume.reach, VolumeReach::clamped);
    const Matrix4 projection = labProjection(scene);
    const Matrix4 view = viewMatrix(scene.camera);
    std::vector<std::array<double, 3>> corners;
    const auto add = [&](const float* p, double w)
    {
        corners.push_back(windowPoint(projection, view, p, w));
        ASSERT_GT(corners.back()[2], 0.0);
    };
    for (std::size_t q = 0; q < volume.sides.size() / 16; q++)
    {
        for (const int k : {0, 1, 2, 0, 2, 3}) // a planar quad: either split covers alike
        {
            add(&volume.sides[16 * q + 4 * std::size_t(k)], volume.sides[16 * q + 4 * k + 3]);
        }
    }
    for (const unsigned c : volume.lightCap)
    {
        add(&scene.mesh->corners[3 * std::size_t(c)], 1.0);
    }
    for (const unsigned p : volume.darkCap)
    {
        add(&volume.farPositions[4 * std::size_t(p)], volume.farPositions[4 * p + 3]);
    }
    std::vector<int> covers(std::size_t(size) * size, 0);
    coverTriangles(corners, covers);
    long compared = 0, differ = 0, covered = 0;
    for (std::size_t p = 0; p < covers.size(); p++)
    {
        if (covers[p] >= 0)
        {
            compared++;
            covered += covers[p] > 0;
            differ += covers[p] != counts[p];
        }
    }
    EXPECT_EQ(differ, 0) << "of " << compared << " pixels";
    EXPECT_GT(covered, 2000);

    // The queries against the per-pixel counts.
    gl.scissor = true;
    scene.volumeReach = VolumeReach::infinite;
    for (const MethodChoice choice : {MethodChoice{Method::zpass, false},
                                      {Method::zfail, false},
                                      {Method::zfail, true},
                                      {Method::zpplus, false}})
    {
        for (const bool rasterised : {true, false})
        {
            scene.choice = choice;
            renderLightFill(gl, scene, 1, rasterised, passes, counts);
            long sum = 0, queried = 0, passing = 0;
            for (const unsigned char c : counts)
            {
                ASSERT_LT(c, 255); // none saturated
                sum += c;
            }
            for (const FillPass& pass : passes)
            {
                EXPECT_FALSE(pass.name.empty());
                EXPECT_LE(pass.passing, pass.rasterised) << pass.name;
                queried += rasterised ? pass.rasterised : pass.passing;
                passing += pass.passing;
            }
            EXPECT_EQ(sum, queried) << choiceName(choice) << (rasterised ? "" : ", passing");
            EXPECT_GT(passing, 1000) << choiceName(choice);
            // Two volume passes, one two-sided, after the near-plane start from the light.
            const std::size_t want =
                (choice.twoSided ? 1u : 2u) + (choice.method == Method::zpplus ? 1u : 0u);
            EXPECT_EQ(passes.size(), want) << choiceName(choice);
        }
    }
}
} // namespace
