// Scenes of several objects on real Mesa (EGL): every method's masks against ray-cast truth.
//
// Truth is cast from the objects placed by this test's own arithmetic, apart from the lab's.
#include "lab/core/objects.h"
#include "lab/core/source.h"
#include "lab/gl/frame.h"
#include "lab/gl/headless.h"
#include "lab/gl/markers.h"
#include "lab/gl/render.h"
#include "lab/gl/snapshot.h"
#include "meshio/load.h"
#include "scene/up_axis.h"
#include "scene/winding.h"
#include "shadow/method.h"
#include "truth/truth.h"

#include "lab_scene_gltf.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int size = 200;

std::string meshDir()
{
    const char* dir = std::getenv("LAB_MESHES");
    return dir ? dir : "";
}

// The object as the scene file describes it, placed by this test's own arithmetic: turned
// about the vertical axis through its box's centre (+x towards -z), scaled so the turned box's
// largest side is size, its bottom centre moved to position.
Mesh referencePlaced(Mesh mesh, const SceneObject& o)
{
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    const auto grow = [&](const double p[3])
    {
        for (int k = 0; k < 3; k++)
        {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    };
    for (const Vec3& p : mesh.positions)
    {
        const double v[3] = {p.x, p.y, p.z};
        grow(v);
    }
    const double cx = (lo[0] + hi[0]) / 2.0, cz = (lo[2] + hi[2]) / 2.0;
    const double a = double(o.turn) * M_PI / 180.0;
    std::vector<double> turned;
    for (int k = 0; k < 3; k++)
    {
        lo[k] = 1e300;
        hi[k] = -1e300;
    }
    for (const Vec3& p : mesh.positions)
    {
        const double v[3] = {(p.x - cx) * std::cos(a) + (p.z - cz) * std::sin(a), p.y,
                             -(p.x - cx) * std::sin(a) + (p.z - cz) * std::cos(a)};
        grow(v);
        turned.insert(turned.end(), v, v + 3);
    }
    const double side = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const double s = o.size / side;
    for (std::size_t i = 0; i < mesh.positions.size(); i++)
    {
        const double* v = &turned[3 * i];
        mesh.positions[i] = {float((v[0] - (lo[0] + hi[0]) / 2.0) * s + o.position.x),
                             float((v[1] - lo[1]) * s + o.position.y),
                             float((v[2] - (lo[2] + hi[2]) / 2.0) * s + o.position.z)};
    }
    return mesh;
}

// Truth of the scene file's objects, each read, turned up and placed here; the whole is
// sheets when one object is open.
TruthScenePtr referenceTruth(const SceneFile& file)
{
    Mesh joined;
    bool closed = true;
    for (const SceneObject& o : file.objects)
    {
        MeshLoad load;
        std::string reason;
        EXPECT_TRUE(loadMeshFile(meshDir() + "/" + o.mesh, load, reason)) << reason;
        for (Vec3& p : load.mesh.positions)
        {
            p = turnUp(p, o.up);
        }
        const Mesh placed = referencePlaced(windPieces(load.mesh).mesh, o);
        const PolygonEdges edges = buildPolygonEdges(placed.faceStarts.data(),
                                                     placed.faceCorners.data(), placed.faceCount());
        closed = closed && reportMesh(placed, edges, 0).orientation != Orientation::none;
        const int offset = int(joined.positions.size());
        joined.positions.insert(joined.positions.end(), placed.positions.begin(),
                                placed.positions.end());
        for (int f = 0; f < placed.faceCount(); f++)
        {
            std::vector<int> c(placed.corners(f), placed.corners(f) + placed.cornerCount(f));
            for (int& i : c)
            {
                i += offset;
            }
            addFace(joined, c.data(), int(c.size()));
        }
    }
    return makeTruthScene(joined, closed ? Orientation::outwardCcw : Orientation::none);
}

class SceneMasks : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ready = openHeadlessContext(reason) && openOffscreenTarget(size, size);
        if (!ready)
        {
            std::fprintf(stderr, "no headless GL: %s\n", reason.c_str());
            return;
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        initLabGl(makeLabScene(cubeMesh(), Orientation::outwardCw, LabOptions()));
        gl = new LabGl;
    }
    static void TearDownTestSuite() { delete gl; }

    void SetUp() override
    {
        if (!ready)
        {
            GTEST_SKIP() << "no headless GL";
        }
        if (meshDir().empty())
        {
            GTEST_SKIP() << "the test meshes could not be fetched";
        }
        // The scene files sit in a folder of their own; their meshes come from the samples
        // folder, which is the fetched meshes' through a link.
        char pattern[] = "/tmp/lab_scene_render_XXXXXX";
        folder = mkdtemp(pattern);
        mkdir((folder + "/umbrascope").c_str(), 0700);
        ASSERT_EQ(symlink(meshDir().c_str(), (folder + "/umbrascope/meshes").c_str()), 0);
        setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (!folder.empty())
        {
            EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
        }
    }

    // The lab's scene of json, and truth of it placed apart.
    bool load(const std::string& json, const Camera& camera, LabScene& scene, TruthScenePtr& rays,
              SceneFile* described = nullptr)
    {
        const std::string path = folder + "/scene.json";
        std::ofstream(path) << json;
        LabOptions options;
        options.sceneFile = path;
        options.width = options.height = size;
        options.camera = camera;
        options.cameraGiven = true;
        LabSource source;
        SceneFile file;
        std::string reason;
        if (!loadLabSceneFile(options, source, file, reason) ||
            !takeSceneSettings(file, options, reason))
        {
            ADD_FAILURE() << reason;
            return false;
        }
        scene = makeLabSceneOf(source, options);
        rays = referenceTruth(file);
        if (described)
        {
            *described = file;
        }
        return rays != nullptr;
    }

    std::vector<unsigned char> maskOf(LabScene& scene, int light,
                                      std::vector<unsigned char>& counts)
    {
        renderLightCounts(*gl, scene, light);
        std::vector<unsigned char> mask;
        readLightMask(scene, mask, counts);
        return mask;
    }

    int expectTruth(LabScene& scene, const TruthScene& rays, const Camera& camera,
                    const std::string& name);

    static bool ready;
    static LabGl* gl;
    std::string folder;
};
bool SceneMasks::ready = false;
LabGl* SceneMasks::gl = nullptr;

long shadowPixels(const TruthImage& truth)
{
    return long(std::count(truth.lit.begin(), truth.lit.end(), maskShadow));
}

const Camera outside = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.0f, 0.0f}};

struct SceneCase
{
    const char* name;
    const char* json;
    Camera camera;
    bool overlapping; // two objects' volumes overlap in view: a count of 2 shows
};

// Default lights (-3, 6, 2) and (3, 5, -2) unless a scene gives its own.
const SceneCase scenes[] = {
    // A closed sphere, a tetrahedron wound clockwise turned, an open box, a sheet.
    {"closed and open", R"({"objects": [
        {"mesh": "sphere966.off", "position": [-1.3, 0, 0], "size": 1.4},
        {"mesh": "tetrahedron.off", "position": [1.3, 0, 0.6], "size": 1.4, "turn": 30},
        {"mesh": "open_cube.off", "position": [0.2, 0.4, -1.4], "size": 1.2, "turn": -20},
        {"mesh": "quad.off", "position": [0, 2.6, 0], "size": 0.8, "up": "z"}]})",
     outside, false},
    // Two boxes face to face, and a third on top of them.
    {"touching and stacked", R"({"objects": [
        {"mesh": "cube.off", "position": [-0.5, 0, 0], "size": 1},
        {"mesh": "cube.off", "position": [0.5, 0, 0], "size": 1},
        {"mesh": "cube.off", "position": [0, 1, 0], "size": 1, "turn": 45}]})",
     outside, false},
    // A small sphere inside the tall box's shadow, a torus beyond, and a tetrahedron wound
    // clockwise among closed objects alone, whose counts saturate rather than wrap.
    {"one inside another's shadow", R"({"objects": [
        {"mesh": "cube.off", "position": [-1.2, 0, 0.4], "size": 2.4},
        {"mesh": "sphere966.off", "position": [0.1, 0, -0.4], "size": 0.6},
        {"mesh": "torus_quad.off", "position": [1.4, 0, -1.5], "size": 1.2},
        {"mesh": "tetrahedron.off", "position": [1.6, 0, 0.8], "size": 1, "turn": -50}],
        "lights": [[-4, 4, 1.5], [3, 5, -2]]})",
     outside, true},
    // Objects held up over the floor, the eye under them: inside both lights' volumes.
    {"the eye inside a volume",
     R"({"objects": [
        {"mesh": "cube.off", "position": [-0.6, 1, 0], "size": 1.2},
        {"mesh": "star.off", "position": [0.8, 1.2, 0.3], "size": 1}]})",
     {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}},
     false},
    // The eye beside one object's volume looking along it: the near plane cuts it.
    {"the near plane cutting one",
     R"({"objects": [
        {"mesh": "cube.off", "position": [0.5, 1, 1], "size": 1},
        {"mesh": "sphere966.off", "position": [-1.5, 0, 3], "size": 1}]})",
     {{0.8f, 0.5f, 0.0f}, {0.8f, 0.5f, 5.0f}},
     false},
};

const MethodChoice choices[] = {{Method::zpass, false},      {Method::zpass, true},
                                {Method::zfail, false},      {Method::zfail, true},
                                {Method::autoSelect, false}, {Method::autoSelect, true},
                                {Method::zpplus, false},     {Method::zpplus, true}};

// Every method right for the view (depth-pass only where the near plane is clear of the light's
// volume), each reach, both lights: off truth's boundaries, no pixel differs. The highest count
// depth-fail left.
int SceneMasks::expectTruth(LabScene& scene, const TruthScene& rays, const Camera& camera,
                            const std::string& name)
{
    int highest = 0;
    for (int light = 0; light < 2; light++)
    {
        const Vec3& position = scene.lights[std::size_t(light)];
        const TruthImage truth = castTruth(rays, camera, size, size, position);
        // Not a test of empty pictures: light 0's shadow is in view (the eye under the
        // objects is inside its volume).
        if (light == 0)
        {
            EXPECT_GT(shadowPixels(truth), 300) << name;
        }
        const bool clear = !nearPlaneMayTouchVolume(camera, 1.0, position, scene.mesh->box);
        for (const VolumeReach reach : {VolumeReach::infinite, VolumeReach::clamped})
        {
            for (const MethodChoice& choice : choices)
            {
                if (choice.method == Method::zpass && !clear)
                {
                    continue;
                }
                scene.choice = choice;
                scene.volumeReach = reach;
                // Volumes per polygon, object by object, as well as from the silhouettes.
                scene.volumesFrom = VolumeSource::polygons;
                std::vector<unsigned char> counts;
                EXPECT_EQ(disagreements(maskOf(scene, light, counts), truth, true), 0)
                    << name << ", light " << light << ", "
                    << (reach == VolumeReach::clamped ? "clamped, " : "infinite, ")
                    << choiceName(choice) << ", volumes per polygon";
                scene.volumesFrom = VolumeSource::silhouette;
                EXPECT_EQ(disagreements(maskOf(scene, light, counts), truth, true), 0)
                    << name << ", light " << light << ", "
                    << (reach == VolumeReach::clamped ? "clamped, " : "infinite, ")
                    << choiceName(choice);
                if (!choice.twoSided && choice.method == Method::zfail)
                {
                    highest =
                        std::max(highest, int(*std::max_element(counts.begin(), counts.end())));
                }
            }
        }
    }
    return highest;
}

TEST_F(SceneMasks, EveryMethodMatchesTruthOnEveryScene)
{
    for (const SceneCase& c : scenes)
    {
        LabScene scene;
        TruthScenePtr rays;
        ASSERT_TRUE(load(c.json, c.camera, scene, rays)) << c.name;
        const int highest = expectTruth(scene, *rays, c.camera, c.name);
        // A finite far plane with depth clamping counts the same.
        scene.farPlane = FarPlane::clamp;
        expectTruth(scene, *rays, c.camera, std::string(c.name) + ", far clamp");
        // Where two objects' volumes overlap, the counts add up.
        if (c.overlapping)
        {
            EXPECT_GE(highest, 2) << c.name;
        }
    }
}

// Moved and turned by the keys' own call, an object casts from where it now is: each move is
// placed from the object's file, never from where it was.
TEST_F(SceneMasks, AMovedObjectMatchesTruthWhereItNowIs)
{
    LabScene scene;
    TruthScenePtr rays;
    SceneFile file;
    ASSERT_TRUE(load(scenes[0].json, outside, scene, rays, &file));
    const SceneObject steps[] = {
        {"", {0.3f, 0.0f, 1.2f}, 1.4f, 75.0f, UpAxis::y},
        {"", {-0.2f, 0.0f, 1.6f}, 1.4f, 165.0f, UpAxis::y},
    };
    for (const SceneObject& step : steps)
    {
        SceneObject placed = scene.mesh->parts[1].placed;
        placed.position = step.position;
        placed.turn = step.turn;
        ASSERT_TRUE(placeSceneObject(scene, 1, placed));
        file.objects[1].position = step.position;
        file.objects[1].turn = step.turn;
        rays = referenceTruth(file);
        ASSERT_TRUE(rays);
        expectTruth(scene, *rays, outside, "moved to turn " + std::to_string(step.turn));
    }
}

// A glTF scene of three mesh nodes, an object each: each object's own volume, counted by every
// method, against truth of the mesh as the lab placed it.
TEST_F(SceneMasks, AGltfScenesNodesCastAsObjects)
{
    LabOptions options;
    options.meshFile = writeNodesGltf(folder);
    options.width = options.height = size;
    options.camera = {{0.0f, 2.5f, 4.0f}, {0.0f, 1.0f, 0.0f}};
    LabSource source;
    std::string reason;
    ASSERT_TRUE(loadLabSource(options, source, reason)) << reason;
    ASSERT_EQ(source.objects.size(), 3u);
    LabScene scene = makeLabSceneOf(source, options);
    const TruthScenePtr rays = makeTruthScene(source.mesh, source.report.orientation);
    ASSERT_TRUE(rays);
    expectTruth(scene, *rays, options.camera, "nodes.gltf");
}

// The selected object is outlined in its colour over the frame, and only it: none at start,
// object 0 on the left half of the window, object 1 on the right.
TEST_F(SceneMasks, TheSelectedObjectAloneIsOutlined)
{
    const std::string path = folder + "/two.json";
    std::ofstream(path) << R"({"objects": [
        {"mesh": "cube.off", "position": [-1.5, 0, 0], "size": 1},
        {"mesh": "sphere966.off", "position": [1.5, 0, 0], "size": 1}]})";
    LabOptions options;
    options.sceneFile = path;
    options.width = options.height = size;
    LabSource source;
    SceneFile file;
    std::string reason;
    ASSERT_TRUE(loadLabSceneFile(options, source, file, reason)) << reason;
    LabScene scene = makeLabSceneOf(source, options);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, 1.0f, true);
    control.markers = false;
    control.hud = false;
    struct Case
    {
        int object;
        int fromX, toX; // where every outline pixel lies
    };
    for (const Case c : {Case{-1, 0, 0}, Case{0, 0, size / 2}, Case{1, size / 2, size}})
    {
        control.selectedObject = c.object;
        drawLabFrame(views, scene, control, -1.0, nullptr);
        std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int outlined = 0, astray = 0;
        for (int p = 0; p < size * size; p++)
        {
            const unsigned char* px = &rgb[std::size_t(p) * 3];
            if (px[0] == objectOutlineColour.r && px[1] == objectOutlineColour.g &&
                px[2] == objectOutlineColour.b)
            {
                outlined++;
                astray += p % size < c.fromX || p % size >= c.toX;
            }
        }
        EXPECT_EQ(astray, 0) << "object " << c.object;
        if (c.object < 0)
        {
            EXPECT_EQ(outlined, 0);
        }
        else
        {
            EXPECT_GT(outlined, 40) << "object " << c.object;
        }
    }
}
} // namespace
