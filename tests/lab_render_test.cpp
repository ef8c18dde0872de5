// The lab's counting methods on real Mesa, each light's stencil mask held against ray-cast truth.
#include "lab/render.h"
#include "lab/snapshot.h"
#include "lab/source.h"
#include "scene/mesh_file.h"
#include "truth/truth.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr int size = 300;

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

LabScene sceneOf(const Loaded& m, const Camera& camera)
{
    LabOptions options;
    options.camera = camera;
    options.width = options.height = size;
    return makeLabScene(m.source.mesh, m.source.report.orientation, options);
}

std::vector<unsigned char> maskOf(LabScene& scene, int light)
{
    renderLightCounts(scene, light);
    std::vector<unsigned char> mask, counts;
    readLightMask(scene, mask, counts);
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

struct Counting
{
    Method method;
    bool twoSided;
    const char* name;
};
const Counting robust[] = {{Method::zfail, false, "zfail"},
                           {Method::zfail, true, "zfail two-sided"},
                           {Method::autoSelect, false, "auto"},
                           {Method::autoSelect, true, "auto two-sided"}};
const Counting depthPass[] = {{Method::zpass, false, "zpass"},
                              {Method::zpass, true, "zpass two-sided"}};

const Camera outside = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
// Under the mesh, between it and the floor, looking out along the floor: inside both default
// lights' volumes.
const Camera underneath = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
// Beside the cube's volume from light 1, outside it, looking along its side: the near plane
// cuts the volume although the eye is lit.
const Camera nearCut = {{0.8f, 0.5f, 0.0f}, {0.8f, 0.5f, 5.0f}};

// Off-boundary disagreements of each counting with truth, for one light.
void expectAgreement(const Loaded& m, const Camera& camera, int light, const Counting* methods,
                     int count, const std::string& label)
{
    LabScene scene = sceneOf(m, camera);
    const TruthImage truth = castTruth(*m.rays, camera, size, size, scene.lights[light]);
    // Not a test of empty pictures: the light's shadow is in view.
    ASSERT_GT(shadowPixels(truth), 500) << label;
    for (int k = 0; k < count; k++)
    {
        scene.method = methods[k].method;
        scene.twoSided = methods[k].twoSided;
        EXPECT_EQ(disagreements(maskOf(scene, light), truth, true), 0)
            << label << ", light " << light << ", " << methods[k].name;
    }
}
} // namespace

TEST(LabMethods, EveryMethodMatchesTruthWithTheEyeOutside)
{
    for (const char* file : {"", "star.off", "torus_quad.off", "sphere966.off"})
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
            EXPECT_EQ(methodForLight(scene, light), Method::zpass) << file;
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
        {"", underneath, 0},           {"", underneath, 1},
        {"", nearCut, 1},              {"sphere966.off", underneath, 0},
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
        EXPECT_EQ(methodForLight(scene, c.light), Method::zfail) << label;

        // The failure the robust methods exist for: depth-pass counts from the near plane,
        // which lies inside the volume here.
        const TruthImage truth = castTruth(*m.rays, c.camera, size, size, scene.lights[c.light]);
        for (const Counting& counting : depthPass)
        {
            scene.method = counting.method;
            scene.twoSided = counting.twoSided;
            EXPECT_GT(disagreements(maskOf(scene, c.light), truth, true), 1000)
                << label << ", " << counting.name;
        }
    }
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
        const Orientation flipped = m.source.report.orientation == Orientation::outwardCcw
                                        ? Orientation::outwardCw
                                        : Orientation::outwardCcw;
        LabOptions options;
        options.width = options.height = size;
        LabScene scenes[2] = {
            makeLabScene(m.source.mesh, m.source.report.orientation, options),
            makeLabScene(reversed(m.source.mesh), flipped, options),
        };
        std::vector<unsigned char> frames[2];
        for (int k = 0; k < 2; k++)
        {
            scenes[k].method = Method::zfail;
            renderLabFrame(scenes[k]);
            frames[k].resize(std::size_t(size) * size * 3);
            glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, frames[k].data());
        }
        EXPECT_TRUE(frames[0] == frames[1]) << file;
        EXPECT_EQ(maskOf(scenes[0], 0), maskOf(scenes[1], 0)) << file;
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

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
    return RUN_ALL_TESTS();
}
