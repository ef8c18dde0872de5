// The truth view kept from frame to frame on real Mesa (EGL, no X server): after each kind of
// change to what it shows, the frame, its counts and the selected light's read-back equal those
// of views made fresh for the same scene.
#include "lab/core/camera_control.h"
#include "lab/gl/frame.h"
#include "lab/gl/headless.h"
#include "lab/gl/snapshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int target = 200; // the offscreen target: every scene below fits in it

bool ready = false;

class LabTruthView : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ready = openHeadlessContext(reason) && openOffscreenTarget(target, target);
        if (!ready)
        {
            std::fprintf(stderr, "no headless GL: %s\n", reason.c_str());
        }
    }
};

struct Frame
{
    std::vector<unsigned char> rgb;
    FrameResult result;
    std::vector<unsigned char> mask, counts;
};

Frame draw(FrameViews& views, LabScene& scene, const LabControl& control)
{
    Frame f;
    f.result = drawLabFrame(views, scene, control, -1.0, nullptr);
    f.rgb.resize(std::size_t(scene.width) * std::size_t(scene.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    f.mask = views.mask;
    f.counts = views.counts;
    return f;
}

void expectSame(const Frame& got, const Frame& want, const std::string& label)
{
    EXPECT_TRUE(got.rgb == want.rgb) << label << ": frame";
    EXPECT_EQ(got.result.truthDiffer, want.result.truthDiffer) << label;
    EXPECT_EQ(got.result.truthOffBoundary, want.result.truthOffBoundary) << label;
    EXPECT_TRUE(got.mask == want.mask) << label << ": mask";
    EXPECT_TRUE(got.counts == want.counts) << label << ": counts";
}

using Change = std::function<void(LabScene&, LabControl&, FrameViews&)>;

// Each kind of change the truth view's inputs see, applied in turn to one scene; the method
// first, while the cube's eye is still inside light 0's volume.
const std::pair<const char*, Change> changes[] = {
    {"standing", [](LabScene&, LabControl&, FrameViews&) {}},
    {"method zfail",
     [](LabScene& s, LabControl&, FrameViews&) { s.choice.method = Method::zfail; }},
    {"method zpass",
     [](LabScene& s, LabControl&, FrameViews&) { s.choice.method = Method::zpass; }},
    {"eye turned",
     [](LabScene& s, LabControl&, FrameViews&) { s.camera = turnCamera(s.camera, 7.0); }},
    {"target moved",
     [](LabScene& s, LabControl&, FrameViews&) { s.camera = panCamera(s.camera, 9, -5); }},
    {"eye nearer",
     [](LabScene& s, LabControl&, FrameViews&) { s.camera = zoomCamera(s.camera, true); }},
    {"window resized",
     [](LabScene& s, LabControl&, FrameViews&)
     {
         s.width = 150;
         s.height = 110;
     }},
    {"selected light moved",
     [](LabScene& s, LabControl& c, FrameViews&) { s.lights[c.selected].x += 0.5f; }},
    {"other light moved",
     [](LabScene& s, LabControl& c, FrameViews&) { s.lights[1 - c.selected].z -= 0.5f; }},
    {"other light selected",
     [](LabScene&, LabControl& c, FrameViews&) { c.selected = 1 - c.selected; }},
    {"two-sided", [](LabScene& s, LabControl&, FrameViews&) { s.choice.twoSided = true; }},
    {"volumes infinite",
     [](LabScene& s, LabControl&, FrameViews&) { s.volumeReach = VolumeReach::infinite; }},
    {"far plane clamped",
     [](LabScene& s, LabControl&, FrameViews&) { s.farPlane = FarPlane::clamp; }},
    {"volumes per polygon",
     [](LabScene& s, LabControl&, FrameViews&) { s.volumesFrom = VolumeSource::polygons; }},
    {"selected light off",
     [](LabScene& s, LabControl& c, FrameViews&) { s.lightOn[c.selected] = false; }},
    {"counts shown too",
     [](LabScene&, LabControl& c, FrameViews&) { c.windowViews.counts = true; }},
    // As the window does it: the truth view's cast and overlay freed, the counts' read-back kept.
    {"truth off for a frame, counts kept",
     [](LabScene& s, LabControl& c, FrameViews& v)
     {
         LabControl off = c;
         off.windowViews.truth = false;
         releaseFrameViews(v, c, off);
         drawLabFrame(v, s, off, -1.0, nullptr);
         releaseFrameViews(v, off, c);
     }},
    {"stepped", [](LabScene&, LabControl& c, FrameViews&) { c.step = 2; }},
    {"live again, light on",
     [](LabScene& s, LabControl& c, FrameViews&)
     {
         c.step = 0;
         s.lightOn[c.selected] = true;
     }},
    {"method auto",
     [](LabScene& s, LabControl&, FrameViews&) { s.choice.method = Method::autoSelect; }},
};

// The cube with the eye inside light 0's volume (depth-pass is wrong there, so the method
// matters), and the bunny from outside. Each change is drawn twice with the views kept (the
// first frame after it, then one with nothing changed) and once with views made fresh.
TEST_F(LabTruthView, KeptViewsEqualFreshOnesAfterEveryKindOfChange)
{
    ASSERT_TRUE(ready);
    struct Case
    {
        const char* file;
        Camera camera;
    };
    const Case cases[] = {{"", {{0.5f, 0.4f, -0.3f}, {3.0f, 1.0f, -3.0f}}},
                          {"bunny00.off", {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}}}};
    for (const Case& c : cases)
    {
        LabOptions options;
        if (*c.file)
        {
            const char* dir = std::getenv("LAB_MESHES");
            if (!dir)
            {
                GTEST_SKIP() << "the test meshes could not be fetched";
            }
            options.meshFile = std::string(dir) + "/" + c.file;
        }
        options.camera = c.camera;
        options.width = 180;
        options.height = 140;
        options.choice.method = Method::zpass;
        LabSource source;
        std::string reason;
        ASSERT_TRUE(loadLabSource(options, source, reason)) << reason;
        LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
        initLabGl(scene);

        // As the window makes them: the ray caster made by the truth view's first frame.
        FrameViews kept = makeFrameViews(source, scene, false);
        kept.raysLater = true;
        TruthScenePtr spare = makeTruthScene(source.mesh, source.report.orientation);
        LabControl control = makeLabControl(scene, source.scale, true);
        draw(kept, scene, control);
        EXPECT_FALSE(kept.rays) << "made before the truth view was shown";
        control.windowViews.truth = true;
        draw(kept, scene, control);
        ASSERT_TRUE(kept.rays);

        bool wrongSomewhere = false;
        for (const auto& [what, change] : changes)
        {
            const std::string label = std::string(*c.file ? c.file : "cube") + ", " + what;
            change(scene, control, kept);
            const Frame first = draw(kept, scene, control);
            const Frame again = draw(kept, scene, control);

            FrameViews fresh = makeFrameViews(source, scene, false);
            fresh.rays = std::move(spare);
            LabScene copy = scene;
            const Frame want = draw(fresh, copy, control);
            spare = std::move(fresh.rays);

            ASSERT_TRUE(want.result.truthShown) << label;
            expectSame(first, want, label + ", first frame");
            expectSame(again, want, label + ", kept");
            wrongSomewhere = wrongSomewhere || want.result.truthDiffer > 0;
        }
        // Not a test of empty comparisons: some scene disagrees with truth.
        EXPECT_TRUE(wrongSomewhere) << c.file;
    }
}
} // namespace
