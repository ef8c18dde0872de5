// A scene's objects: placing, their folders, joining, their volumes built one by one.
#include "lab/core/objects.h"
#include "lab/core/source.h"

#include "box_pieces.h"
#include "lab_scene_gltf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
Mesh boxMesh(Vec3 min, Vec3 max, bool ccw)
{
    Mesh mesh;
    addBox(mesh, {min, max, ccw});
    return mesh;
}

// The box's five faces but its top: open.
Mesh openBox(Vec3 min, Vec3 max)
{
    const Mesh box = boxMesh(min, max, true);
    Mesh open;
    open.positions = box.positions;
    for (int f = 0; f < box.faceCount(); f++)
    {
        if (f != 3)
        {
            addFace(open, box.corners(f), box.cornerCount(f));
        }
    }
    return open;
}

// The object of mesh placed where it already is: its size its box's largest side, its position
// its box's bottom centre (exact for these boxes).
LabObject objectOf(const Mesh& mesh)
{
    LabObject o;
    const Bounds b = meshBounds(mesh);
    o.placed.size = std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
    o.placed.position = {(b.min.x + b.max.x) / 2.0f, b.min.y, (b.min.z + b.max.z) / 2.0f};
    o.unplaced = mesh;
    o.mesh = placeObject(mesh, o.placed);
    for (std::size_t i = 0; i < mesh.positions.size(); i++)
    {
        EXPECT_EQ(o.mesh.positions[i].x, mesh.positions[i].x);
        EXPECT_EQ(o.mesh.positions[i].y, mesh.positions[i].y);
        EXPECT_EQ(o.mesh.positions[i].z, mesh.positions[i].z);
    }
    const PolygonEdges edges =
        buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
    o.report = reportMesh(mesh, edges, 0);
    return o;
}

// The box 0 <= x <= 2, 0 <= y <= 1, 0 <= z <= 4 with position 0 at its minimum (addBox's
// corner order: x + 2 y + 4 z), so where corner 1 (+x) goes shows the turn's direction.
TEST(PlaceObject, TurnsScalesAndSetsTheBoxsBottomCentre)
{
    const Mesh box = boxMesh({0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 4.0f}, true);
    struct Case
    {
        SceneObject placed;
        Bounds want;
        Vec3 corner1; // where position 1, (2, 0, 0) before, lands
    };
    const Case cases[] = {
        // The defaults: largest side 2, bottom centre at the origin.
        {{"", {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, UpAxis::y},
         {{-0.5f, 0.0f, -1.0f}, {0.5f, 0.5f, 1.0f}},
         {0.5f, 0.0f, -1.0f}},
        {{"", {3.0f, 1.0f, -2.0f}, 4.0f, 0.0f, UpAxis::y},
         {{2.0f, 1.0f, -4.0f}, {4.0f, 2.0f, 0.0f}},
         {4.0f, 1.0f, -4.0f}},
        // 90 degrees: +x goes to -z; the turned box's sides are 4 in x and 2 in z.
        {{"", {0.0f, 0.0f, 0.0f}, 2.0f, 90.0f, UpAxis::y},
         {{-1.0f, 0.0f, -0.5f}, {1.0f, 0.5f, 0.5f}},
         {-1.0f, 0.0f, -0.5f}},
        {{"", {1.0f, 0.0f, 1.0f}, 8.0f, -90.0f, UpAxis::y},
         {{-3.0f, 0.0f, -1.0f}, {5.0f, 2.0f, 3.0f}},
         {5.0f, 0.0f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        const Mesh placed = placeObject(box, c.placed);
        const Bounds got = meshBounds(placed);
        const std::string label =
            "turn " + std::to_string(c.placed.turn) + ", size " + std::to_string(c.placed.size);
        EXPECT_NEAR(got.min.x, c.want.min.x, 1e-6) << label;
        EXPECT_NEAR(got.min.z, c.want.min.z, 1e-6) << label;
        EXPECT_NEAR(got.max.x, c.want.max.x, 1e-6) << label;
        EXPECT_NEAR(got.max.z, c.want.max.z, 1e-6) << label;
        // Heights are never turned: exact.
        EXPECT_EQ(got.min.y, c.want.min.y) << label;
        EXPECT_EQ(got.max.y, c.want.max.y) << label;
        EXPECT_NEAR(placed.positions[1].x, c.corner1.x, 1e-6) << label;
        EXPECT_NEAR(placed.positions[1].z, c.corner1.z, 1e-6) << label;
        EXPECT_EQ(placed.faceCorners, box.faceCorners) << label;
    }
}

// A turn of 45 degrees makes the box's footprint a diamond: its largest side is the diagonal.
TEST(PlaceObject, SizeIsTheTurnedBoxsLargestSide)
{
    const Mesh box = boxMesh({0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, true);
    const Mesh placed = placeObject(box, {"", {0.0f, 0.0f, 0.0f}, 2.0f, 45.0f, UpAxis::y});
    const Bounds got = meshBounds(placed);
    EXPECT_NEAR(got.max.x - got.min.x, 2.0, 1e-6);
    EXPECT_NEAR(got.max.z - got.min.z, 2.0, 1e-6);
    EXPECT_NEAR(got.max.y, 0.5 * 2.0 / std::sqrt(2.0), 1e-6);
}

// A folder of the test's own: scene/ with a mesh and links in and out, samples/ beside it.
struct Folders
{
    std::string root, scene, samples;
    Folders()
    {
        char pattern[] = "/tmp/lab_scene_objects_XXXXXX";
        root = mkdtemp(pattern);
        scene = root + "/scene";
        samples = root + "/samples";
        mkdir(scene.c_str(), 0700);
        mkdir((scene + "/sub").c_str(), 0700);
        mkdir(samples.c_str(), 0700);
        for (const std::string& f : {scene + "/a.off", scene + "/sub/b.off", samples + "/s.off",
                                     samples + "/a.off", root + "/outside.off"})
        {
            std::ofstream(f) << "OFF\n";
        }
        symlink((root + "/outside.off").c_str(), (scene + "/out.off").c_str());
        symlink("a.off", (scene + "/in.off").c_str());
        symlink("..", (scene + "/up").c_str());
    }
    ~Folders()
    {
        const std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};

TEST(SceneMeshes, AreReadOnlyFromTheScenesFolderOrTheSamples)
{
    const Folders f;
    struct Case
    {
        std::string name;
        std::string path; // empty: refused
        std::string reason;
    };
    const Case cases[] = {
        // The scene's folder first, then the samples'.
        {"a.off", f.scene + "/a.off", ""},
        {"sub/b.off", f.scene + "/sub/b.off", ""},
        {"s.off", f.samples + "/s.off", ""},
        {"in.off", f.scene + "/a.off", ""},
        {"/etc/passwd", "",
         "'/etc/passwd' must be a name relative to the scene's folder, without '..'"},
        {"../outside.off", "",
         "'../outside.off' must be a name relative to the scene's folder, without '..'"},
        {"sub/../a.off", "",
         "'sub/../a.off' must be a name relative to the scene's folder, without '..'"},
        // Links that lead out are refused, whichever part of the name they are.
        {"out.off", "", "'out.off' leads outside the folder " + f.scene},
        {"up/outside.off", "", "'up/outside.off' leads outside the folder " + f.scene},
        {"none.off", "",
         "'none.off' is in neither the scene's folder " + f.scene + " nor the samples folder " +
             f.samples},
    };
    for (const Case& c : cases)
    {
        std::string path, reason;
        const bool found = resolveSceneMesh(c.name, f.scene, f.samples, path, reason);
        EXPECT_EQ(found, !c.path.empty()) << c.name;
        EXPECT_EQ(found ? path : reason, found ? c.path : c.reason) << c.name;
    }
}

// Object 1 is wound clockwise, object 2 is open: each keeps its own in the joined mesh and
// in its part, and the parts' triangles are the joined mesh's, renumbered.
TEST(SceneObjects, EachKeepsItsOwnWindingAndClosednessInTheJoinedMesh)
{
    LabSource source;
    source.objects = {objectOf(boxMesh({-3.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 1.0f}, true)),
                      objectOf(boxMesh({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, false)),
                      objectOf(openBox({2.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f}))};
    ASSERT_EQ(source.objects[1].report.orientation, Orientation::outwardCw);
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    EXPECT_EQ(whole, Orientation::none);
    source.report.orientation = whole;
    // Every polygon of the joined mesh turns counter-clockwise seen from outside.
    const Mesh firstTwo = joinObjects({source.objects[0], source.objects[1]}, whole);
    EXPECT_EQ(whole, Orientation::outwardCcw);
    EXPECT_GT(signedVolume(firstTwo), 0.0);

    const LabScene scene = makeLabSceneOf(source, LabOptions());
    const LabMesh& mesh = *scene.mesh;
    ASSERT_EQ(mesh.parts.size(), 3u);
    EXPECT_FALSE(mesh.shadow.closed);
    const bool closed[] = {true, true, false};
    std::vector<int> renumbered;
    for (std::size_t k = 0; k < 3; k++)
    {
        const LabMeshPart& part = mesh.parts[k];
        EXPECT_EQ(part.shadow.closed, closed[k]) << "object " << k;
        EXPECT_EQ(part.firstTriangle * 3, int(renumbered.size()));
        for (int t : part.shadow.triangles)
        {
            renumbered.push_back(t + part.firstPosition);
        }
        for (std::size_t p = 0; p < part.shadow.planes.size(); p++)
        {
            EXPECT_EQ(part.shadow.planes[p], mesh.shadow.planes[4 * part.firstFace + p]);
        }
    }
    EXPECT_EQ(renumbered, mesh.shadow.triangles);
}

// Closed objects' shadow meshes joined as they are give what makeShadowMesh gives of their
// joining, but for the order of the edges.
TEST(SceneObjects, ClosedPartsJoinAsTheirJoiningWouldBeMade)
{
    LabSource source;
    source.objects = {objectOf(boxMesh({-3.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 1.0f}, true)),
                      objectOf(boxMesh({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, false)),
                      objectOf(boxMesh({1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 3.0f}, true))};
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    source.report.orientation = whole;
    const LabScene scene = makeLabSceneOf(source, LabOptions());
    const ShadowMesh& got = scene.mesh->shadow;
    const ShadowMesh want = makeShadowMesh(source.mesh, whole);
    ASSERT_TRUE(want.closed);
    EXPECT_TRUE(got.closed);
    EXPECT_EQ(got.faceStarts, want.faceStarts);
    EXPECT_EQ(got.faceCorners, want.faceCorners);
    EXPECT_EQ(got.planes, want.planes);
    EXPECT_EQ(got.triangles, want.triangles);
    EXPECT_EQ(got.firstTriangle, want.firstTriangle);
    EXPECT_EQ(got.positions.size(), want.positions.size());
    const auto sorted = [](const ShadowMesh& m)
    {
        std::vector<std::array<int, 4>> edges;
        for (const EdgeFaces& e : m.edges)
        {
            edges.push_back({e.v0, e.v1, e.faceA, e.faceB});
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    };
    EXPECT_EQ(sorted(got), sorted(want));
    EXPECT_EQ(scene.mesh->box.max.z, 3.0f);
}

// Built object by object, a closed box beside an open one casts the sides it casts alone:
// once per silhouette edge, where the open mesh's sheets path would double a closed one's.
TEST(SceneObjects, AVolumeIsEachObjectsOwnJoined)
{
    LabSource source;
    source.objects = {objectOf(boxMesh({-3.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 1.0f}, false)),
                      objectOf(openBox({2.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 1.0f}))};
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    source.report.orientation = whole;
    const LabScene scene = makeLabSceneOf(source, LabOptions());
    const LabMesh& mesh = *scene.mesh;
    const Vec3 light = {0.0f, 6.0f, 0.5f};
    for (const VolumeReach reach : {VolumeReach::infinite, VolumeReach::clamped})
    {
        LightVolume joined, alone[2], sheets;
        buildLabVolume(mesh, light, true, joined, 1, reach);
        std::size_t sides = 0, lightCap = 0, darkCap = 0, turned = 0;
        for (int k = 0; k < 2; k++)
        {
            buildLightVolume(mesh.parts[std::size_t(k)].shadow, light, true, alone[k], 1, reach);
            sides += alone[k].sides.size();
            lightCap += alone[k].lightCap.size();
            darkCap += alone[k].darkCap.size();
            turned += alone[k].turnedLightCap;
            EXPECT_EQ(alone[k].reach, reach);
        }
        EXPECT_EQ(joined.reach, reach);
        EXPECT_EQ(joined.sides.size(), sides);
        EXPECT_EQ(joined.lightCap.size(), lightCap);
        EXPECT_EQ(joined.darkCap.size(), darkCap);
        EXPECT_EQ(joined.turnedLightCap, turned);
        // The closed box's sides come first and are its own alone, bit for bit.
        EXPECT_TRUE(std::equal(alone[0].sides.begin(), alone[0].sides.end(), joined.sides.begin()));
        // Its silhouette edges carry multiplicity 1 beside the sheets' own.
        ASSERT_EQ(joined.multiplicity.size(), joined.silhouette.size() / 2);
        EXPECT_EQ(joined.multiplicity[0], 1);
        // Object 1's light cap numbers its corners after object 0's 12 triangles; its dark cap
        // its positions after object 0's 8.
        const unsigned firstOfObject1 =
            unsigned(alone[0].lightCap.size() - alone[0].turnedLightCap);
        EXPECT_EQ(joined.lightCap[firstOfObject1], alone[1].lightCap[0] + 36u);
        EXPECT_EQ(joined.darkCap[alone[0].darkCap.size()], alone[1].darkCap[0] + 8u);
        // The whole as one set of sheets counts the closed box twice over.
        buildLightVolume(mesh.shadow, light, true, sheets, 1, reach);
        EXPECT_GT(sheets.sides.size(), joined.sides.size());
    }
    // A light above the closed box but below the open one's top clamps neither: the box's
    // sides are those it casts to infinity.
    const Vec3 low = {-2.5f, 1.5f, 0.5f};
    LightVolume lowJoined, lowBox;
    buildLabVolume(mesh, low, true, lowJoined, 1, VolumeReach::clamped);
    buildLightVolume(mesh.parts[0].shadow, low, true, lowBox, 1, VolumeReach::infinite);
    EXPECT_EQ(lowJoined.reach, VolumeReach::infinite);
    EXPECT_TRUE(std::equal(lowBox.sides.begin(), lowBox.sides.end(), lowJoined.sides.begin()));
}

// Placing one object again makes a new mesh in which only that object moved, from its own
// unplaced mesh (placed twice over, it would not land where it is told).
TEST(SceneObjects, PlacingOneAgainMovesItAlone)
{
    LabSource source;
    source.objects = {objectOf(boxMesh({-3.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 1.0f}, true)),
                      objectOf(boxMesh({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, false))};
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    source.report.orientation = whole;
    LabScene scene = makeLabSceneOf(source, LabOptions());
    const std::shared_ptr<const LabMesh> before = scene.mesh;

    SceneObject moved = before->parts[1].placed;
    moved.position = {4.0f, 0.5f, -1.0f};
    moved.turn = 90.0f;
    ASSERT_TRUE(placeSceneObject(scene, 1, moved));
    EXPECT_NE(scene.mesh->serial, before->serial);
    EXPECT_EQ(scene.mesh->parts[1].placed.position.x, 4.0f);
    EXPECT_EQ(scene.mesh->parts[0].shadow.positions.size(), 8u);
    for (std::size_t i = 0; i < 8; i++)
    {
        EXPECT_EQ(scene.mesh->parts[0].shadow.positions[i].x,
                  before->parts[0].shadow.positions[i].x);
    }
    // The 1 x 2 x 1 box turned a quarter stays 1 x 2 x 1 in the joined mesh: its box is
    // 4 +- 0.5, 0.5 to 2.5, -1 +- 0.5; the first object's box and winding as they were.
    const Bounds box = scene.mesh->box;
    EXPECT_NEAR(box.max.x, 4.5, 1e-6);
    EXPECT_NEAR(box.max.y, 2.5, 1e-6);
    EXPECT_NEAR(box.min.z, -1.5, 1e-6);
    EXPECT_EQ(box.min.x, -3.0f);
    EXPECT_TRUE(scene.mesh->shadow.closed);
    // The clockwise box is still wound outward-ccw once moved.
    const ShadowMesh& part = scene.mesh->parts[1].shadow;
    Mesh movedBox;
    movedBox.positions = part.positions;
    movedBox.faceStarts = part.faceStarts;
    movedBox.faceCorners = part.faceCorners;
    EXPECT_NEAR(signedVolume(movedBox), 2.0, 1e-5);
    EXPECT_FALSE(placeSceneObject(scene, 2, moved));
}

// The three nodes' boxes joined span x -3..4, y 0..2, z -3..1: fitted as one mesh, scaled by
// 2 / 7 about x 0.5 and z -1 onto x = z = 0, lowest y 1. Each node an object, closed, in its
// world transform; one node alone stays one mesh.
TEST(GltfScene, EachMeshNodeIsAnObjectInItsWorldTransformFittedAsAWhole)
{
    char pattern[] = "/tmp/lab_scene_gltf_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    LabOptions options;
    options.meshFile = writeNodesGltf(folder);
    LabSource source;
    std::string reason;
    ASSERT_TRUE(loadLabSource(options, source, reason)) << reason;
    ASSERT_EQ(source.objects.size(), 3u);
    const double s = 2.0 / 7.0;
    struct Want
    {
        double minX, maxX, maxY, minZ;
    };
    // By their lowest x: node 0, node 3, node 1.
    const Want want[] = {{-3.5 * s, -2.5 * s, 1.0 + s, 1.0 * s},
                         {-0.5 * s, 0.0, 1.0 + 0.5 * s, -2.0 * s},
                         {2.5 * s, 3.5 * s, 1.0 + 2.0 * s, 1.0 * s}};
    std::vector<Bounds> boxes;
    for (const LabObject& o : source.objects)
    {
        EXPECT_TRUE(o.report.closed) << o.name;
        EXPECT_EQ(o.report.polygons, 12) << o.name;
        boxes.push_back(meshBounds(o.mesh));
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const Bounds& a, const Bounds& b) { return a.min.x < b.min.x; });
    for (std::size_t k = 0; k < 3; k++)
    {
        EXPECT_NEAR(boxes[k].min.x, want[k].minX, 1e-6) << k;
        EXPECT_NEAR(boxes[k].max.x, want[k].maxX, 1e-6) << k;
        EXPECT_NEAR(boxes[k].min.y, 1.0, 1e-6) << k;
        EXPECT_NEAR(boxes[k].max.y, want[k].maxY, 1e-6) << k;
        EXPECT_NEAR(boxes[k].min.z, want[k].minZ, 1e-6) << k;
    }
    EXPECT_TRUE(source.report.closed);
    EXPECT_EQ(source.report.polygons, 36);
    const LabScene scene = makeLabSceneOf(source, options);
    EXPECT_EQ(scene.mesh->parts.size(), 3u);

    options.meshFile = writeNodesGltf(folder, true);
    LabSource single;
    ASSERT_TRUE(loadLabSource(options, single, reason)) << reason;
    EXPECT_TRUE(single.objects.empty());
    EXPECT_EQ(single.report.polygons, 12);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

// Kept volumes: a light's volume is rebuilt for the parts that moved, all of them when the
// light moved or the caps or reach changed; joined, it is the volume built afresh.
TEST(SceneObjects, MovingOneObjectRebuildsItsVolumesAlone)
{
    LabSource source;
    source.objects = {objectOf(boxMesh({-3.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 1.0f}, true)),
                      objectOf(openBox({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f})),
                      objectOf(boxMesh({2.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f}, false))};
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    source.report.orientation = whole;
    LabScene scene = makeLabSceneOf(source, LabOptions());
    std::vector<LabPartVolume> kept;
    LightVolume volume, fresh;
    Vec3 light = {0.5f, 6.0f, 0.5f};
    const auto build = [&](bool caps, VolumeReach reach)
    {
        const int built = buildLabVolume(*scene.mesh, light, caps, volume, 1, reach,
                                         VolumeSource::silhouette, &kept);
        buildLabVolume(*scene.mesh, light, caps, fresh, 1, reach);
        EXPECT_EQ(volume.sides, fresh.sides);
        EXPECT_EQ(volume.silhouette, fresh.silhouette);
        EXPECT_EQ(volume.lightCap, fresh.lightCap);
        EXPECT_EQ(volume.darkCap, fresh.darkCap);
        EXPECT_EQ(volume.farPositions, fresh.farPositions);
        return built;
    };
    EXPECT_EQ(build(true, VolumeReach::clamped), 3);
    EXPECT_EQ(build(true, VolumeReach::clamped), 0);
    SceneObject moved = scene.mesh->parts[1].placed;
    moved.position.z = 2.0f;
    ASSERT_TRUE(placeSceneObject(scene, 1, moved));
    EXPECT_EQ(build(true, VolumeReach::clamped), 1);
    EXPECT_EQ(build(false, VolumeReach::clamped), 3);
    EXPECT_EQ(build(false, VolumeReach::infinite), 3);
    light.x = 0.75f;
    EXPECT_EQ(build(false, VolumeReach::infinite), 3);
    EXPECT_EQ(build(false, VolumeReach::infinite), 0);
}

TEST(SceneSettings, TheCommandLineWinsOverTheSceneFile)
{
    SceneFile file;
    file.lights = {{0.0f, 9.0f, 0.0f}, {1.0f, 9.0f, 0.0f}, {2.0f, 9.0f, 0.0f}};
    file.hasCamera = true;
    file.camera = {{5.0f, 5.0f, 5.0f}, {0.0f, 0.0f, 0.0f}};
    std::string reason;
    LabOptions fromFile;
    fromFile.maskLight = 2;
    ASSERT_TRUE(takeSceneSettings(file, fromFile, reason)) << reason;
    EXPECT_EQ(fromFile.lights.size(), 3u);
    EXPECT_EQ(fromFile.camera.eye.x, 5.0f);

    LabOptions given;
    given.lightsGiven = given.cameraGiven = true;
    given.lights = {{0.0f, 3.0f, 0.0f}};
    given.maskLight = 2;
    EXPECT_FALSE(takeSceneSettings(file, given, reason));
    EXPECT_EQ(reason, "light index out of range: 2 (lights 0 to 0)");
    EXPECT_EQ(given.lights.size(), 1u);
    EXPECT_EQ(given.camera.eye.x, LabOptions().camera.eye.x);
}
} // namespace
