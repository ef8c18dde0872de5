// The pointer's buttons and motion: drags that orbit and pan, the wheel's zoom.
#include "lab/core/camera_control.h"
#include "lab/core/input.h"
#include "lab_control_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(PressButton, ADragEndsWhereTheButtonComesUp)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    EXPECT_EQ(pressButton(control, scene, buttonLeft, true, 10, 10, false), "");
    EXPECT_TRUE(movePointer(control, scene, 50, 30));
    expectNear(scene.camera.eye, orbitCamera(start, 40, 20).eye, 0.0);
    // The release's position counts even when no motion event reported it.
    const std::string line = pressButton(control, scene, buttonLeft, false, 70, 40, false);
    expectNear(scene.camera.eye, orbitCamera(start, 60, 30).eye, 0.0);
    EXPECT_EQ(line, cameraLine(scene.camera));
    EXPECT_FALSE(movePointer(control, scene, 90, 90));

    struct Case
    {
        const char* what;
        int button;
        bool shift;
    };
    for (const Case& c :
         {Case{"right", buttonRight, false}, Case{"shift + left", buttonLeft, true}})
    {
        SCOPED_TRACE(c.what);
        const Camera before = scene.camera;
        pressButton(control, scene, c.button, true, 100, 100, c.shift);
        // Shift let go during the drag: still a pan.
        EXPECT_EQ(pressButton(control, scene, c.button, false, 130, 80, false),
                  cameraLine(panCamera(before, 30, -20)));
    }
}

TEST(PressButton, WheelZoomsOnPressOtherButtonsOnlyEndTheirOwnDrag)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    EXPECT_EQ(pressButton(control, scene, buttonWheelUp, true, 5, 5, false),
              cameraLine(zoomCamera(start, true)));
    EXPECT_EQ(pressButton(control, scene, buttonWheelUp, false, 5, 5, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonWheelDown, true, 5, 5, false),
              cameraLine(zoomCamera(zoomCamera(start, true), false)));
    EXPECT_EQ(pressButton(control, scene, buttonMiddle, true, 5, 5, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonMiddle, false, 5, 5, false), "");
    EXPECT_FALSE(movePointer(control, scene, 9, 9));

    // During an orbit, another button neither pans nor ends it.
    const Camera before = scene.camera;
    pressButton(control, scene, buttonLeft, true, 0, 0, false);
    EXPECT_EQ(pressButton(control, scene, buttonRight, true, 0, 0, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonRight, false, 20, 0, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonLeft, false, 20, 0, false),
              cameraLine(orbitCamera(before, 20, 0)));
}

TEST(PressButton, AZoomDuringADragIsKeptAndTheDragGoesOnFromIt)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    pressButton(control, scene, buttonLeft, true, 0, 0, false);
    movePointer(control, scene, 40, 0);
    const Camera turned = scene.camera;
    pressKey(control, scene, '+');
    const Camera zoomed = zoomCamera(turned, true);
    expectNear(scene.camera.eye, zoomed.eye, 0.0);

    // Released where the zoom happened: the zoom stays; further on, the orbit goes on from it.
    movePointer(control, scene, 40, 0);
    expectNear(scene.camera.eye, zoomed.eye, 1e-5);
    pressButton(control, scene, buttonLeft, false, 60, 0, false);
    expectNear(scene.camera.eye, orbitCamera(zoomed, 20, 0).eye, 0.0);
    EXPECT_NEAR(distance(scene.camera), distance(start) * 0.9, 1e-5);
}
} // namespace

namespace
{
// A left press and release at one spot with no motion away from it picks that pixel (rows from
// the bottom) and prints the camera line as any drag's end does; a drag, even one that comes
// back, a pan and the right button pick nothing; x clears the pick.
TEST(PressButton, AStillLeftClickPicksThePixelUnderIt)
{
    struct Case
    {
        const char* what;
        int button;
        bool shift;
        // Motion events between press and release, in order; -1 for none.
        int moveX, moveY, thenX, thenY;
        int upX, upY;
        bool picks;
    };
    const Case cases[] = {
        {"still left", buttonLeft, false, -1, -1, -1, -1, 30, 20, true},
        {"left moved nowhere", buttonLeft, false, 30, 20, -1, -1, 30, 20, true},
        {"left dragged", buttonLeft, false, -1, -1, -1, -1, 31, 20, false},
        {"left up back at the start", buttonLeft, false, 40, 25, -1, -1, 30, 20, false},
        {"left moved and back", buttonLeft, false, 40, 25, 30, 20, 30, 20, false},
        {"shift + left", buttonLeft, true, -1, -1, -1, -1, 30, 20, false},
        {"right", buttonRight, false, -1, -1, -1, -1, 30, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LabScene scene = twoLights();
        LabControl control = makeLabControl(scene, 1.0f, true);
        pressButton(control, scene, c.button, true, 30, 20, c.shift);
        if (c.moveX >= 0)
        {
            movePointer(control, scene, c.moveX, c.moveY);
        }
        if (c.thenX >= 0)
        {
            movePointer(control, scene, c.thenX, c.thenY);
        }
        const std::string line = pressButton(control, scene, c.button, false, c.upX, c.upY, false);
        EXPECT_EQ(line, cameraLine(scene.camera));
        EXPECT_EQ(control.picked, c.picks);
        EXPECT_EQ(control.storyDue, c.picks);
        if (c.picks)
        {
            EXPECT_EQ(control.pickX, 30);
            EXPECT_EQ(control.pickY, scene.height - 1 - 20);
            EXPECT_EQ(pressKey(control, scene, 'x').line, "inspector cleared");
            EXPECT_FALSE(control.picked);
        }
    }
}
} // namespace
