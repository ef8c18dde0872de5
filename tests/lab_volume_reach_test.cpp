// Which lights a clamped session counts with clamped volumes, method by method.
#include "lab/core/options.h"
#include "lab/core/scene_state.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

namespace
{
// The fitted cube, [-1, 1] x [1, 3] x [-1, 1], and the lab's default lights and eye: which
// lights a clamped session counts clamped, method by method.
TEST(VolumeReach, ClampedForEachLightWhereItCountsAsTheInfiniteVolume)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    LabScene scene = makeLabScene(cube, Orientation::outwardCw, LabOptions());
    const Counting pass = {Depth::pass, false};
    const Counting fail = {Depth::fail, false};
    struct Case
    {
        const char* name;
        Camera camera;
        Vec3 light0;
        VolumeReach session;
        Counting counting;
        VolumeReach want;
    };
    const Camera start = scene.camera;
    // Under the floor, inside light 0's infinite volume, looking up at the cube.
    const Camera under = {{1.5f, -1.0f, -1.0f}, {1.5f, 2.0f, -1.5f}};
    const Camera high = {{0.0f, 40.0f, 0.1f}, {0.0f, 0.0f, 0.0f}};
    const Case cases[] = {
        {"default, depth-pass", start, scene.lights[0], VolumeReach::clamped, pass,
         VolumeReach::clamped},
        {"default, depth-fail", start, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::clamped},
        {"asked infinite", start, scene.lights[0], VolumeReach::infinite, fail,
         VolumeReach::infinite},
        {"light under the top",
         start,
         {-3.0f, 2.9f, 2.0f},
         VolumeReach::clamped,
         fail,
         VolumeReach::infinite},
        {"under the floor, depth-pass", under, scene.lights[0], VolumeReach::clamped, pass,
         VolumeReach::infinite},
        {"under the floor, depth-fail", under, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::clamped},
        {"too high to part floor and plane", high, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::infinite},
    };
    for (const Case& c : cases)
    {
        scene.camera = c.camera;
        scene.lights[0] = c.light0;
        scene.volumeReach = c.session;
        EXPECT_EQ(reachForLight(scene, 0, c.counting), c.want) << c.name;
    }
}
} // namespace
