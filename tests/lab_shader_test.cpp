// The shader pipeline against the fixed one on real Mesa, headless on EGL: one light's mask of
// each, on a table of scenes and every method, held against ray-cast truth, and their frames.
#include "lab/core/frame_passes.h"
#include "lab/core/source.h"
#include "lab/gl/headless.h"
#include "lab/gl/render.h"
#include "lab/gl/shader_frame.h"
#include "lab/gl/shader_program.h"
#include "lab/gl/snapshot.h"
#include "scene/mesh.h"
#include "truth/truth.h"

#include "box_pieces.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int size = 240;

// The two contexts, each with its own offscreen target, and the GL objects drawn in each.
void* fixedContext = nullptr;
void* coreContext = nullptr;
LabGl* fixedGl = nullptr;
ShaderGl* shaderGl = nullptr;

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

// A closed box inside a closed box, both wound as solids, as an OFF file in the test's folder.
std::string boxInBoxFile()
{
    const Mesh mesh = boxPieces(boxInBox(true, true));
    const std::string path = testing::TempDir() + "/shader_box_in_box.off";
    std::FILE* file = std::fopen(path.c_str(), "w");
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

// The mesh as the lab places it; "" is the cube, boxInBox the generated box in a box. False
// when a fetched mesh is missing.
const char* const boxInBoxName = "box in box";
bool load(const std::string& file, Loaded& out)
{
    LabOptions options;
    if (file == boxInBoxName)
    {
        options.meshFile = boxInBoxFile();
    }
    else if (!file.empty())
    {
        if (meshDir().empty())
        {
            return false;
        }
        options.meshFile = meshDir() + "/" + file;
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

const Camera outside = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
// Under the mesh, inside both default lights' volumes.
const Camera underneath = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
// Beside the cube's volume from light 1, looking along it: the near plane cuts the volume.
const Camera nearCut = {{0.8f, 0.5f, 0.0f}, {0.8f, 0.5f, 5.0f}};
// Inside the inner box's cavity of the box in a box ([-0.6, 0.6] x [1.4, 2.6] x [-0.6, 0.6]
// fitted): every wall is in the shell's shadow, and the near plane lies inside the solid.
const Camera inCavity = {{0.1f, 2.0f, 0.2f}, {0.3f, 1.8f, -0.6f}};
// Inside the cube: the near plane lies inside the solid, whose culled walls the eye sees
// through.
const Camera inSolid = {{0.2f, 2.0f, 0.3f}, {0.5f, 0.0f, 2.0f}};
// Behind the single quad, seeing its back.
const Camera behind = {{0.5f, 2.0f, -6.0f}, {0.0f, 1.5f, 0.0f}};

// One scene: a mesh, wound as read or the other way, an eye, a light, how far the volumes
// reach and the far plane; the methods that are right for it; what each mask may differ from
// truth off its boundaries (the fixed path's own allowance for that mesh).
struct Scene
{
    const char* file;
    bool reversedWinding;
    Camera camera;
    int light;
    VolumeReach reach;
    FarPlane far;
    bool eyeInShadow; // depth-pass is wrong here: only the robust methods are held
    long allowance;
};

const Scene scenes[] = {
    {"", false, outside, 0, VolumeReach::clamped, FarPlane::infinite, false, 0},
    {"", false, outside, 1, VolumeReach::infinite, FarPlane::infinite, false, 0},
    {"", true, outside, 1, VolumeReach::clamped, FarPlane::infinite, false, 0},
    {"", false, underneath, 0, VolumeReach::infinite, FarPlane::infinite, true, 0},
    {"", false, underneath, 1, VolumeReach::clamped, FarPlane::clamp, true, 0},
    {"", false, nearCut, 1, VolumeReach::infinite, FarPlane::infinite, true, 0},
    {"sphere966.off", false, outside, 0, VolumeReach::infinite, FarPlane::infinite, false, 0},
    {"sphere966.off", true, underneath, 0, VolumeReach::clamped, FarPlane::infinite, true, 0},
    {"torus_quad.off", false, outside, 1, VolumeReach::clamped, FarPlane::clamp, false, 0},
    {"quad.off", false, behind, 0, VolumeReach::infinite, FarPlane::infinite, false, 0},
    {"open_cube.off", false, outside, 0, VolumeReach::clamped, FarPlane::infinite, false, 0},
    {"open_cube.off", false, underneath, 1, VolumeReach::infinite, FarPlane::infinite, true, 0},
    {"elephant-with-holes.off", false, outside, 1, VolumeReach::infinite, FarPlane::infinite, false,
     0},
    {"diplodocus.off", false, outside, 0, VolumeReach::clamped, FarPlane::infinite, false, 2},
    {boxInBoxName, false, inCavity, 1, VolumeReach::infinite, FarPlane::infinite, true, 0},
    {"", false, inSolid, 0, VolumeReach::clamped, FarPlane::infinite, true, 0},
};

const MethodChoice everyMethod[] = {{Method::zpass, false},      {Method::zpass, true},
                                    {Method::zfail, false},      {Method::zfail, true},
                                    {Method::autoSelect, false}, {Method::autoSelect, true},
                                    {Method::zpplus, false},     {Method::zpplus, true}};

LabScene sceneOf(const Loaded& m, const Scene& s)
{
    LabOptions options;
    options.camera = s.camera;
    options.width = options.height = size;
    options.volumes = s.reach;
    options.far = s.far;
    Orientation orientation = m.source.report.orientation;
    if (!s.reversedWinding)
    {
        return makeLabScene(m.source.mesh, orientation, options);
    }
    orientation =
        orientation == Orientation::outwardCcw ? Orientation::outwardCw : Orientation::outwardCcw;
    return makeLabScene(reversed(m.source.mesh), orientation, options);
}

std::vector<unsigned char> fixedMask(LabScene& scene, int light)
{
    EXPECT_TRUE(makeHeadlessCurrent(fixedContext));
    renderLightCounts(*fixedGl, scene, light);
    std::vector<unsigned char> mask, counts;
    readLightMask(scene, mask, counts);
    return mask;
}

std::vector<unsigned char> shaderMask(LabScene& scene, int light)
{
    EXPECT_TRUE(makeHeadlessCurrent(coreContext));
    scene.pipeline = Pipeline::shaders;
    std::string reason;
    EXPECT_TRUE(prepareShaderGl(*shaderGl, scene, reason)) << reason;
    renderShaderLightCounts(*shaderGl, scene, light);
    std::vector<unsigned char> mask, counts;
    readShaderMask(*shaderGl, scene, mask, counts);
    scene.pipeline = Pipeline::fixed;
    return mask;
}

std::vector<unsigned char> readRgb()
{
    std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The steady frame of each pipeline (the second drawn).
std::vector<unsigned char> fixedFrame(LabScene& scene)
{
    EXPECT_TRUE(makeHeadlessCurrent(fixedContext));
    renderLabFrame(*fixedGl, scene);
    renderLabFrame(*fixedGl, scene);
    return readRgb();
}

std::vector<unsigned char> shaderFrame(LabScene& scene)
{
    EXPECT_TRUE(makeHeadlessCurrent(coreContext));
    std::string reason;
    EXPECT_TRUE(prepareShaderGl(*shaderGl, scene, reason)) << reason;
    renderShaderFrame(*shaderGl, scene);
    renderShaderFrame(*shaderGl, scene);
    return readRgb();
}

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

long shadowPixels(const TruthImage& truth)
{
    long n = 0;
    for (unsigned char v : truth.lit)
    {
        n += v == maskShadow;
    }
    return n;
}

std::string labelOf(const Scene& s)
{
    return std::string(*s.file ? s.file : "cube") + (s.reversedWinding ? " reversed" : "") +
           ", light " + std::to_string(s.light) +
           (s.reach == VolumeReach::clamped ? ", clamped" : ", infinite") +
           (s.far == FarPlane::clamp ? ", far clamp" : "");
}
} // namespace

// On every scene and every method right for it, the shader pipeline's mask agrees with truth
// off truth's boundaries as the fixed one's does, and with the fixed one's there.
TEST(ShaderPipeline, MasksAgreeWithTheFixedPipelineAndWithTruth)
{
    long compared = 0;
    for (const Scene& s : scenes)
    {
        const std::string label = labelOf(s);
        SCOPED_TRACE(label);
        Loaded m;
        if (!load(s.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, s);
        const TruthImage truth =
            castTruth(*m.rays, s.camera, size, size, scene.lights[std::size_t(s.light)]);
        // Not a test of empty pictures: the light's shadow is in view.
        ASSERT_GT(shadowPixels(truth), 400);
        for (const MethodChoice& choice : everyMethod)
        {
            if (s.eyeInShadow && choice.method == Method::zpass)
            {
                continue;
            }
            SCOPED_TRACE(choiceName(choice));
            scene.choice = choice;
            const std::vector<unsigned char> fixed = fixedMask(scene, s.light);
            const std::vector<unsigned char> shaders = shaderMask(scene, s.light);
            EXPECT_LE(disagreements(fixed, truth, true), s.allowance);
            EXPECT_LE(disagreements(shaders, truth, true), s.allowance);
            EXPECT_LE(differingOffBoundaries(fixed, shaders, truth), s.allowance);
            compared++;
        }
    }
    std::printf("masks of both pipelines compared on %ld scenes and methods\n", compared);
}

// The shaded frames of both pipelines, both lights on, differ by more than 8 levels in any
// channel at no more than 0.05% of the pixels: the same lighting, the same shadows.
TEST(ShaderPipeline, ShadedFramesMatchTheFixedPipeline)
{
    const Scene frames[] = {scenes[0], scenes[3], scenes[6], scenes[9], scenes[12]};
    for (const Scene& s : frames)
    {
        SCOPED_TRACE(labelOf(s));
        Loaded m;
        if (!load(s.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, s);
        scene.choice = {Method::zfail, false};
        const std::vector<unsigned char> want = fixedFrame(scene);
        const std::vector<unsigned char> got = shaderFrame(scene);
        long far = 0;
        long any = 0;
        for (std::size_t p = 0; p < want.size(); p += 3)
        {
            int worst = 0;
            for (int c = 0; c < 3; c++)
            {
                worst = std::max(
                    worst, std::abs(int(want[p + std::size_t(c)]) - int(got[p + std::size_t(c)])));
            }
            far += worst > 8;
            any += worst > 0;
        }
        EXPECT_LE(far, long(size) * size / 2000) << any << " pixels differ at all";
    }
}

std::vector<unsigned char> readStencilBytes()
{
    std::vector<unsigned char> stencil(std::size_t(size) * size);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

// The shader frame stopped after each pass, as the stepper draws it: after the ambient pass
// its colour and nothing counted; after each counting pass the very counts of the fixed frame
// stopped there (measured equal on these scenes); after a light's counting, that light's
// counts as counting it alone leaves them, on the ambient pass's colour for the first light; after
// the first light's lit pass, less than the whole frame; after the last pass, the whole frame. Each
// stopped frame leaves the state a whole one does: the next whole frame is the same again.
TEST(ShaderPipeline, AFrameSteppedStopsAfterEachPass)
{
    // The cube outside, from under a clamped volume (its dark cap facing the eye), with the
    // near plane cutting a volume, and an open box from inside its shadow.
    const Scene stepped[] = {scenes[0], scenes[4], scenes[5], scenes[11]};
    const MethodChoice choices[] = {{Method::zpass, false},
                                    {Method::zfail, false},
                                    {Method::zfail, true},
                                    {Method::zpplus, false}};
    for (const Scene& s : stepped)
    {
        Loaded m;
        if (!load(s.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        for (const MethodChoice& choice : choices)
        {
            if (s.eyeInShadow && choice.method == Method::zpass)
            {
                continue;
            }
            SCOPED_TRACE(labelOf(s) + ", " + choiceName(choice));
            LabScene scene = sceneOf(m, s);
            scene.choice = choice;
            ASSERT_TRUE(scene.lightOn[0] && scene.lightOn[1]);
            const std::vector<unsigned char> whole = shaderFrame(scene);
            const std::vector<unsigned char> wholeStencil = readStencilBytes();
            const std::vector<FramePass> passes = framePasses(scene);
            const int n = int(passes.size());

            renderShaderLightCounts(*shaderGl, scene, 0);
            const std::vector<unsigned char> ambient = readRgb();
            renderShaderFrame(*shaderGl, scene, 1);
            EXPECT_EQ(readRgb(), ambient);
            EXPECT_EQ(readStencilBytes(), std::vector<unsigned char>(std::size_t(size) * size, 0));

            for (int k = 2; k < n; k++)
            {
                const FramePass& pass = passes[std::size_t(k - 1)];
                const FramePass::Kind next = passes[std::size_t(k)].kind;
                if (pass.kind == FramePass::counting || pass.kind == FramePass::nearStart)
                {
                    EXPECT_TRUE(makeHeadlessCurrent(fixedContext));
                    renderLabFrame(*fixedGl, scene, k);
                    const std::vector<unsigned char> fixedCounts = readStencilBytes();
                    EXPECT_TRUE(makeHeadlessCurrent(coreContext));
                    renderShaderFrame(*shaderGl, scene, k);
                    EXPECT_EQ(readStencilBytes(), fixedCounts) << "after pass " << k;
                }
                if (pass.kind == FramePass::counting && next == FramePass::lit)
                {
                    renderShaderFrame(*shaderGl, scene, k);
                    const std::vector<unsigned char> counts = readStencilBytes();
                    const std::vector<unsigned char> colour = readRgb();
                    renderShaderLightCounts(*shaderGl, scene, pass.light);
                    EXPECT_EQ(counts, readStencilBytes()) << "after pass " << k;
                    if (pass.light == 0)
                    {
                        EXPECT_EQ(colour, ambient) << "after pass " << k;
                    }
                }
                if (pass.kind == FramePass::lit && pass.light == 0)
                {
                    renderShaderFrame(*shaderGl, scene, k);
                    EXPECT_NE(readRgb(), whole) << "light 1's lit pass drawn after pass " << k;
                }
            }
            renderShaderFrame(*shaderGl, scene, n);
            EXPECT_EQ(readRgb(), whole);
            EXPECT_EQ(readStencilBytes(), wholeStencil);
            renderShaderFrame(*shaderGl, scene);
            EXPECT_EQ(readRgb(), whole) << "a whole frame after the stepped ones";
        }
    }
}

// A light that moves changes no buffer and builds no volume on the CPU: the mask of the moved
// light, drawn from the same edge and corner buffers, agrees with truth at its new place.
TEST(ShaderPipeline, AMovedLightNeedsNoUploadAndNoSilhouette)
{
    Loaded m;
    if (!load("sphere966.off", m))
    {
        GTEST_SKIP() << "the test meshes could not be fetched";
    }
    LabScene scene = sceneOf(m, scenes[0]);
    scene.choice = {Method::zfail, true};
    shaderMask(scene, 0);
    const unsigned edges = shaderGl->edgeBuffer;
    const unsigned long serial = shaderGl->meshSerial;
    for (const Vec3& at : {Vec3{-2.0f, 5.0f, 3.0f}, Vec3{2.5f, 4.0f, 1.0f}})
    {
        scene.lights[0] = at;
        const TruthImage truth = castTruth(*m.rays, scene.camera, size, size, at);
        EXPECT_EQ(disagreements(shaderMask(scene, 0), truth, true), 0);
        EXPECT_EQ(shaderGl->edgeBuffer, edges);
        EXPECT_EQ(shaderGl->meshSerial, serial);
        EXPECT_TRUE(scene.volumes[0].silhouette.empty() && scene.volumes[0].sides.empty());
    }
}

// The shadow map's masks against truth: wrong only on a thin band at the shadows' edges, far
// fewer pixels than the shadow holds; kept while the light stands, drawn again when it moves.
TEST(ShadowMap, MasksNearTruthAndTheMapKeptWhileTheLightStands)
{
    const Scene maps[] = {scenes[0], scenes[1], scenes[6], scenes[8], scenes[10]};
    for (const Scene& s : maps)
    {
        SCOPED_TRACE(labelOf(s));
        Loaded m;
        if (!load(s.file, m))
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        LabScene scene = sceneOf(m, s);
        scene.shadowMap = true;
        scene.shadowMapSize = 1024;
        const TruthImage truth =
            castTruth(*m.rays, s.camera, size, size, scene.lights[std::size_t(s.light)]);
        const long wrong = disagreements(shaderMask(scene, s.light), truth, true);
        // Measured 0 on each of these (a 1024 map at 240x240); the bunny at 600x600 from the
        // default camera, 108 and 76 for a 2048 map, where the volumes miss 2 and 1.
        EXPECT_LE(wrong, shadowPixels(truth) / 100) << shadowPixels(truth) << " in shadow";
        std::printf("shadow map %s: %ld pixels off truth's boundaries of %ld in shadow\n",
                    labelOf(s).c_str(), wrong, shadowPixels(truth));
    }

    Loaded cube;
    ASSERT_TRUE(load("", cube));
    LabScene scene = sceneOf(cube, scenes[0]);
    scene.shadowMap = true;
    shaderFrame(scene);
    EXPECT_EQ(shaderGl->mapsDrawnLastFrame, 0) << "the second frame draws no map";
    scene.lights[1].x += 0.25f;
    renderShaderFrame(*shaderGl, scene);
    EXPECT_EQ(shaderGl->mapsDrawnLastFrame, 1) << "the moved light's map alone";
}

// Mesa's compiler log, its locations "string:line(column)" written as the file and line.
TEST(ShaderFiles, ACompilerLogNamesTheFileAndLine)
{
    const std::vector<const char*> files = {"extrude.glsl", "sides.vert"};
    const std::pair<const char*, const char*> cases[] = {
        {"0:12(5): error: `x' undeclared\n", "extrude.glsl:12: error: `x' undeclared\n"},
        {"1:3(10): error: syntax error\n0:1(1): warning: w", "sides.vert:3: error: syntax error\n"
                                                             "extrude.glsl:1: warning: w\n"},
        // A string the program did not give, and a line of no location, stay as they are.
        {"2:4(1): error: e\nlink failed", "2:4(1): error: e\nlink failed\n"},
    };
    for (const auto& [log, want] : cases)
    {
        EXPECT_EQ(namedLog(log, files), want);
    }
}

// Every program of the pipeline compiles and links as GLSL ES 3.00, what WebGL 2 runs, in an
// OpenGL ES 3.0 context: the shaders use nothing desktop GLSL alone has.
TEST(ShaderFiles, EveryProgramBuildsAsGlslEs300)
{
    void* es = nullptr;
    std::string reason;
    ASSERT_TRUE(openHeadlessContext(reason, GlProfile::es30, &es)) << reason;
    for (const ProgramFiles& files : shaderPrograms())
    {
        SCOPED_TRACE(files.vertex.back());
        const unsigned program =
            buildProgram(files.vertex, files.fragment, reason, "#version 300 es");
        EXPECT_NE(program, 0u) << reason;
        glDeleteProgram(program);
    }
    // A stage that is not GLSL ES is refused there, with its file and line: noperspective is
    // desktop GLSL's alone.
    EXPECT_EQ(buildProgram({"scene.vert"}, "scene.frag", reason,
                           "#version 300 es\nnoperspective out float z;"),
              0u);
    EXPECT_NE(reason.find("scene.vert:2:"), std::string::npos) << reason;
    ASSERT_TRUE(makeHeadlessCurrent(coreContext));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string reason;
    if (!openHeadlessContext(reason, GlProfile::compatibility, &fixedContext) ||
        !openOffscreenTarget(size, size))
    {
        std::fprintf(stderr, "no fixed-function context: %s\n", reason.c_str());
        return 1;
    }
    LabScene lights = makeLabScene(cubeMesh(), Orientation::outwardCw, LabOptions());
    initLabGl(lights);
    if (!openHeadlessContext(reason, GlProfile::core33, &coreContext) ||
        !openOffscreenTarget(size, size))
    {
        std::fprintf(stderr, "no core profile context: %s\n", reason.c_str());
        return 1;
    }
    LabGl labGl;
    ShaderGl shaders;
    fixedGl = &labGl;
    shaderGl = &shaders;
    const int status = RUN_ALL_TESTS();
    // labGl's names are the fixed context's.
    makeHeadlessCurrent(fixedContext);
    return status;
}
