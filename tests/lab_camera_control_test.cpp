// The camera's orbit, pan and zoom under the pointer and the wheel.
#include "lab/core/camera_control.h"
#include "lab_control_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Five units in front of the target on +z: the view's side vector is +x, its up vector +y.
const Camera front = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}};

TEST(OrbitCamera, HalfADegreePerPixelAboutTheTargetsVerticalAndInElevation)
{
    const double s89 = 5.0 * std::sin(89.0 * pi / 180.0);
    const double c89 = 5.0 * std::cos(89.0 * pi / 180.0);
    struct Case
    {
        const char* what;
        int dx, dy;
        Vec3 eye;
    };
    const Case cases[] = {
        // The scene turns with the pointer: dragged right, the eye goes round to the left (-x).
        {"right by 90 degrees", 180, 0, {-5.0f, 0.0f, 0.0f}},
        {"left by 90 degrees", -180, 0, {5.0f, 0.0f, 0.0f}},
        {"half a turn", 360, 0, {0.0f, 0.0f, -5.0f}},
        // Dragged down, the near side of the scene goes down: the eye rises.
        {"down by 30 degrees", 0, 60, {0.0f, 2.5f, float(5.0 * std::sqrt(3.0) / 2.0)}},
        {"up by 30 degrees", 0, -60, {0.0f, -2.5f, float(5.0 * std::sqrt(3.0) / 2.0)}},
        {"held at 89 degrees up", 0, 1000, {0.0f, float(s89), float(c89)}},
        {"held at 89 degrees down", 0, -1000, {0.0f, float(-s89), float(c89)}},
        // 45 degrees round to +x and 45 up: 5 cos 45 = 3.5355 across, half of it on x and z.
        {"both at once", -90, 90, {2.5f, float(5.0 * std::sqrt(0.5)), 2.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Camera got = orbitCamera(front, c.dx, c.dy);
        expectNear(got.eye, c.eye);
        expectNear(got.target, front.target, 0.0);
    }
}

TEST(OrbitCamera, KeepsTheDistanceAboutAnOffsetTarget)
{
    const Camera start = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    for (const auto& [dx, dy] : {std::pair{37, -12}, {-500, 400}, {3, 3}, {0, 0}})
    {
        const Camera got = orbitCamera(start, dx, dy);
        EXPECT_NEAR(distance(got), distance(start), 1e-5);
        expectNear(got.target, start.target, 0.0);
    }
    // No drag is no move, to float precision.
    expectNear(orbitCamera(start, 0, 0).eye, start.eye, 1e-6);
}

TEST(OrbitCamera, EyeStraightAboveIsPulledBackTo89DegreesAndEyeOnTargetStays)
{
    const Camera above = {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Camera got = orbitCamera(above, 0, 0);
    EXPECT_NEAR(std::atan2(got.eye.y, std::hypot(got.eye.x, got.eye.z)) * 180.0 / pi, 89.0, 1e-4);

    const Camera onTarget = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}};
    expectNear(orbitCamera(onTarget, 50, 50).eye, onTarget.eye, 0.0);
}

TEST(TurnCamera, TurnsAsAnOrbitToTheLeftKeepingTheHeightExactly)
{
    const Camera start = {{1.0f, 4.0f, 8.0f}, {0.5f, 1.5f, -0.25f}};
    const Camera above = {{0.0f, 5.0f, 0.01f}, {0.0f, 0.0f, 0.0f}}; // beyond orbit's 89 degrees
    struct Case
    {
        const char* what;
        Camera camera;
        double degrees;
    };
    const Case cases[] = {
        {"a quarter turn", front, 90.0},     {"a quarter turn back", front, -90.0},
        {"one degree", start, 1.0},          {"half a turn", start, 180.0},
        {"a degree and a half", start, 1.5}, {"steep eye", above, 30.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Camera got = turnCamera(c.camera, c.degrees);
        // A drag to the left by twice the degrees in pixels, at a height orbit keeps.
        if (c.camera.eye.y < 4.99f)
        {
            expectNear(got.eye, orbitCamera(c.camera, int(-2.0 * c.degrees), 0).eye, 1e-5);
        }
        EXPECT_EQ(got.eye.y, c.camera.eye.y);
        EXPECT_NEAR(
            std::hypot(got.eye.x - got.target.x, got.eye.z - got.target.z),
            std::hypot(c.camera.eye.x - c.camera.target.x, c.camera.eye.z - c.camera.target.z),
            1e-5);
        expectNear(got.target, c.camera.target, 0.0);
    }
    // Turned a degree a frame for a whole turn, each step rounded to float: back where it began.
    Camera turned = start;
    for (int frame = 0; frame < 360; frame++)
    {
        turned = turnCamera(turned, 1.0);
    }
    expectNear(turned.eye, start.eye, 1e-4);
}

TEST(PanCamera, MovesEyeAndTargetTogetherSoTheSceneFollowsThePointer)
{
    struct Case
    {
        const char* what;
        int dx, dy;
        Vec3 move; // 0.002 x distance 5 = 0.01 per pixel
    };
    const Case cases[] = {
        {"right: the camera goes left", 100, 0, {-1.0f, 0.0f, 0.0f}},
        {"down: the camera goes up", 0, 100, {0.0f, 1.0f, 0.0f}},
        {"both", -50, -20, {0.5f, -0.2f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Camera got = panCamera(front, c.dx, c.dy);
        expectNear(got.eye,
                   {front.eye.x + c.move.x, front.eye.y + c.move.y, front.eye.z + c.move.z});
        expectNear(got.target, c.move);
    }

    // Looking straight down there is no side: sideways motion moves nothing, and nothing is NaN.
    const Camera down = {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Camera got = panCamera(down, 100, 0);
    expectNear(got.eye, down.eye, 0.0);
    expectNear(got.target, down.target, 0.0);
}

TEST(ZoomCamera, InMultipliesTheDistanceBy0_9AndOutDividesByIt)
{
    const Camera start = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    const Camera in = zoomCamera(start, true);
    EXPECT_NEAR(distance(in), distance(start) * 0.9, 1e-5);
    expectNear(in.target, start.target, 0.0);
    // Along the line to the target: the same direction.
    EXPECT_NEAR((in.eye.y - 1.5) / in.eye.z, 2.5 / 8.0, 1e-6);

    EXPECT_NEAR(distance(zoomCamera(start, false)), distance(start) / 0.9, 1e-5);
    expectNear(zoomCamera(in, false).eye, start.eye, 1e-5);

    // A step out past float's range would make the eye infinite: the camera stays.
    const Camera far = {{FLT_MAX, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    expectNear(zoomCamera(far, false).eye, far.eye, 0.0);
}
} // namespace
