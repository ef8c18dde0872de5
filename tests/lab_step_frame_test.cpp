// The stepper's frame on real Mesa (EGL, no X server) over fetched meshes: the delta view
// against the counts before and after its pass, the list's fragments against the counts they
// made, the ambient pass that tells mesh from floor, and the counts as they stand at any pass.
#include "lab/core/frame_passes.h"
#include "lab/core/step_delta.h"
#include "lab/gl/frame.h"
#include "lab/gl/headless.h"
#include "lab/gl/markers.h"
#include "lab/gl/snapshot.h"
#include "lab/gl/stepper.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int size = 300;

class StepFrame : public testing::Test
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

    // The fetched mesh file, fitted as the lab fits it; false when the samples are not there.
    static bool load(const char* file, LabSource& source)
    {
        const char* dir = std::getenv("LAB_MESHES");
        if (!dir)
        {
            return false;
        }
        LabOptions options;
        options.meshFile = std::string(dir) + "/" + file;
        std::string reason;
        EXPECT_TRUE(loadLabSource(options, source, reason)) << reason;
        return reason.empty();
    }

    static LabScene sceneOf(const LabSource& source, Method method, bool twoSided)
    {
        LabOptions options;
        options.width = options.height = size;
        options.choice = {method, twoSided};
        options.camera = {{3.0f, 4.0f, 6.0f}, {0.0f, 1.2f, 0.0f}};
        return makeLabScene(source.mesh, source.report.orientation, options);
    }

    static std::vector<unsigned char> colour()
    {
        std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // The stencil after the frame's first passes, and the mask of the light counted last.
    static std::vector<unsigned char> countsAfter(LabGl& gl, LabScene& scene, int passes,
                                                  std::vector<unsigned char>* mask = nullptr)
    {
        renderLabFrame(gl, scene, passes);
        std::vector<unsigned char> counts;
        readStencil(scene, counts);
        if (mask)
        {
            std::vector<unsigned char> unused;
            readLightMask(scene, *mask, unused);
        }
        return counts;
    }
};
bool StepFrame::ready = false;

bool is(const unsigned char* p, const Rgb& c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; }

// Counting passes by depth-pass and depth-fail, one-sided and two-sided, on a closed mesh and a
// set of sheets: the delta view shows each pixel's change from the counts after pass K-1 to
// those after pass K (from 0 for a light's first pass, which starts from the counting's clear),
// up and down in their colours, anywhere but under the mesh's outline.
TEST_F(StepFrame, TheDeltaIsTheChangeFromTheCountsBeforeThePassToThoseAfter)
{
    ASSERT_TRUE(ready);
    struct Case
    {
        const char* file;
        Method method;
        bool twoSided;
    };
    const Case cases[] = {{"bunny00.off", Method::zpass, false},
                          {"bunny00.off", Method::zfail, false},
                          {"bunny00.off", Method::zfail, true},
                          {"open_cube.off", Method::zpass, false},
                          {"open_cube.off", Method::zfail, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ", " + methodName(c.method) +
                     (c.twoSided ? ", two-sided" : ""));
        LabSource source;
        if (!load(c.file, source))
        {
            GTEST_SKIP() << "no fetched meshes (LAB_MESHES)";
        }
        LabScene scene = sceneOf(source, c.method, c.twoSided);
        initLabGl(scene);
        FrameViews views = makeFrameViews(source, scene, false);
        LabControl control = makeLabControl(scene, source.scale, true);
        control.hud = false;
        control.markers = false;
        control.windowViews.delta = true;

        const std::vector<FramePass> passes = framePasses(scene);
        for (int k = 1; k < int(passes.size()); k++)
        {
            const FramePass& pass = passes[std::size_t(k)];
            if (pass.kind != FramePass::counting)
            {
                continue;
            }
            const int step = k + 1;
            SCOPED_TRACE("step " + std::to_string(step));
            const bool first = passes[std::size_t(k - 1)].kind != FramePass::counting;
            std::vector<unsigned char> mask;
            const std::vector<unsigned char> after = countsAfter(views.gl, scene, step, &mask);
            const std::vector<unsigned char> before =
                first ? std::vector<unsigned char>(after.size(), 0)
                      : countsAfter(views.gl, scene, step - 1);

            control.step = step;
            drawLabFrame(views, scene, control, -1.0, nullptr);
            const std::vector<unsigned char> shown = colour();
            // The list of passes sits in the top left: only the rows below it are held.
            const int below = size - 8 * lineHeightOf(hudFontSize(size)) - 2 * stepListMargin;
            long changed = 0, outline = 0, wrong = 0;
            for (int y = 0; y < below; y++)
            {
                for (int x = 0; x < size; x++)
                {
                    const std::size_t p = std::size_t(y) * size + std::size_t(x);
                    const int change = countChange(before[p], after[p]);
                    const Rgb want = mask[p] == 128 ? Rgb{0, 0, 0}
                                     : change > 0   ? deltaUpColour
                                     : change < 0   ? deltaDownColour
                                                    : deltaSameColour;
                    changed += change != 0;
                    if (is(&shown[p * 3], meshOutlineColour))
                    {
                        outline++;
                    }
                    else
                    {
                        wrong += !is(&shown[p * 3], want);
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(changed, 300);
            EXPECT_GT(outline, 50);
            EXPECT_LT(outline, changed);
        }
    }
}

// Depth-pass counts a fragment that passes the depth test, one up or down each: so the list's
// fragments of each of its counting passes are the sum of the changes that pass made (thin
// sides, whose other face is drawn without counting, kept with the rest for this).
TEST_F(StepFrame, DepthPassFragmentsAreTheCountsTheyMade)
{
    ASSERT_TRUE(ready);
    LabSource source;
    if (!load("bunny00.off", source))
    {
        GTEST_SKIP() << "no fetched meshes (LAB_MESHES)";
    }
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    LabGl gl;
    gl.thinSidesApart = false;
    const std::vector<StepListRow> rows = measureFramePasses(gl, scene, false);
    const std::vector<FramePass> passes = framePasses(scene);
    ASSERT_EQ(rows.size(), passes.size());
    int counted = 0;
    for (std::size_t k = 0; k < passes.size(); k++)
    {
        SCOPED_TRACE(rows[k].name);
        EXPECT_EQ(rows[k].name, passName(passes[k], false));
        EXPECT_GT(rows[k].fragments, 0);
        EXPECT_LT(rows[k].gpuMs, 0.0); // not timed
        if (passes[k].kind != FramePass::counting)
        {
            continue;
        }
        const std::vector<unsigned char> after = countsAfter(gl, scene, int(k) + 1);
        const std::vector<unsigned char> before = passes[k].half == 0
                                                      ? std::vector<unsigned char>(after.size(), 0)
                                                      : countsAfter(gl, scene, int(k));
        long made = 0;
        for (std::size_t p = 0; p < after.size(); p++)
        {
            made += std::abs(countChange(before[p], after[p]));
        }
        EXPECT_EQ(rows[k].fragments, made);
        counted++;
    }
    EXPECT_EQ(counted, 4);
}

// The first step, the ambient pass alone, tells the mesh from the floor: every pixel is the sky,
// the floor's grey or the mesh's own colour, and there are many of both.
TEST_F(StepFrame, TheAmbientPassShowsTheMeshApartFromTheFloor)
{
    ASSERT_TRUE(ready);
    LabSource source;
    if (!load("bunny00.off", source))
    {
        GTEST_SKIP() << "no fetched meshes (LAB_MESHES)";
    }
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    LabGl gl;
    renderLabFrame(gl, scene, 1);
    const std::vector<unsigned char> rgb = colour();
    const auto near = [](const unsigned char* p, int r, int g, int b)
    { return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1; };
    long floor = 0, mesh = 0, sky = 0;
    for (std::size_t p = 0; p < rgb.size(); p += 3)
    {
        floor += near(&rgb[p], 64, 64, 64);
        mesh += near(&rgb[p], 92, 77, 56);
        sky += near(&rgb[p], 41, 46, 56);
    }
    EXPECT_EQ(floor + mesh + sky, long(rgb.size() / 3));
    EXPECT_GT(floor, 10000);
    EXPECT_GT(mesh, 3000);
}

// With the count view on, each step shows the stencil as that pass left it: nothing counted
// after the ambient pass, light 0's own counts through its lit pass, light 1's after its own.
TEST_F(StepFrame, WithTheCountsOnAStepShowsTheCountsAsTheyStand)
{
    ASSERT_TRUE(ready);
    LabSource source;
    if (!load("bunny00.off", source))
    {
        GTEST_SKIP() << "no fetched meshes (LAB_MESHES)";
    }
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.hud = false;
    control.windowViews.counts = true;

    std::vector<unsigned char> mask, light0, light1, unused;
    renderLightCounts(views.gl, scene, 0);
    readLightMask(scene, mask, light0);
    renderLightCounts(views.gl, scene, 1);
    readLightMask(scene, unused, light1);
    const std::vector<unsigned char> none(light0.size(), 0);

    struct Case
    {
        int step;
        const std::vector<unsigned char>& counts;
    };
    const Case cases[] = {{1, none}, {3, light0}, {4, light0}, {7, light1}};
    const int below = size - 8 * lineHeightOf(hudFontSize(size)) - 2 * stepListMargin;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("step " + std::to_string(c.step));
        control.step = c.step;
        drawLabFrame(views, scene, control, -1.0, nullptr);
        const std::vector<unsigned char> shown = colour();
        long held = 0, wrong = 0, nonZero = 0;
        for (int y = 0; y < below; y++)
        {
            for (int x = 0; x < size - legendWidth; x++)
            {
                const std::size_t p = std::size_t(y) * size + std::size_t(x);
                if (is(&shown[p * 3], meshOutlineColour))
                {
                    continue;
                }
                unsigned char want[3];
                countColour(c.counts[p], mask[p] != 128, want);
                held++;
                nonZero += c.counts[p] != 0;
                wrong += !is(&shown[p * 3], Rgb{want[0], want[1], want[2]});
            }
        }
        EXPECT_GT(held, 30000);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(nonZero > 500, c.step > 1);
    }
}
} // namespace
