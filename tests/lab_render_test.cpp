// The lab's counting methods on real Mesa, each light's stencil mask held against ray-cast truth.
#include "lab/core/camera_control.h"
#include "lab/core/cuts.h"
#include "lab/core/input.h"
#include "lab/core/source.h"
#include "lab/core/truth_compare.h"
#include "lab/gl/render.h"
#include "lab/gl/snapshot.h"
#include "meshio/load.h"
#include "scene/generated.h"
#include "truth/truth.h"

#include "box_pieces.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

namespace
{
constexpr int size = 300;

// The GL objects of the test's one context, made in main.
LabGl* gl = nullptr;

// The far plane every scene here is drawn with: main's --far clamp runs every test again with
// a finite far plane and depth clamping.
FarPlane testFar = FarPlane::infinite;

// The volumes every scene here is formed from: main's --volumes-from polygons runs every test
// again with one volume per polygon.
VolumeSource testSource = VolumeSource::silhouette;

// Before the name of a file this run writes: each run its own.
std::string runPrefix()
{
    return testFar == FarPlane::clamp             ? "far_clamp_"
           : testSource == VolumeSource::polygons ? "polygons_"
                                                  : "";
}

LabOptions testOptions()
{
    LabOptions options;
    options.far = testFar;
    options.volumesFrom = testSource;
    return options;
}

// The fetched meshes' folder, or empty when they could not be fetched.
std::string meshDir()
{
    const char* dir = std::getenv("LAB_MESHES");
    return dir ? dir : "";
}

struct Loaded
{
    LabSource source;
    TruthScenePtr rays;
};

// The mesh as the lab places it (fitted); "" is the cube. Skips when a fetched mesh is missing.
bool load(const std::string& file, Loaded& out)
{
    LabOptions options;
    if (!file.empty())
    {
        if (meshDir().empty() && file[0] != '/')
        {
            return false;
        }
        // A path of the test's own is taken as it is.
        options.meshFile = file[0] == '/' ? file : meshDir() + "/" + file;
    }
    std::string reason;
    if (!loadLabSource(options, out.source, reason))
    {
        ADD_FAILURE() << reason;
        return false;
    }
    out.rays = makeTruthScene(out.source.mesh, out.source.report.orientation);
    return out.rays != nullptr;
}

// The scene of the mesh, or (reversedWinding) of the mesh with every polygon wound the other
// way, told so.
LabScene sceneOf(const Loaded& m, const Camera& camera, bool reversedWinding = false)
{
    LabOptions options = testOptions();
    options.camera = camera;
    options.width = options.height = size;
    const Orientation orientation = m.source.report.orientation;
    if (!reversedWinding)
    {
        return makeLabScene(m.source.mesh, orientation, options);
    }
    const Orientation flipped =
        orientation == Orientation::outwardCcw ? Orientation::outwardCw : Orientation::outwardCcw;
    return makeLabScene(reversed(m.source.mesh), flipped, options);
}

std::vector<unsigned char> maskOf(LabScene& scene, int light)
{
    renderLightCounts(*gl, scene, light);
    std::vector<unsigned char> mask, counts;
    readLightMask(scene, mask, counts);
    return mask;
}

// The light's counts alone as a mask: lit where the count is 0, whichever way the surface
// seen faces.
std::vector<unsigned char> countMaskOf(LabScene& scene, int light)
{
    renderLightCounts(*gl, scene, light);
    std::vector<unsigned char> mask, counts;
    readLightMask(scene, mask, counts);
    for (std::size_t p = 0; p < mask.size(); p++)
    {
        if (mask[p] != maskUnseen)
        {
            mask[p] = counts[p] == 0 ? maskLit : maskShadow;
        }
    }
    return mask;
}

long shadowPixels(const TruthImage& truth)
{
    long n = 0;
    for (unsigned char v : truth.lit)
    {
        n += v == maskShadow;
    }
    return n;
}

const MethodChoice robust[] = {{Method::zfail, false},
                               {Method::zfail, true},
                               {Method::autoSelect, false},
                               {Method::autoSelect, true}};
const MethodChoice depthPass[] = {{Method::zpass, false}, {Method::zpass, true}};

const Camera outside = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
// Under the mesh, between it and the floor, looking out along the floor: inside both default
// lights' volumes.
const Camera underneath = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
// Beside the cube's volume from light 1, outside it, looking along its side: the near plane
// cuts the volume although the eye is lit.
const Camera nearCut = {{0.8f, 0.5f, 0.0f}, {0.8f, 0.5f, 5.0f}};

// The mesh as an OFF file in the test's temporary folder, for the lab to load; its path.
std::string writeOff(const Mesh& mesh, const std::string& name)
{
    // The far-clamp and per-polygon runs may run beside this one: their own files.
    const std::string path = testing::TempDir() + "/" + runPrefix() + name;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
    {
        ADD_FAILURE() << "cannot write " << path;
        return path;
    }
    std::fprintf(file, "OFF\n%zu %d 0\n", mesh.positions.size(), mesh.faceCount());
    for (const Vec3& p : mesh.positions)
    {
        std::fprintf(file, "%.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
    }
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        std::fprintf(file, "%d", mesh.cornerCount(f));
        for (int k = 0; k < mesh.cornerCount(f); k++)
        {
            std::fprintf(file, " %d", mesh.corners(f)[k]);
        }
        std::fprintf(file, "\n");
    }
    std::fclose(file);
    return path;
}

// Off-boundary disagreements of each counting with truth, for one light.
void expectAgreement(const Loaded& m, const Camera& camera, int light, const MethodChoice* methods,
                     int count, const std::string& label)
{
    LabScene scene = sceneOf(m, camera);
    const TruthImage truth = castTruth(*m.rays, camera, size, size, scene.lights[light]);
    // Not a test of empty pictures: the light's shadow is in view.
    ASSERT_GT(shadowPixels(truth), 500) << label;
    for (int k = 0; k < count; k++)
    {
        scene.choice = methods[k];
        EXPECT_EQ(disagreements(maskOf(scene, light), truth, true), 0)
            << label << ", light " << light << ", " << choiceName(methods[k]);
    }
}
} // namespace

TEST(LabMethods, EveryMethodMatchesTruthWithTheEyeOutside)
{
    // Closed pieces wound apart, generated here; the rest fetched.
    const std::string apart = writeOff(boxPieces(woundApart(false)), "wound_apart.off");
    const std::string nested = writeOff(boxPieces(boxInBox(true, true)), "box_in_box.off");
    const std::string frame = writeOff(grate(false), "grate.off");
    for (const std::string& file : {apart, nested, frame, std::string(), std::string("star.off"),
                                    std::string("torus_quad.off"), std::string("sphere966.off")})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched; " << file << " and later";
        }
        for (int light = 0; light < 2; light++)
        {
            expectAgreement(m, outside, light, robust, 4, file);
            expectAgreement(m, outside, light, depthPass, 2, file);

            // Seen from outside every volume, auto has no reason to pay for caps.
            LabScene scene = sceneOf(m, outside);
            EXPECT_EQ(countingForLight(scene, light).depth, Depth::pass) << file;
        }
    }
}

// Closed pieces wound apart, as read and as wound right (each out of the solid): the lab's
// truth of the one is that of the other, pixel for pixel, and the masks agree with it. From
// inside boxInBox's cavity ([-0.6, 0.6] x [1.4, 2.6] x [-0.6, 0.6] fitted) every wall is in
// the shell's shadow; the eye there is inside both lights' volumes, where depth-pass breaks.
TEST(LabPieces, EachClosedPieceFacesOutOfTheSolidUnderEveryMethod)
{
    struct Row
    {
        const char* what;
        Mesh asRead, right;
        Camera camera;
        const MethodChoice* methods;
        int count;
    };
    const Camera inCavity = {{0.1f, 2.0f, 0.2f}, {0.3f, 1.8f, -0.6f}};
    const Row rows[] = {
        // Their masks from outside under every method: EveryMethodMatchesTruthWithTheEyeOutside.
        {"a small box wound the other way", boxPieces(woundApart(false)),
         boxPieces(woundApart(true)), outside, nullptr, 0},
        {"a frame wound against the boxes", grate(false), grate(true), outside, nullptr, 0},
        {"a box inside a box, both wound as solids", boxPieces(boxInBox(true, true)),
         boxPieces(boxInBox(true, false)), inCavity, robust, 4},
        {"a hollow shell clockwise as a whole", boxPieces(boxInBox(false, true)),
         boxPieces(boxInBox(true, false)), inCavity, robust, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Loaded m, want;
        ASSERT_TRUE(load(writeOff(row.asRead, "as_read.off"), m));
        ASSERT_TRUE(load(writeOff(row.right, "right.off"), want));
        for (int light = 0; light < 2; light++)
        {
            const Vec3 at = sceneOf(m, row.camera).lights[light];
            const TruthImage seen = castTruth(*m.rays, row.camera, size, size, at);
            const TruthImage truth = castTruth(*want.rays, row.camera, size, size, at);
            ASSERT_EQ(seen.lit.size(), truth.lit.size());
            long differing = 0;
            for (std::size_t i = 0; i < truth.lit.size(); i++)
            {
                differing += seen.surface[i] != truth.surface[i] || seen.lit[i] != truth.lit[i];
            }
            EXPECT_EQ(differing, 0) << "light " << light;
            if (row.count > 0)
            {
                expectAgreement(m, row.camera, light, row.methods, row.count, row.what);
            }
        }
    }
}

TEST(LabMethods, DepthFailHoldsWhereDepthPassBreaks)
{
    struct Case
    {
        const char* file;
        Camera camera;
        int light;
    };
    const Case cases[] = {
        {"", underneath, 0},
        {"", underneath, 1},
        {"", nearCut, 1},
        {"sphere966.off", underneath, 0},
        {"torus_quad.off", underneath, 0},
    };
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        const std::string label = std::string(c.file) + " light " + std::to_string(c.light);
        expectAgreement(m, c.camera, c.light, robust, 4, label);

        LabScene scene = sceneOf(m, c.camera);
        EXPECT_EQ(countingForLight(scene, c.light).depth, Depth::fail) << label;

        // The failure the robust methods exist for: depth-pass counts from the near plane,
        // which lies inside the volume here. Its counts are held, not its mask: much of what
        // it gets wrong lies on faces turned from the light, which the mask shows dark
        // whatever their count.
        const TruthImage truth = castTruth(*m.rays, c.camera, size, size, scene.lights[c.light]);
        // Witnessed only where the near plane clips the volume: with depth clamping it clips
        // nothing, and depth-pass counted some of these right (the cube from nearCut, light 1).
        for (const MethodChoice& choice : depthPass)
        {
            scene.choice = choice;
            if (testFar == FarPlane::infinite)
            {
                EXPECT_GT(disagreements(countMaskOf(scene, c.light), truth, true), 1000)
                    << label << ", " << choiceName(choice);
            }
        }
    }
}

// The pixels the g line and --view diff name, read back from the line: (x, y) from the bottom
// left.
std::vector<std::pair<int, int>> namedPixels(const std::string& line)
{
    std::vector<std::pair<int, int>> pixels;
    for (std::size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
    {
        int x = -1;
        int y = -1;
        if (std::sscanf(line.c_str() + at, "(%d, %d)", &x, &y) == 2)
        {
            pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

// True when every one of the pixel's 8 neighbours in the image shows what it does in truth.
bool offTruthsBoundary(const TruthImage& truth, int x, int y)
{
    const auto at = [&](int i, int j) { return std::size_t(j) * std::size_t(truth.width) + i; };
    for (int j = std::max(0, y - 1); j <= std::min(truth.height - 1, y + 1); j++)
    {
        for (int i = std::max(0, x - 1); i <= std::min(truth.width - 1, x + 1); i++)
        {
            if (truth.lit[at(i, j)] != truth.lit[at(x, y)] ||
                truth.surface[at(i, j)] != truth.surface[at(x, y)])
            {
                return false;
            }
        }
    }
    return true;
}

// Depth-pass from inside a volume, the fault the truth view is for: the first pixels the line
// names are the first, bottom row first, where the mask and truth differ off truth's
// boundaries, and the magnifier steps through every such pixel in that order. Depth-fail, right
// there from the silhouette, names none.
TEST(LabDiff, TheNamedPixelsAreTheFirstThatDifferOffTheBoundaries)
{
    for (const char* file : {"", "sphere966.off"})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        SCOPED_TRACE(*file ? file : "cube");
        LabScene scene = sceneOf(m, underneath);
        const TruthImage truth = castTruth(*m.rays, underneath, size, size, scene.lights[0]);

        scene.choice = {Method::zpass, false};
        const std::vector<unsigned char> mask = maskOf(scene, 0);
        const TruthComparison wrong = compareWithTruth(mask, truth);
        const std::vector<std::pair<int, int>> named =
            namedPixels(firstDifferencesLine(wrong.offBoundaryPixels, size));
        if (testFar == FarPlane::infinite)
        {
            ASSERT_EQ(named.size(), std::size_t(namedDifferences));
        }
        // Walked in the mask's order: every pixel that qualifies, the named ones first.
        std::vector<int> qualify;
        for (int y = 0; y < size; y++)
        {
            for (int x = 0; x < size; x++)
            {
                const std::size_t p = std::size_t(y) * size + std::size_t(x);
                if (mask[p] != truth.lit[p] && offTruthsBoundary(truth, x, y))
                {
                    qualify.push_back(int(p));
                }
            }
        }
        EXPECT_EQ(wrong.offBoundaryPixels, qualify);
        for (std::size_t k = 0; k < named.size() && k < qualify.size(); k++)
        {
            EXPECT_EQ(named[k], std::make_pair(qualify[k] % size, qualify[k] / size)) << k;
        }

        // Volumes per polygon leave sphere966.off one pixel from under it (LabPolygons).
        if (testSource == VolumeSource::silhouette)
        {
            scene.choice = {Method::zfail, false};
            const TruthComparison right = compareWithTruth(maskOf(scene, 0), truth);
            EXPECT_EQ(firstDifferencesLine(right.offBoundaryPixels, size), "");
        }
    }
}

const MethodChoice fromLight[] = {{Method::zpplus, false}, {Method::zpplus, true}};

// Pixels away from truth's boundaries where a and b, two masks, differ.
long differingOffBoundaries(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b, const TruthImage& truth)
{
    const std::vector<unsigned char> boundary = boundaryPixels(truth);
    long n = 0;
    for (std::size_t p = 0; p < a.size(); p++)
    {
        n += a[p] != b[p] && boundary[p] == 0;
    }
    return n;
}

// Depth-pass from the light on every scene of this file where depth-pass breaks: the eye inside
// a volume with the light ahead of the near plane and behind it, the near plane cutting a
// volume, the eye inside a closed solid and inside a hollow shell's cavity, and sheets seen
// from under them. Its masks agree with truth off the boundaries, and its counts (lit where
// 0, whichever way the surface faces) with depth-fail's, one-sided and two-sided.
TEST(LabFromLight, HoldsWhereDepthPassBreaks)
{
    const Camera low = {{0.2f, 0.3f, -0.2f}, {-2.0f, 0.0f, -2.0f}};
    const Camera lookingOut = {{0.0f, 0.8f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    // Inside the fitted cube ([-1, 1] x [1, 3] x [-1, 1]), seeing the floor through its walls.
    const Camera inSolid = {{0.2f, 2.0f, 0.3f}, {0.5f, 0.0f, 2.0f}};
    const Camera inCavity = {{0.1f, 2.0f, 0.2f}, {0.3f, 1.8f, -0.6f}};
    const std::string shell = writeOff(boxPieces(boxInBox(true, true)), "shell.off");
    struct Case
    {
        std::string file;
        Camera camera;
        int light;
        // As the sheets' table allows; and elephant-with-holes.off leaves 1 pixel whose centre
        // lies on the start's seam, the line where its projected edge meets the camera's
        // clipped side (the count after the start differs between it and its left neighbour).
        long allowance;
    };
    const Case cases[] = {
        {"", underneath, 0, 0}, // light 0 behind the eye: on the eye's side of the near plane
        {"", underneath, 1, 0}, // light 1 ahead of it
        {"", nearCut, 1, 0},    // the near plane across the volume's side
        {"", inSolid, 0, 0},    // the near plane inside the solid
        {"", inSolid, 1, 0},
        {shell, inCavity, 0, 0},
        {shell, inCavity, 1, 0},
        {"sphere966.off", underneath, 0, 0},
        {"torus_quad.off", underneath, 0, 0},
        {"quad.off", low, 0, 0},
        {"open_cube.off", underneath, 0, 0},
        {"open_cube.off", underneath, 1, 0},
        {"elephant-with-holes.off", lookingOut, 1, 1},
        {"cube-shuffled.off", underneath, 0, 0},
        {"diplodocus.off", underneath, 0, 2},
        {"diplodocus.off", lookingOut, 1, 2},
    };
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        const std::string label = c.file + " light " + std::to_string(c.light);
        SCOPED_TRACE(label);
        LabScene scene = sceneOf(m, c.camera);
        const TruthImage truth = castTruth(*m.rays, c.camera, size, size, scene.lights[c.light]);
        ASSERT_GT(shadowPixels(truth), 500);

        // A scene where depth-pass breaks.
        scene.choice = {Method::zpass, false};
        EXPECT_GT(disagreements(countMaskOf(scene, c.light), truth, true), 1000);

        scene.choice = {Method::zfail, false};
        const std::vector<unsigned char> failCounts = countMaskOf(scene, c.light);
        // A finite far plane changes the camera's projection, and with it where the seam's two
        // sides round: one pixel more was measured there (diplodocus.off, light 0).
        const long allowance = c.allowance + (testFar == FarPlane::clamp ? 1 : 0);
        for (const MethodChoice& choice : fromLight)
        {
            scene.choice = choice;
            EXPECT_EQ(countingForLight(scene, c.light).depth, Depth::passFromLight);
            EXPECT_LE(disagreements(maskOf(scene, c.light), truth, true), allowance)
                << choiceName(choice);
            EXPECT_LE(differingOffBoundaries(countMaskOf(scene, c.light), failCounts, truth),
                      allowance)
                << choiceName(choice) << ": its counts against depth-fail's";
        }
    }
}

// Where depth-pass is right (the eye outside every volume, the near plane clear of them), the
// start from the light covers no pixel: the same masks and counts as depth-pass's, bit for bit.
TEST(LabFromLight, GivesDepthPassMasksWhereDepthPassIsRight)
{
    const std::string nested = writeOff(boxPieces(boxInBox(true, true)), "box_in_box.off");
    // Behind the single quad, as the sheets' tests see it.
    const Camera fromBehind = {{0.5f, 2.0f, -6.0f}, {0.0f, 1.5f, 0.0f}};
    for (const std::string& file :
         {nested, std::string(), std::string("star.off"), std::string("torus_quad.off"),
          std::string("sphere966.off"), std::string("quad.off"), std::string("open_cube.off"),
          std::string("elephant-with-holes.off"), std::string("diplodocus.off")})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched; " << file << " and later";
        }
        for (const Camera& camera : {outside, fromBehind})
        {
            for (int light = 0; light < 2; light++)
            {
                for (bool twoSided : {false, true})
                {
                    SCOPED_TRACE(file + " light " + std::to_string(light) +
                                 (twoSided ? " two-sided" : ""));
                    LabScene scene = sceneOf(m, camera);
                    scene.choice = {Method::zpass, twoSided};
                    renderLightCounts(*gl, scene, light);
                    std::vector<unsigned char> passMask, passCounts;
                    readLightMask(scene, passMask, passCounts);

                    scene.choice = {Method::zpplus, twoSided};
                    renderLightCounts(*gl, scene, light);
                    std::vector<unsigned char> mask, counts;
                    readLightMask(scene, mask, counts);
                    EXPECT_EQ(scene.countedWith[light].depth, Depth::passFromLight);
                    EXPECT_EQ(mask, passMask);
                    EXPECT_EQ(counts, passCounts);
                }
            }
        }
    }
}

// A light in the near plane's own plane gives the start no projection: that light is counted
// by depth-fail, with depth-fail's mask, and agrees with truth.
TEST(LabFromLight, ALightInTheNearPlanesPlaneIsCountedByDepthFail)
{
    Loaded m;
    ASSERT_TRUE(load("", m));
    LabScene scene = sceneOf(m, underneath);
    // The eye at (0, 0.5, 0) looks along (5, -0.2, 0): a light 0.1 along that from the eye,
    // moved across it in z, lies in the near plane's plane, over the cube's shadow side.
    Vec3 centre[4];
    nearPlaneCorners(scene.camera, 1.0, centre);
    const Vec3 inPlane = {0.5f * (centre[0].x + centre[2].x), 0.5f * (centre[0].y + centre[2].y),
                          0.5f * (centre[0].z + centre[2].z) + 3.0f};
    scene.lights[0] = inPlane;
    scene.choice = {Method::zpplus, false};
    EXPECT_EQ(countingForLight(scene, 0).depth, Depth::fail);
    const std::vector<unsigned char> mask = maskOf(scene, 0);
    EXPECT_EQ(scene.countedWith[0].depth, Depth::fail);
    scene.choice = {Method::zfail, false};
    EXPECT_EQ(mask, maskOf(scene, 0));
    const TruthImage truth = castTruth(*m.rays, underneath, size, size, inPlane);
    EXPECT_EQ(disagreements(mask, truth, true), 0);
}

// Side quads seen almost edge-on: llvmpipe culls some in both cull modes though it draws them
// with culling off, so a two-pass count lost them and left lone shadowed pixels outside every
// shadow (600x600, the bunny from the default camera, light 0: depth-fail counted 1 at window
// pixel (448, 196), and depth-pass elsewhere). Counted apart with culling off, they are gone.
TEST(LabMethods, SidesSeenEdgeOnLeaveNoPinholes)
{
    Loaded m;
    if (!load("bunny00.off", m))
    {
        GTEST_SKIP() << "the test meshes could not be fetched";
    }
    LabOptions options = testOptions();
    LabScene scene = makeLabScene(m.source.mesh, m.source.report.orientation, options);
    ASSERT_EQ(scene.width, 600);
    // The quad that was lost is a side of the infinite volume.
    scene.volumeReach = VolumeReach::infinite;
    // The window of the lab's default size, then the tests' own again. The pixel lies off
    // light 0's scissor rectangle, which would hide the fault there.
    ASSERT_TRUE(openOffscreenTarget(600, 600));
    gl->scissor = false;
    const TruthImage truth = castTruth(*m.rays, scene.camera, 600, 600, scene.lights[0]);
    // From outside, where both are exact, the two give one mask; off truth's boundaries it
    // keeps the few pixels where the mask and truth part anyway (8 here).
    EXPECT_EQ(truth.lit[196 * 600 + 448], maskLit);
    std::vector<unsigned char> masks[2];
    for (const MethodChoice choice : {MethodChoice{Method::zpass, false}, {Method::zfail, false}})
    {
        scene.choice = choice;
        std::vector<unsigned char>& mask = masks[choice.method == Method::zfail];
        mask = maskOf(scene, 0);
        EXPECT_LE(disagreements(mask, truth, true), 8) << choiceName(choice);
        EXPECT_EQ(mask[196 * 600 + 448], maskLit) << choiceName(choice);
    }
    EXPECT_TRUE(masks[0] == masks[1]);

    // Culled with the rest, they leave the pixel in shadow.
    gl->thinSidesApart = false;
    scene.choice = {Method::zfail, false};
    EXPECT_EQ(maskOf(scene, 0)[196 * 600 + 448], maskShadow);
    gl->thinSidesApart = true;
    gl->scissor = true;
    ASSERT_TRUE(openOffscreenTarget(size, size));
}

// Dense closed meshes in a large window: next to the silhouette the volume's sides graze the
// triangles turned from the light closer than the depth buffer resolves, and fail the depth
// test there, so those triangles' counts were 0 though their own mesh shadows them. The
// 10^6-polygon sphere (bench/sphere_off 289) at 1800x1800, light 1, lost 99 pixels so off
// truth's boundaries, up to 0.027 radians past its terminator, the 10^5 one 39; at the tests'
// other sizes each such band is narrower than a pixel. Turned from the light, they are dark.
TEST(LabMethods, DenseMeshesAreDarkPastTheirTerminatorInALargeWindow)
{
    constexpr int large = 1800;
    ASSERT_TRUE(openOffscreenTarget(large, large));
    for (const int n : {91, 289})
    {
        Mesh sphere = cubeSphere(n, true);
        fitToScene(sphere);
        const Orientation orientation = orientationOf(sphere, true);
        LabOptions options = testOptions();
        options.width = options.height = large;
        LabScene scene = makeLabScene(sphere, orientation, options);
        const TruthScenePtr rays = makeTruthScene(sphere, orientation);
        ASSERT_TRUE(rays != nullptr);
        for (int light = 0; light < 2; light++)
        {
            const TruthImage truth =
                castTruth(*rays, scene.camera, large, large, scene.lights[light]);
            ASSERT_GT(shadowPixels(truth), 500);
            for (const MethodChoice choice :
                 {MethodChoice{Method::autoSelect, false}, MethodChoice{Method::zfail, false}})
            {
                scene.choice = choice;
                EXPECT_EQ(disagreements(maskOf(scene, light), truth, true), 0)
                    << 12 * n * n << " triangles, light " << light << ", " << choiceName(choice);
            }
        }
    }
    ASSERT_TRUE(openOffscreenTarget(size, size));
}

TEST(LabMethods, BothWindingsGiveTheSamePicture)
{
    for (const char* file : {"", "sphere966.off"})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scenes[2] = {sceneOf(m, LabOptions().camera),
                              sceneOf(m, LabOptions().camera, true)};
        std::vector<unsigned char> frames[2];
        for (int k = 0; k < 2; k++)
        {
            scenes[k].choice.method = Method::zfail;
            renderLabFrame(*gl, scenes[k]);
            frames[k].resize(std::size_t(size) * size * 3);
            glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, frames[k].data());
        }
        EXPECT_TRUE(frames[0] == frames[1]) << file;
        EXPECT_EQ(maskOf(scenes[0], 0), maskOf(scenes[1], 0)) << file;
    }
}

namespace
{
// The steady shaded frame of the scene counted by counting, as the window shows it.
std::vector<unsigned char> shadedFrame(LabScene& scene, const MethodChoice& counting)
{
    scene.choice = counting;
    renderLabFrame(*gl, scene);
    renderLabFrame(*gl, scene);
    std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    long n = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3)
    {
        n += a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2];
    }
    return n;
}

// The shaded frame of every method that is right for the view against the frame of the one
// that surely is: depth-pass from outside, depth-fail with the eye inside a shadow. The masks
// agreeing is not enough: the lit pass draws under whatever state counting left.
void expectSameFrames(const Loaded& m, const Camera& camera, const MethodChoice& reference,
                      const MethodChoice* methods, int count, long allowance,
                      const std::string& label)
{
    LabScene scene = sceneOf(m, camera);
    const std::vector<unsigned char> want = shadedFrame(scene, reference);
    for (int k = 0; k < count; k++)
    {
        EXPECT_LE(differingPixels(shadedFrame(scene, methods[k]), want), allowance)
            << label << ": " << choiceName(methods[k]) << " against " << choiceName(reference);
    }
}
} // namespace

TEST(LabFrames, EveryRightMethodDrawsTheSameFrame)
{
    const MethodChoice all[] = {robust[0], robust[1], robust[2], robust[3], depthPass[1]};
    for (const char* file : {"", "sphere966.off", "torus_quad.off", "knot1.off"})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        expectSameFrames(m, outside, depthPass[0], all, 5, 0, std::string(file) + " outside");
        expectSameFrames(m, underneath, robust[0], robust + 1, 3, 0,
                         std::string(file) + " underneath");
    }
}

// Meshes that are not closed: one polygon, an open box, a mesh with holes, a solid wound
// either way in its file, and one with non-manifold edges. diplodocus.off leaves an isolated
// pixel on the seams of its volume (at most 1 of 90,000 measured): its allowance.
struct Sheet
{
    const char* file;
    long allowance;
};
const Sheet sheets[] = {{"quad.off", 0},
                        {"open_cube.off", 0},
                        {"elephant-with-holes.off", 0},
                        {"cube-shuffled.off", 0},
                        {"diplodocus.off", 2}};
// Behind the single quad (which faces +z), seeing its back: light 0 lies on its front side.
const Camera behind = {{0.5f, 2.0f, -6.0f}, {0.0f, 1.5f, 0.0f}};

// Off-boundary disagreements of each counting with truth, at most allowance each.
void expectNear(const Loaded& m, const Camera& camera, int light, const MethodChoice* methods,
                int count, long allowance, const std::string& label)
{
    LabScene scene = sceneOf(m, camera);
    const TruthImage truth = castTruth(*m.rays, camera, size, size, scene.lights[light]);
    ASSERT_GT(shadowPixels(truth), 500) << label;
    for (int k = 0; k < count; k++)
    {
        scene.choice = methods[k];
        EXPECT_LE(disagreements(maskOf(scene, light), truth, true), allowance)
            << label << ", light " << light << ", " << choiceName(methods[k]);
    }
}

const MethodChoice every[] = {robust[0], robust[1],    robust[2],
                              robust[3], depthPass[0], depthPass[1]};

TEST(LabSheets, EveryMethodMatchesTruthFromOutside)
{
    for (const Sheet& sheet : sheets)
    {
        Loaded m;
        if (!load(sheet.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        // The shuffled solid is wound into a closed one; the rest are drawn as sheets.
        EXPECT_EQ(sceneOf(m, outside).mesh->shadow.closed,
                  std::string(sheet.file) == "cube-shuffled.off")
            << sheet.file;
        for (int light = 0; light < 2; light++)
        {
            expectNear(m, outside, light, every, 6, sheet.allowance, sheet.file);
        }
    }
}

// With the eye under each mesh, inside a light's shadow: depth-pass breaks, the rest hold.
TEST(LabSheets, DepthFailHoldsWithTheEyeInsideTheShadow)
{
    struct Case
    {
        Sheet sheet;
        Camera camera;
        int light;
    };
    const Camera low = {{0.2f, 0.3f, -0.2f}, {-2.0f, 0.0f, -2.0f}};
    const Camera lookingOut = {{0.0f, 0.8f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    const Case cases[] = {{sheets[0], low, 0},        {sheets[1], underneath, 0},
                          {sheets[1], underneath, 1}, {sheets[2], lookingOut, 1},
                          {sheets[3], underneath, 0}, {sheets[4], underneath, 0},
                          {sheets[4], lookingOut, 1}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.sheet.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        const std::string label = std::string(c.sheet.file) + " light " + std::to_string(c.light);
        expectNear(m, c.camera, c.light, robust, 4, c.sheet.allowance, label);

        LabScene scene = sceneOf(m, c.camera);
        EXPECT_EQ(countingForLight(scene, c.light).depth, Depth::fail) << label;
        const TruthImage truth = castTruth(*m.rays, c.camera, size, size, scene.lights[c.light]);
        // Only where the near plane clips the volume (with depth clamping, depth-pass counted
        // quad.off and diplodocus.off right from here).
        scene.choice.method = Method::zpass;
        if (testFar == FarPlane::infinite)
        {
            EXPECT_GT(disagreements(maskOf(scene, c.light), truth, true), 1000) << label;
        }
    }
}

TEST(LabSheets, OnePolygonSeenFromEitherSide)
{
    Loaded m;
    if (!load("quad.off", m))
    {
        GTEST_SKIP() << "the test meshes could not be fetched";
    }
    for (int light = 0; light < 2; light++)
    {
        for (const Camera& camera : {outside, behind})
        {
            LabScene scene = sceneOf(m, camera);
            const TruthImage truth = castTruth(*m.rays, camera, size, size, scene.lights[light]);
            // The side in view is lit by one light and faces away from the other.
            long litOnMesh = 0, darkOnMesh = 0;
            for (std::size_t p = 0; p < truth.lit.size(); p++)
            {
                litOnMesh += truth.surface[p] == surfaceMesh && truth.lit[p] == maskLit;
                darkOnMesh += truth.surface[p] == surfaceMesh && truth.lit[p] == maskShadow;
            }
            EXPECT_GT(litOnMesh + darkOnMesh, 2000) << "light " << light;
            EXPECT_TRUE(litOnMesh == 0 || darkOnMesh == 0) << "light " << light;
            for (const MethodChoice& counting : every)
            {
                scene.choice = counting;
                EXPECT_EQ(disagreements(maskOf(scene, light), truth, true), 0)
                    << "light " << light << ", " << choiceName(counting);
            }
        }
    }
}

// Where no volume says so, the side in view still faces away: the quad with a light in its
// plane (it casts nothing, and neither side is lit), and the floor with a light below it.
TEST(LabSheets, ASideFacingAwayFromTheLightIsDark)
{
    Loaded m;
    if (!load("quad.off", m))
    {
        GTEST_SKIP() << "the test meshes could not be fetched";
    }
    struct Case
    {
        Vec3 light;
        unsigned char surface;
    };
    const Case cases[] = {{{-3.0f, 6.0f, 0.0f}, surfaceMesh}, {{0.5f, -2.0f, 0.5f}, surfaceFloor}};
    for (const Case& c : cases)
    {
        LabScene scene = sceneOf(m, outside);
        scene.lights[0] = c.light;
        const TruthImage truth = castTruth(*m.rays, outside, size, size, c.light);
        long dark = 0;
        for (std::size_t p = 0; p < truth.lit.size(); p++)
        {
            dark += truth.surface[p] == c.surface && truth.lit[p] == maskShadow;
        }
        ASSERT_GT(dark, 1000) << "surface " << int(c.surface);
        for (const MethodChoice& counting : every)
        {
            scene.choice = counting;
            EXPECT_EQ(disagreements(maskOf(scene, 0), truth, true), 0)
                << "surface " << int(c.surface) << ", " << choiceName(counting);
        }
    }
}

// A washer written as one polygon of 10 corners: the outer square, a cut in to the inner one,
// round it the other way and back along the cut. Seen from above through its hole, with a
// light beside it below its plane: the floor through the hole is lit, the washer's top faces
// away. A fan from the first corner would cover the hole, in the frame and in truth alike.
TEST(LabSheets, AConcavePolygonKeepsItsHoleEverywhere)
{
    const std::string path = testing::TempDir() + "/" + runPrefix() + "washer.off";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("OFF\n8 1 0\n-2 0 -2\n2 0 -2\n2 0 2\n-2 0 2\n"
               "-1 0 -1\n-1 0 1\n1 0 1\n1 0 -1\n10 0 1 2 3 0 4 5 6 7 4\n",
               file);
    std::fclose(file);
    Loaded m;
    ASSERT_TRUE(load(path, m));
    const Camera above = {{0.0f, 4.0f, 0.3f}, {0.0f, 0.0f, 0.0f}};
    LabScene scene = sceneOf(m, above);
    scene.lights[0] = {3.0f, 0.5f, 0.0f};
    const TruthImage truth = castTruth(*m.rays, above, size, size, scene.lights[0]);
    const std::size_t centre = std::size_t(size / 2) * size + size / 2;
    EXPECT_EQ(truth.surface[centre], surfaceFloor);
    EXPECT_EQ(truth.lit[centre], maskLit);
    long ring = 0;
    for (std::size_t p = 0; p < truth.lit.size(); p++)
    {
        ring += truth.surface[p] == surfaceMesh && truth.lit[p] == maskShadow;
    }
    EXPECT_GT(ring, 5000);
    for (const MethodChoice& counting : every)
    {
        scene.choice = counting;
        const std::vector<unsigned char> mask = maskOf(scene, 0);
        EXPECT_EQ(mask[centre], maskLit) << choiceName(counting);
        EXPECT_EQ(disagreements(mask, truth, true), 0) << choiceName(counting);
    }
    std::remove(path.c_str());
}

TEST(LabSheets, EveryRightMethodDrawsTheSameFrame)
{
    const MethodChoice all[] = {robust[0], robust[1], robust[2], robust[3], depthPass[1]};
    for (const Sheet& sheet : sheets)
    {
        Loaded m;
        if (!load(sheet.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        expectSameFrames(m, outside, depthPass[0], all, 5, sheet.allowance,
                         std::string(sheet.file) + " outside");
        expectSameFrames(m, underneath, robust[0], robust + 1, 3, sheet.allowance,
                         std::string(sheet.file) + " underneath");
    }
}

namespace
{
// What every view of a scene shows: the steady shaded frame, and each light's stencil counts
// and mask.
struct Views
{
    std::vector<unsigned char> shaded;
    std::vector<unsigned char> counts[2];
    std::vector<unsigned char> masks[2];
};

Views viewsOf(LabGl& drawn, LabScene& scene)
{
    Views v;
    renderLabFrame(drawn, scene);
    renderLabFrame(drawn, scene);
    v.shaded.resize(std::size_t(size) * size * 3);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, v.shaded.data());
    for (int light = 0; light < 2; light++)
    {
        renderLightCounts(drawn, scene, light);
        readLightMask(scene, v.masks[light], v.counts[light]);
    }
    return v;
}

// The buffered scene's views against those of the same scene drawn from client memory, with
// every volume rebuilt, byte for byte.
void expectClientPixels(LabScene& scene, const std::string& label, LabGl& drawn = *gl)
{
    drawn.buffered = false;
    const Views want = viewsOf(drawn, scene);
    drawn.buffered = true;
    const Views got = viewsOf(drawn, scene);
    EXPECT_TRUE(got.shaded == want.shaded) << label << ": shaded";
    for (int light = 0; light < 2; light++)
    {
        EXPECT_TRUE(got.counts[light] == want.counts[light]) << label << ": light " << light;
        EXPECT_TRUE(got.masks[light] == want.masks[light]) << label << ": light " << light;
    }
}
} // namespace

TEST(LabBuffers, BufferedVolumesGiveTheClientMemoryPixels)
{
    struct Case
    {
        const char* file;
        Camera camera;
    };
    const Case cases[] = {{"", outside},
                          {"", underneath},
                          {"sphere966.off", outside},
                          {"torus_quad.off", underneath},
                          {"bunny00.off", outside},
                          {"open_cube.off", underneath}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera);
        auto countWith = [&](const MethodChoice& choice)
        {
            scene.choice = choice;
            expectClientPixels(scene, std::string(c.file) + ", " + choiceName(choice));
        };
        std::for_each(std::begin(robust), std::end(robust), countWith);
        std::for_each(std::begin(depthPass), std::end(depthPass), countWith);

        // Those last frames from client memory rebuilt the scene's volumes without caps; a
        // buffered count with caps after them holds its volumes again, which its caps' cut and
        // its edge-on sides are found from.
        scene.choice = robust[0];
        renderLabFrame(*gl, scene);
        for (int i = 0; i < 2; i++)
        {
            const LightBuffers& held = gl->buffers.lights[std::size_t(i)];
            EXPECT_GT(held.lightCapIndices, 0) << c.file;
            EXPECT_EQ(scene.volumes[std::size_t(i)].lightCap.size(),
                      std::size_t(held.lightCapIndices))
                << c.file;
        }
    }
}

TEST(LabBuffers, AVolumeIsRebuiltWhenItsLightMovesOrNeedsCapsAndOnlyThen)
{
    Loaded m;
    if (!load("sphere966.off", m))
    {
        GTEST_SKIP() << "the test meshes could not be fetched";
    }
    LabScene scene = sceneOf(m, outside);
    // Seen from outside, auto counts with depth-pass: no caps yet.
    renderLabFrame(*gl, scene);
    ASSERT_EQ(scene.countedWith[0].depth, Depth::pass);

    // A still light keeps its buffers: the volume left in the scene (which the client memory
    // path rebuilds each frame) is not built again. Its silhouette list, which nothing drawn
    // reads, marks whether it was.
    expectClientPixels(scene, "still");
    scene.volumes[0].silhouette.clear();
    renderLabFrame(*gl, scene);
    EXPECT_TRUE(scene.volumes[0].silhouette.empty());

    // Moved by the least step a float takes, and back: rebuilt both times.
    const Vec3 start = scene.lights[0];
    scene.lights[0].x = std::nextafter(start.x, 0.0f);
    renderLabFrame(*gl, scene);
    EXPECT_FALSE(scene.volumes[0].silhouette.empty());
    expectClientPixels(scene, "moved");
    scene.lights[0] = start;
    scene.volumes[0].silhouette.clear();
    renderLabFrame(*gl, scene);
    EXPECT_FALSE(scene.volumes[0].silhouette.empty());

    // Depth-fail needs caps the depth-pass volume lacks; a volume with caps then serves
    // depth-pass as it is.
    scene.choice.method = Method::zfail;
    scene.volumes[0].silhouette.clear();
    renderLabFrame(*gl, scene);
    EXPECT_FALSE(scene.volumes[0].darkCap.empty());
    expectClientPixels(scene, "caps needed");
    scene.choice.method = Method::zpass;
    scene.volumes[0].silhouette.clear();
    renderLabFrame(*gl, scene);
    EXPECT_TRUE(scene.volumes[0].silhouette.empty());
    expectClientPixels(scene, "caps kept");

    // Moved in client memory and back before a buffered frame, in a new view: the scene's
    // volume, built for the other place, holds as many of everything as the buffers' one, yet
    // is not it. It is built again, and the caps' cut made for this view is found from it;
    // also where the client-memory frame was drawn by GL objects of another.
    const Camera camera = scene.camera;
    for (const bool byAnother : {false, true})
    {
        scene.choice.method = Method::zfail;
        renderLabFrame(*gl, scene);
        LabGl another;
        LabGl& client = byAnother ? another : *gl;
        client.buffered = false;
        scene.lights[0] = {-start.x, start.y, -start.z};
        renderLabFrame(client, scene);
        gl->buffered = true;
        scene.lights[0] = start;
        scene.camera.eye.x += 0.5f;
        scene.volumes[0].silhouette.clear();
        renderLabFrame(*gl, scene);
        EXPECT_FALSE(scene.volumes[0].silhouette.empty()) << byAnother;
        expectClientPixels(scene, byAnother ? "moved by another and back"
                                            : "moved in client memory and back");
    }
    scene.camera = camera;

    // A copy drawn with GL objects of its own: moving its light leaves the first scene's alone.
    LabScene copy = scene;
    LabGl copyGl;
    copy.lights[0] = {-3.0f, 7.0f, 1.0f};
    expectClientPixels(copy, "copy moved", copyGl);
    expectClientPixels(scene, "original after its copy");
}

namespace
{
// The scene's views drawn with one of gl's savings off (every pass given the whole mesh, every
// volume counted over the whole window) against those with it on, byte for byte.
void expectPixelsWithout(bool LabGl::*saving, LabScene& scene, const std::string& label)
{
    gl->*saving = false;
    const Views want = viewsOf(*gl, scene);
    gl->*saving = true;
    const Views got = viewsOf(*gl, scene);
    EXPECT_TRUE(got.shaded == want.shaded) << label << ": shaded";
    for (int light = 0; light < 2; light++)
    {
        EXPECT_TRUE(got.counts[light] == want.counts[light]) << label << ": light " << light;
        EXPECT_TRUE(got.masks[light] == want.masks[light]) << label << ": light " << light;
    }
}

void expectUncutPixels(LabScene& scene, const std::string& label)
{
    expectPixelsWithout(&LabGl::cuts, scene, label + ", cuts");
    expectPixelsWithout(&LabGl::scissor, scene, label + ", scissor");
}
} // namespace

// Along a turntable's views, GL objects kept from view to view with every saving on (the cuts
// and the caps' cuts made again as the eye moves, a set of sheets' seen groups forgotten and
// found again) give the pixels of GL objects drawing the whole mesh over the whole window, as
// kept from view to view: a closed mesh by a method with caps and without, and a set of sheets.
TEST(LabCuts, MovingViewsGiveTheSamePixelsWithTheSavingsOnAndOff)
{
    struct Case
    {
        const char* file;
        Method method;
    };
    const Case cases[] = {{"bunny00.off", Method::autoSelect},
                          {"bunny00.off", Method::zfail},
                          {"elephant-with-holes.off", Method::autoSelect}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene saving = sceneOf(m, outside);
        saving.choice.method = c.method;
        LabScene whole = saving;
        LabScene indexed = saving;
        LabGl plain;
        plain.cuts = false;
        plain.scissor = false;
        // The cuts indexed into the mesh's buffer rather than drawn from their own.
        LabGl shared;
        shared.cutVertices = false;
        for (int view = 0; view < 5; view++)
        {
            const std::string label = std::string(c.file) + ", " + methodName(c.method) +
                                      ", view " + std::to_string(view);
            const Views want = viewsOf(plain, whole);
            for (auto& [drawn, scene, how] :
                 {std::tuple<LabGl&, LabScene&, const char*>{*gl, saving, "own vertices"},
                  {shared, indexed, "indexed"}})
            {
                const Views got = viewsOf(drawn, scene);
                EXPECT_TRUE(got.shaded == want.shaded) << label << ", " << how << ": shaded";
                for (int light = 0; light < 2; light++)
                {
                    EXPECT_TRUE(got.counts[light] == want.counts[light])
                        << label << ", " << how << ", " << light;
                    EXPECT_TRUE(got.masks[light] == want.masks[light])
                        << label << ", " << how << ", " << light;
                }
            }
            // Moved on before the next view's first frame, as the turntable moves it.
            saving.camera = whole.camera = indexed.camera = turnCamera(saving.camera, 6.0);
        }
    }
}

// Closed meshes from outside, from inside both shadows, with the near plane cutting a volume,
// and wound the other way in their file: every method, one-sided and two-sided.
TEST(LabCuts, PassesDrawingOnlyWhatTheyCanChangeGiveTheSamePixels)
{
    struct Case
    {
        const char* file;
        Camera camera;
        bool reversed;
    };
    const Case cases[] = {{"", outside, false},
                          {"", underneath, false},
                          {"", nearCut, false},
                          {"", outside, true},
                          {"sphere966.off", outside, false},
                          {"sphere966.off", underneath, true},
                          {"torus_quad.off", underneath, false},
                          {"knot1.off", outside, false},
                          {"bunny00.off", outside, false},
                          {"bunny00.off", nearCut, false}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera, c.reversed);
        ASSERT_TRUE(scene.mesh->shadow.closed) << c.file;
        for (const MethodChoice& choice : every)
        {
            scene.choice = choice;
            expectUncutPixels(scene, std::string(c.file) + (c.reversed ? " reversed, " : ", ") +
                                         choiceName(choice));
        }
        // Not a test of a cut that leaves everything in: about half the mesh turns from the
        // eye, and on a curved mesh a light reaches only part of what is left (both lights
        // reach both faces of the cube in view).
        // Corners, as the cuts count them: three floats each.
        const int all = int(scene.mesh->corners.size() / 3);
        EXPECT_LT(gl->buffers.eyeCut.count, all * 3 / 4) << c.file;
        // And of what faces the eye, a dense mesh holds many triangles that cover no pixel
        // centre: they are left out too.
        std::vector<unsigned> facing;
        trianglesFacingEye(*scene.mesh, scene.camera.eye, facing);
        if (std::string(c.file) == "bunny00.off")
        {
            EXPECT_LT(std::size_t(gl->buffers.eyeCut.count), facing.size() * 3 / 4) << c.file;
        }
        if (*c.file != '\0')
        {
            EXPECT_LT(gl->buffers.lights[0].litCut.count, gl->buffers.eyeCut.count) << c.file;
        }
    }
}

// Sets of sheets, drawn from both sides, and a shuffled solid wound into a closed one, from
// outside and from under the mesh: every method, one-sided and two-sided. The quad is seen
// from its back too, where one light lies on the side in view and the other does not. A view's
// first frame draws the whole mesh, its second asks which chunks it sees, and from then on
// (the next method's frames) they alone are drawn.
TEST(LabCuts, SheetsDrawingOnlyWhatTheyCanChangeGiveTheSamePixels)
{
    struct Case
    {
        const char* file;
        Camera camera;
        bool closed;
        bool farSideHidden;
        // The volume's seams leave an isolated count of 2 (diplodocus.off: 1 pixel of 90,000,
        // zfail, light 1) where the scissor leaves 0: the scissor is held on the others.
        bool seam;
    };
    const Case cases[] = {{"quad.off", outside, false, false, false},
                          {"quad.off", behind, false, false, false},
                          {"open_cube.off", outside, false, false, false},
                          {"open_cube.off", underneath, false, false, false},
                          {"elephant-with-holes.off", outside, false, false, false},
                          {"elephant-with-holes.off", underneath, false, true, false},
                          {"diplodocus.off", underneath, false, true, false},
                          {"diplodocus.off", outside, false, true, true},
                          {"cube-shuffled.off", outside, true, false, false}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera);
        ASSERT_EQ(scene.mesh->shadow.closed, c.closed) << c.file;
        for (const MethodChoice& choice : every)
        {
            scene.choice = choice;
            const std::string label = std::string(c.file) + ", " + choiceName(choice);
            if (c.seam)
            {
                expectPixelsWithout(&LabGl::cuts, scene, label + ", cuts");
            }
            else
            {
                expectUncutPixels(scene, label);
            }
        }
        if (c.closed)
        {
            continue;
        }
        // Not a test of a cut that leaves everything in: sides in view face away from a light
        // (the quad's from one of the two).
        const int all = int(scene.mesh->corners.size() / 3);
        const int kept = gl->buffers.lights[0].litCut.count + gl->buffers.lights[1].litCut.count;
        EXPECT_LE(kept, 2 * all - all / 2) << c.file;
        // Frames after the first in a view draw only the triangles it sees: the far side of a
        // large mesh is left out of every pass.
        if (c.farSideHidden)
        {
            EXPECT_TRUE(gl->buffers.seen.known) << c.file;
            EXPECT_LT(gl->buffers.seen.ambientCut.count, all * 3 / 4) << c.file;
        }
    }
}

// Every pixel truth finds in a light's shadow lies in that light's rectangle, and the
// rectangle leaves part of the window out.
TEST(LabCuts, TheScissorHoldsEveryPixelTruthShadows)
{
    for (const char* file : {"", "sphere966.off", "knot1.off", "bunny00.off"})
    {
        Loaded m;
        if (!load(file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        // From above and from low down, where the floor's shadow runs far off.
        const Camera low = {{8.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}};
        for (const Camera& camera : {outside, low})
        {
            LabScene scene = sceneOf(m, camera);
            for (int light = 0; light < 2; light++)
            {
                const std::string label = std::string(file) + " light " + std::to_string(light);
                PixelRect rect;
                ASSERT_TRUE(shadowScissor(camera, size, size, scene.mesh->box,
                                          scene.lights[std::size_t(light)], rect))
                    << label;
                EXPECT_LT(long(rect.width) * rect.height, long(size) * size * 9 / 10) << label;
                const TruthImage truth =
                    castTruth(*m.rays, camera, size, size, scene.lights[std::size_t(light)]);
                ASSERT_GT(shadowPixels(truth), 100) << label;
                long outsideRect = 0;
                for (int y = 0; y < size; y++)
                {
                    for (int x = 0; x < size; x++)
                    {
                        const bool in = x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                                        y < rect.y + rect.height;
                        outsideRect += !in && truth.lit[std::size_t(y) * size + x] == maskShadow;
                    }
                }
                EXPECT_EQ(outsideRect, 0) << label;
            }
        }
    }
}

namespace
{
// Pixels more than one pixel from every pixel of truth's boundaries where the clamped mask
// differs from the infinite one: those where the clamped one disagrees with truth (wrong), and
// all of them.
struct OffBoundary
{
    long wrong = 0;
    long all = 0;
};

OffBoundary clampedOffTheBoundaries(const std::vector<unsigned char>& clamped,
                                    const std::vector<unsigned char>& infinite,
                                    const TruthImage& truth)
{
    const std::vector<unsigned char> boundary = boundaryPixels(truth);
    OffBoundary n;
    for (int y = 0; y < size; y++)
    {
        for (int x = 0; x < size; x++)
        {
            const std::size_t p = std::size_t(y) * size + std::size_t(x);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; dy++)
            {
                for (int dx = -1; dx <= 1 && !near; dx++)
                {
                    const int qx = x + dx, qy = y + dy;
                    near = qx >= 0 && qy >= 0 && qx < size && qy < size &&
                           boundary[std::size_t(qy) * size + std::size_t(qx)] != 0;
                }
            }
            const bool differ = clamped[p] != infinite[p] && !near;
            n.all += differ;
            n.wrong += differ && clamped[p] != truth.lit[p];
        }
    }
    return n;
}
} // namespace

// The volumes clamped under the floor against the infinite ones, on closed and open meshes,
// from outside, from inside a shadow, with the near plane cutting a volume and wound either
// way, by every method: the masks differ only on truth's boundaries and at the infinite
// volume's own pinholes, and off the boundaries the clamped one is wrong no more often.
TEST(LabClamped, ClampedMasksDifferFromInfiniteOnesOnlyOnTruthsBoundaries)
{
    struct Case
    {
        const char* file;
        Camera camera;
        bool reversed;
    };
    const Camera low = {{8.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}};
    const Case cases[] = {{"", outside, false},
                          {"", underneath, false},
                          {"", nearCut, true},
                          {"sphere966.off", underneath, true},
                          {"torus_quad.off", outside, false},
                          {"bunny00.off", outside, false},
                          {"bunny00.off", low, false},
                          {"knot1.off", nearCut, false},
                          {"open_cube.off", underneath, false},
                          {"quad.off", behind, false},
                          {"elephant-with-holes.off", outside, false}};
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera, c.reversed);
        for (int light = 0; light < 2; light++)
        {
            const TruthImage truth =
                castTruth(*m.rays, c.camera, size, size, scene.lights[std::size_t(light)]);
            for (const MethodChoice& choice : every)
            {
                const std::string label = std::string(c.file) + (c.reversed ? " reversed" : "") +
                                          ", light " + std::to_string(light) + ", " +
                                          choiceName(choice);
                scene.choice = choice;
                scene.volumeReach = VolumeReach::infinite;
                const std::vector<unsigned char> infinite = maskOf(scene, light);
                ASSERT_EQ(scene.volumes[std::size_t(light)].reach, VolumeReach::infinite);
                scene.volumeReach = VolumeReach::clamped;
                const std::vector<unsigned char> clamped = maskOf(scene, light);
                // Every scene here has the light above the mesh and the eye above the floor:
                // each is counted clamped.
                ASSERT_EQ(scene.volumes[std::size_t(light)].reach, VolumeReach::clamped) << label;
                // Off the boundaries they differ only where the infinite volume's count is
                // the wrong one (its pinholes).
                // With the finite far plane depths round otherwise, and a lone pixel where a side
                // grazes bunny00.off's surface (light 1) falls to the clamped volume instead; so
                // with volumes per polygon (light 0), whose silhouette's sides are split along
                // other diagonals than the silhouette volume's.
                const long grazing =
                    testFar == FarPlane::clamp || testSource == VolumeSource::polygons ? 1 : 0;
                const OffBoundary off = clampedOffTheBoundaries(clamped, infinite, truth);
                EXPECT_LE(off.wrong, testSource == VolumeSource::polygons ? grazing : 0) << label;
                EXPECT_LE(off.all, 2) << label;
                EXPECT_LE(disagreements(clamped, truth, true),
                          disagreements(infinite, truth, true) + grazing)
                    << label;
            }
        }
    }
}

// The eye under the floor looking up at the cube's bottom, inside light 0's infinite volume or
// clear of it: depth-fail counts the clamped volume as the infinite one; depth-pass, chosen or
// taken by auto, keeps its infinite volume and so its very mask (the clamped dark cap, which it
// does not draw, lies between the near plane and the mesh).
TEST(LabClamped, UnderTheFloorOnlyDepthFailIsClamped)
{
    Loaded m;
    ASSERT_TRUE(load("", m));
    const Camera inside = {{1.5f, -1.0f, -1.0f}, {1.5f, 2.0f, -1.5f}};
    const Camera clear = {{-2.5f, -1.0f, 2.5f}, {0.0f, 2.0f, 0.0f}};
    for (const bool isClear : {false, true})
    {
        const Camera& camera = isClear ? clear : inside;
        LabScene scene = sceneOf(m, camera);
        const TruthImage truth = castTruth(*m.rays, camera, size, size, scene.lights[0]);
        ASSERT_GT(shadowPixels(truth), 500);
        bool autoTookDepthPass = false;
        for (const MethodChoice& choice : every)
        {
            const std::string label =
                std::string(isClear ? "clear, " : "inside, ") + choiceName(choice);
            scene.choice = choice;
            scene.volumeReach = VolumeReach::infinite;
            const std::vector<unsigned char> infinite = maskOf(scene, 0);
            scene.volumeReach = VolumeReach::clamped;
            const std::vector<unsigned char> clamped = maskOf(scene, 0);
            if (scene.countedWith[0].depth == Depth::pass)
            {
                autoTookDepthPass |= choice.method == Method::autoSelect;
                EXPECT_EQ(scene.volumes[0].reach, VolumeReach::infinite) << label;
                EXPECT_TRUE(clamped == infinite) << label;
                continue;
            }
            EXPECT_EQ(scene.volumes[0].reach, VolumeReach::clamped) << label;
            EXPECT_EQ(clampedOffTheBoundaries(clamped, infinite, truth).all, 0) << label;
            EXPECT_EQ(disagreements(clamped, truth, true), 0) << label;
        }
        // Clear of the volume, auto counts by depth-pass: the case a clamped depth-pass fails.
        EXPECT_EQ(autoTookDepthPass, isClear);
    }
}

// For each light of scene, with truth cast from it (light 0's shadow asserted to be no sliver),
// each reach and every method right for the view (depth-pass only where the near plane is clear
// of the light's volume): scene's choice and reach set to them, then check(light, truth, label).
void eachRightMethod(
    const Loaded& m, LabScene& scene, const Camera& camera, const std::string& name,
    const std::function<void(int light, const TruthImage& truth, const std::string& label)>& check)
{
    for (int light = 0; light < 2; light++)
    {
        const Vec3& position = scene.lights[std::size_t(light)];
        const TruthImage truth = castTruth(*m.rays, camera, size, size, position);
        if (light == 0)
        {
            ASSERT_GT(shadowPixels(truth), 500) << name;
        }
        const bool clear = !nearPlaneMayTouchVolume(camera, 1.0, position, scene.mesh->box);
        for (const VolumeReach reach : {VolumeReach::infinite, VolumeReach::clamped})
        {
            for (const MethodChoice& choice : every)
            {
                if (choice.method == Method::zpass && !clear)
                {
                    continue;
                }
                scene.choice = choice;
                scene.volumeReach = reach;
                check(light, truth,
                      name + ", light " + std::to_string(light) + ", " +
                          (reach == VolumeReach::clamped ? "clamped, " : "infinite, ") +
                          choiceName(choice));
            }
        }
    }
}

// A finite far plane with depth clamping against the far plane at infinity, on closed and open
// meshes, from outside, from over light 0's shoulder (the eye looks along its volume, which
// runs on past the far plane behind the lit faces it sees), from inside a shadow and with the
// near plane cutting a volume, each reach and every method right for the view: the clamped far
// plane's masks equal truth off its boundaries, and its shaded frames differ from the infinite
// plane's in a few pixels, where depths round otherwise.
TEST(LabFarPlane, AClampedFarPlaneCountsAsTheInfiniteOne)
{
    if (testFar == FarPlane::clamp)
    {
        GTEST_SKIP() << "it sets each scene's far plane itself: once is enough";
    }
    struct Case
    {
        const char* file;
        Camera camera;
        bool reversed;
        long allowance; // off-boundary pixels either far plane may get wrong
    };
    const Camera overLight = {{-2.5f, 7.0f, 3.0f}, {0.5f, 0.0f, -0.5f}};
    // bunny00.off, light 1: a lone pixel where a side grazes the surface, wrong under one far
    // plane or the other as the depths round (infinite reach, infinite plane; clamped reach,
    // clamped plane).
    const Case cases[] = {{"", outside, false, 0},
                          {"", overLight, false, 0},
                          {"", underneath, false, 0},
                          {"", nearCut, true, 0},
                          {"sphere966.off", overLight, true, 0},
                          {"torus_quad.off", overLight, false, 0},
                          {"bunny00.off", outside, false, 1},
                          {"open_cube.off", overLight, false, 0},
                          {"open_cube.off", underneath, false, 0},
                          {"elephant-with-holes.off", outside, false, 0},
                          {"quad.off", behind, false, 0}};
    long wrongInfinite = 0, wrongClamp = 0;
    long maskPixels = 0, framePixels = 0;
    int masks = 0, frames = 0;
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera, c.reversed);
        const std::string name = std::string(c.file) + (c.reversed ? " reversed" : "");
        eachRightMethod(m, scene, c.camera, name,
                        [&](int light, const TruthImage& truth, const std::string& label)
                        {
                            scene.farPlane = FarPlane::infinite;
                            const std::vector<unsigned char> infinite = maskOf(scene, light);
                            scene.farPlane = FarPlane::clamp;
                            const std::vector<unsigned char> clamp = maskOf(scene, light);
                            const long wrong = disagreements(clamp, truth, true);
                            EXPECT_LE(wrong, c.allowance) << label;
                            wrongClamp += wrong;
                            wrongInfinite += disagreements(infinite, truth, true);
                            for (std::size_t p = 0; p < clamp.size(); p++)
                            {
                                maskPixels += clamp[p] != infinite[p];
                            }
                            masks++;
                        });
        for (const MethodChoice& choice : every)
        {
            if (choice.method == Method::zpass &&
                (nearPlaneMayTouchVolume(c.camera, 1.0, scene.lights[0], scene.mesh->box) ||
                 nearPlaneMayTouchVolume(c.camera, 1.0, scene.lights[1], scene.mesh->box)))
            {
                continue;
            }
            scene.volumeReach = VolumeReach::clamped;
            scene.farPlane = FarPlane::infinite;
            const std::vector<unsigned char> infinite = shadedFrame(scene, choice);
            scene.farPlane = FarPlane::clamp;
            const long differ = differingPixels(shadedFrame(scene, choice), infinite);
            // Depth precision alone: a far plane that clipped a receiver or a volume's far end
            // would change whole regions, not a few pixels.
            EXPECT_LE(differ, size * size / 1000) << name << ", " << choiceName(choice);
            framePixels += differ;
            frames++;
        }
    }
    // Off the boundaries, wrong no more often in all than the infinite plane.
    EXPECT_LE(wrongClamp, wrongInfinite);
    std::printf("far clamp against infinite: %ld mask pixels differ in %d masks (off truth's "
                "boundaries wrong: %ld clamp, %ld infinite), %ld shaded pixels in %d frames of "
                "%d\n",
                maskPixels, masks, wrongClamp, wrongInfinite, framePixels, frames, size * size);
}

// One volume per polygon against truth, on closed and open meshes, from outside, inside a
// shadow, with the near plane cutting a volume and wound either way, each reach and every method
// right for the view: off truth's boundaries every mask equals truth. The two sides of a shared
// edge are the same triangles turned, so they cancel exactly where they graze the surface (split
// alike by the GL's own quads they missed 22 pixels here, 2 in the worst mask).
TEST(LabPolygons, VolumesPerPolygonMatchTruthOffTheBoundaries)
{
    if (testSource == VolumeSource::polygons || testFar == FarPlane::clamp)
    {
        GTEST_SKIP() << "it sets each scene's volumes itself, under the infinite far plane: "
                        "once is enough";
    }
    struct Case
    {
        const char* file;
        Camera camera;
        bool reversed;
    };
    const Case cases[] = {{"", outside, false},
                          {"", underneath, false},
                          {"", nearCut, true},
                          {"star.off", outside, false},
                          {"sphere966.off", underneath, false},
                          {"sphere966.off", outside, true},
                          {"torus_quad.off", underneath, false},
                          {"bunny00.off", outside, false},
                          {"open_cube.off", underneath, false},
                          {"quad.off", behind, false},
                          {"elephant-with-holes.off", outside, false}};
    long wrongPolygons = 0, wrongSilhouette = 0, worst = 0;
    for (const Case& c : cases)
    {
        Loaded m;
        if (!load(c.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, c.camera, c.reversed);
        const std::string name = std::string(c.file) + (c.reversed ? " reversed" : "");
        eachRightMethod(
            m, scene, c.camera, name,
            [&](int light, const TruthImage& truth, const std::string& label)
            {
                scene.volumesFrom = VolumeSource::silhouette;
                wrongSilhouette += disagreements(maskOf(scene, light), truth, true);
                scene.volumesFrom = VolumeSource::polygons;
                const long wrong = disagreements(maskOf(scene, light), truth, true);
                EXPECT_EQ(scene.volumes[std::size_t(light)].source, VolumeSource::polygons);
                // Two-pass counts of stacked volumes wrap rather than saturate.
                EXPECT_TRUE(scene.countedWith[std::size_t(light)].wrapping || scene.choice.twoSided)
                    << label;
                EXPECT_EQ(wrong, 0) << label;
                wrongPolygons += wrong;
                worst = std::max(worst, wrong);
            });
    }
    std::printf("volumes per polygon: %ld pixels off truth's boundaries in all (worst mask %ld), "
                "against the silhouette's %ld\n",
                wrongPolygons, worst, wrongSilhouette);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string form = argc == 3 ? std::string(argv[1]) + " " + argv[2] : "";
    if (form == "--far clamp")
    {
        testFar = FarPlane::clamp;
    }
    else if (form == "--volumes-from polygons")
    {
        testSource = VolumeSource::polygons;
    }
    else if (argc != 1)
    {
        std::fprintf(stderr, "usage: lab_render_test [gtest options] [--far clamp | "
                             "--volumes-from polygons]\n");
        return 2;
    }
    argc = 1;

    // A context for every test: the window only holds it, the frames go to an offscreen target.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(64, 64);
    glutCreateWindow("lab render test");
    if (!openOffscreenTarget(size, size))
    {
        std::fprintf(stderr, "no offscreen framebuffer\n");
        return 1;
    }
    LabScene lights = makeLabScene(cubeMesh(), Orientation::outwardCw, LabOptions());
    initLabGl(lights);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    LabGl labGl;
    gl = &labGl;
    return RUN_ALL_TESTS();
}
