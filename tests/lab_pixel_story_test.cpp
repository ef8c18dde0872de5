// The inspector on real Mesa (EGL, no X server): each pixel's crossings, worked out on the CPU
// from the volume the frame drew, sum to the stencil count the GPU left, and give the mask's
// verdict and, off truth's boundaries where the method is right, truth's.
#include "lab/core/input.h"
#include "lab/core/source.h"
#include "lab/gl/headless.h"
#include "lab/gl/pixel_stories.h"
#include "lab/gl/snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr int size = 200;

std::string meshDir()
{
    const char* dir = std::getenv("LAB_MESHES");
    return dir ? dir : "";
}

struct Scene
{
    const char* file; // "" the cube
    Camera camera;
    bool eyeInside; // inside a light's volume: depth-pass is wrong there
    FarPlane far = FarPlane::infinite;
    VolumeSource from = VolumeSource::silhouette;
};

const Camera outside = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
const Camera underneath = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
// The README's worked example: under the bunny, inside light 0's shadow.
const Camera underBunny = {{0.5f, 0.4f, -0.3f}, {3.0f, 1.0f, -3.0f}};

const Scene scenes[] = {
    {"", outside, false},
    {"", underneath, true},
    {"bunny00.off", outside, false},
    {"bunny00.off", underBunny, true},
    {"bunny00.off", underBunny, true, FarPlane::clamp},
    {"open_cube.off", outside, false},
    {"open_cube.off", underneath, true},
    {"", underneath, true, FarPlane::infinite, VolumeSource::polygons},
    {"open_cube.off", outside, false, FarPlane::clamp, VolumeSource::polygons},
};

const MethodChoice methods[] = {{Method::zpass, false},      {Method::zpass, true},
                                {Method::zfail, false},      {Method::zfail, true},
                                {Method::autoSelect, false}, {Method::autoSelect, true},
                                {Method::zpplus, false},     {Method::zpplus, true}};

// Pixels from truth for light: a few shadowed and a few lit off its boundaries, and a few on
// them, spread over the window in the order of a fixed stride.
std::vector<PixelPos> pixelsOf(const TruthImage& truth)
{
    const std::vector<unsigned char> boundary = boundaryPixels(truth);
    std::vector<PixelPos> out;
    int shadow = 0, lit = 0, edge = 0;
    const std::size_t n = truth.lit.size();
    for (std::size_t k = 0, p = 0; k < n; k++, p = (p + 7919) % n)
    {
        const PixelPos at = {int(p % size), int(p / size)};
        if (boundary[p] != 0 && truth.lit[p] != maskUnseen && edge < 2)
        {
            edge++;
            out.push_back(at);
        }
        else if (boundary[p] == 0 && truth.lit[p] == maskShadow && shadow < 5)
        {
            shadow++;
            out.push_back(at);
        }
        else if (boundary[p] == 0 && truth.lit[p] == maskLit && lit < 3)
        {
            lit++;
            out.push_back(at);
        }
    }
    return out;
}

class Inspector : public testing::Test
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
bool Inspector::ready = false;

// Over closed and open meshes, from outside and inside volumes, every method one-sided and
// two-sided, clamped and infinite, volumes from the silhouette and per polygon: at every pixel the
// counted crossings sum, pass by pass with the passes' saturation or wrapping, to the stencil read
// back; with the surface's facing they give the mask's verdict; off truth's boundaries, truth's,
// but for depth-pass from inside a volume, where the story shows the volumes the eye is in.
TEST_F(Inspector, CrossingsSumToTheStencilAndGiveTheMasksVerdict)
{
    ASSERT_TRUE(ready);
    if (meshDir().empty())
    {
        GTEST_SKIP() << "no fetched meshes (LAB_MESHES)";
    }
    int stories = 0, ties = 0, lessons = 0, named = 0, wrongInside = 0;
    for (const Scene& sc : scenes)
    {
        LabOptions options;
        if (*sc.file)
        {
            options.meshFile = meshDir() + "/" + sc.file;
        }
        LabSource source;
        std::string reason;
        ASSERT_TRUE(loadLabSource(options, source, reason)) << reason;
        const TruthScenePtr rays = makeTruthScene(source.mesh, source.report.orientation);
        ASSERT_TRUE(rays);
        options.camera = sc.camera;
        options.width = options.height = size;
        options.far = sc.far;
        options.volumesFrom = sc.from;
        LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
        initLabGl(scene);
        LabGl gl;

        // Pixels in view of both lights' shadows.
        std::vector<PixelPos> pixels;
        for (int light = 0; light < 2; light++)
        {
            const std::vector<PixelPos> more =
                pixelsOf(castTruth(*rays, sc.camera, size, size, scene.lights[std::size_t(light)]));
            pixels.insert(pixels.end(), more.begin(), more.end());
        }
        for (const VolumeReach reach : {VolumeReach::clamped, VolumeReach::infinite})
        {
            for (const MethodChoice& choice : methods)
            {
                scene.choice = choice;
                scene.volumeReach = reach;
                for (const PixelStory& s : inspectPixels(gl, scene, rays.get(), pixels))
                {
                    SCOPED_TRACE(
                        std::string(*sc.file ? sc.file : "cube") + (sc.eyeInside ? " inside" : "") +
                        (sc.far == FarPlane::clamp ? " far clamp" : "") +
                        (sc.from == VolumeSource::polygons ? " per polygon" : "") + ", " +
                        choiceName(choice) + ", " + reachName(reach) + ": " + storyJson(s));
                    stories++;
                    bool tied = false;
                    for (const Crossing& x : s.crossings)
                    {
                        tied = tied || (x.tie && x.pass > 0);
                    }
                    ties += tied;
                    if (!tied)
                    {
                        EXPECT_TRUE(s.agrees);
                    }
                    const bool seen = s.truth.surface != surfaceNone;
                    const bool shadowed = s.sum != 0 || s.truth.facesAway;
                    if (s.truth.boundary || !seen)
                    {
                        continue;
                    }
                    if (!tied)
                    {
                        EXPECT_EQ(s.shadowed, shadowed);
                    }
                    const bool truthShadow = s.truth.lit == maskShadow;
                    if (s.counting.depth != Depth::pass || !sc.eyeInside)
                    {
                        EXPECT_EQ(shadowed, truthShadow);
                    }
                    else if (shadowed != truthShadow)
                    {
                        // The lesson: depth-pass started from 0 inside a volume.
                        wrongInside++;
                        const Crossing* entered =
                            s.enteredBy >= 0 ? &s.crossings[std::size_t(s.enteredBy)] : nullptr;
                        lessons += s.eyeInside > 0;
                        named += entered && !entered->counted && entered->along < 1.0;
                    }
                }
            }
        }
    }
    // Rasterisation's ties are rare; depth-pass from inside a volume was wrong somewhere, and
    // each such pixel's story has the eye inside; most name the face it went in by, behind the
    // near plane and not counted (the others' lines stay inside the volume behind the eye, with
    // no face to name: 24 of 290 when measured).
    EXPECT_LT(ties * 20, stories) << ties << " of " << stories;
    EXPECT_GT(wrongInside, 0);
    EXPECT_EQ(lessons, wrongInside);
    EXPECT_GT(named * 2, wrongInside) << named << " of " << wrongInside;
}
} // namespace
