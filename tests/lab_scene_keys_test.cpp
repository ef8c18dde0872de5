// The scene object keys: ] and [ select, Shift + arrows move, , and . turn, each with its line.
#include "lab/core/input.h"
#include "lab/core/objects.h"
#include "lab/core/source.h"

#include "box_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Two unit boxes on the floor, at x = -2 and x = 2; the scene's unit 1.
LabScene twoBoxes()
{
    LabSource source;
    for (const float x : {-2.0f, 2.0f})
    {
        LabObject o;
        addBox(o.unplaced, {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, true});
        o.placed.position = {x, 0.0f, 0.0f};
        o.placed.size = 1.0f;
        o.mesh = placeObject(o.unplaced, o.placed);
        const PolygonEdges edges = buildPolygonEdges(o.mesh.faceStarts.data(),
                                                     o.mesh.faceCorners.data(), o.mesh.faceCount());
        o.report = reportMesh(o.mesh, edges, 0);
        source.objects.push_back(o);
    }
    Orientation whole;
    source.mesh = joinObjects(source.objects, whole);
    source.report.orientation = whole;
    return makeLabSceneOf(source, LabOptions());
}

struct Press
{
    int key; // a typed character, or a special key with special
    bool special;
    bool shift;
    const char* line;
};

TEST(SceneKeys, SelectMoveAndTurnEachPrintTheObjectsLine)
{
    LabScene scene = twoBoxes();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Press presses[] = {
        // Nothing selected at start.
        {'.', false, false, "no object selected"},
        {specialKeyRight, true, true, "no object selected"},
        {']', false, false, "object 0 at (-2.00, 0.00, 0.00) turned 0.00"},
        {']', false, false, "object 1 at (2.00, 0.00, 0.00) turned 0.00"},
        {']', false, false, "object 0 at (-2.00, 0.00, 0.00) turned 0.00"},
        {'[', false, false, "object 1 at (2.00, 0.00, 0.00) turned 0.00"},
        {specialKeyLeft, true, true, "object 1 at (1.75, 0.00, 0.00) turned 0.00"},
        {specialKeyDown, true, true, "object 1 at (1.75, 0.00, 0.25) turned 0.00"},
        {specialKeyUp, true, true, "object 1 at (1.75, 0.00, 0.00) turned 0.00"},
        {'.', false, false, "object 1 at (1.75, 0.00, 0.00) turned 15.00"},
        {',', false, false, "object 1 at (1.75, 0.00, 0.00) turned 0.00"},
        {',', false, false, "object 1 at (1.75, 0.00, 0.00) turned -15.00"},
        // Page Up with Shift is still the light's key; the arrows alone move the light.
        {specialKeyPageUp, true, true, "light 0 at (-3.00, 6.25, 2.00)"},
        {specialKeyRight, true, false, "light 0 at (-2.75, 6.25, 2.00)"},
        {'[', false, false, "object 0 at (-2.00, 0.00, 0.00) turned 0.00"},
    };
    for (const Press& p : presses)
    {
        const std::string line =
            p.special ? (p.shift ? pressShiftSpecialKey(control, scene, p.key)
                                 : pressSpecialKey(control, scene, p.key))
                            .line
                      : pressKey(control, scene, static_cast<unsigned char>(p.key)).line;
        EXPECT_EQ(line, p.line);
    }
    // The moves reached the mesh: object 1 stands at x 1.75, turned -15 degrees, so its turned
    // box's side of 1 is the cube's diagonal footprint and its height smaller; object 0 as it
    // was.
    const Bounds moved = meshBounds(
        [&]
        {
            Mesh m;
            m.positions = scene.mesh->parts[1].shadow.positions;
            m.faceStarts = scene.mesh->parts[1].shadow.faceStarts;
            m.faceCorners = scene.mesh->parts[1].shadow.faceCorners;
            return m;
        }());
    EXPECT_NEAR((moved.min.x + moved.max.x) / 2.0f, 1.75f, 1e-6f);
    const double r = 15.0 * M_PI / 180.0;
    EXPECT_NEAR(moved.max.y, 1.0 / (std::cos(r) + std::sin(r)), 1e-6);
    EXPECT_EQ(scene.mesh->parts[0].shadow.positions[0].x, -2.5f);
}

// With one mesh there are no objects: the keys say so, and Shift + arrows move the light.
TEST(SceneKeys, OneMeshHasNoObjects)
{
    LabScene scene = makeLabScene(cubeMesh(), Orientation::outwardCw, LabOptions());
    LabControl control = makeLabControl(scene, 1.0f, true);
    const unsigned long serial = scene.mesh->serial;
    for (const unsigned char key : {']', '[', ',', '.'})
    {
        EXPECT_EQ(pressKey(control, scene, key).line, "no scene objects");
    }
    EXPECT_EQ(pressShiftSpecialKey(control, scene, specialKeyLeft).line,
              "light 0 at (-3.25, 6.00, 2.00)");
    EXPECT_EQ(scene.mesh->serial, serial);
}
} // namespace
