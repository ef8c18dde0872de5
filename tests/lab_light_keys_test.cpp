// The arrows and Page Up / Page Down moving the selected light; modifiers alone doing nothing;
// F3 and F4 turning the far plane and the volumes' form.
#include "lab/core/input.h"
#include "lab_control_fixture.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <utility>

namespace
{
TEST(PressSpecialKey, ArrowsAndPagesMoveTheSelectedLightByAQuarterOfTheScale)
{
    LabScene scene = twoLights();
    // A mesh kept in its own coordinates: the scale is half its box's largest side.
    LabControl control = makeLabControl(scene, 2.0f, true);
    pressKey(control, scene, 'l');
    const std::pair<int, const char*> presses[] = {
        {GLUT_KEY_LEFT, "light 1 at (2.50, 5.00, -2.00)"},
        {GLUT_KEY_RIGHT, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_UP, "light 1 at (3.00, 5.00, -2.50)"},
        {GLUT_KEY_DOWN, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_PAGE_UP, "light 1 at (3.00, 5.50, -2.00)"},
        {GLUT_KEY_PAGE_DOWN, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_PAGE_DOWN, "light 1 at (3.00, 4.50, -2.00)"},
        {GLUT_KEY_F1, "help on"}, // F1 is the help, as h is
        {GLUT_KEY_F5, "special key 5 does nothing"},
        {GLUT_KEY_F1, "help off"},
        {GLUT_KEY_HOME, "special key 106 does nothing"},
        {GLUT_KEY_INSERT, "special key 108 does nothing"},
    };
    for (const auto& [key, line] : presses)
    {
        EXPECT_EQ(pressSpecialKey(control, scene, key).line, line) << key;
    }
    expectNear(scene.lights[1], {3.0f, 4.5f, -2.0f}, 0.0);
    expectNear(scene.lights[0], {-3.0f, 6.0f, 2.0f}, 0.0);

    // Modifiers alone are no key of their own: no line, nothing moved.
    for (int key : {GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R, GLUT_KEY_CTRL_L, GLUT_KEY_ALT_R})
    {
        EXPECT_EQ(pressSpecialKey(control, scene, key).line, "") << key;
    }
    expectNear(scene.lights[1], {3.0f, 4.5f, -2.0f}, 0.0);
}

// F2 switches the pipeline where a core profile context could be made; a shadow map, which
// has no fixed-function form, keeps the shaders.
TEST(PressSpecialKey, F2SwitchesThePipelineWhereShadersCanDraw)
{
    struct Case
    {
        bool available;
        bool shadowMap;
        const char* lines[2];
        Pipeline after[2];
    };
    const Case cases[] = {
        {true, false, {"pipeline shaders", "pipeline fixed"}, {Pipeline::shaders, Pipeline::fixed}},
        {false,
         false,
         {"pipeline shaders unavailable", "pipeline shaders unavailable"},
         {Pipeline::fixed, Pipeline::fixed}},
        {true,
         true,
         {"pipeline shaders", "pipeline shaders"},
         {Pipeline::shaders, Pipeline::shaders}},
    };
    for (const Case& c : cases)
    {
        LabScene scene = twoLights();
        scene.shadowMap = c.shadowMap;
        scene.pipeline = c.shadowMap ? Pipeline::shaders : Pipeline::fixed;
        LabControl control = makeLabControl(scene, 1.0f, true);
        control.shadersAvailable = c.available;
        for (int k = 0; k < 2; k++)
        {
            EXPECT_EQ(pressSpecialKey(control, scene, GLUT_KEY_F2).line, c.lines[k]);
            EXPECT_EQ(scene.pipeline, c.after[k]);
        }
    }
}

// F3 and F4 turn the far plane and what the volumes are formed from, each on its own, and
// back; neither moves a light.
TEST(PressSpecialKey, F3TurnsTheFarPlaneAndF4WhatTheVolumesAreFormedFrom)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    struct Press
    {
        int key;
        const char* line;
        FarPlane far;
        VolumeSource from;
    };
    const Press presses[] = {
        {GLUT_KEY_F3, "far clamp", FarPlane::clamp, VolumeSource::silhouette},
        {GLUT_KEY_F4, "volumes from polygons", FarPlane::clamp, VolumeSource::polygons},
        {GLUT_KEY_F3, "far infinite", FarPlane::infinite, VolumeSource::polygons},
        {GLUT_KEY_F4, "volumes from silhouette", FarPlane::infinite, VolumeSource::silhouette},
    };
    for (const Press& p : presses)
    {
        EXPECT_EQ(pressSpecialKey(control, scene, p.key).line, p.line);
        EXPECT_EQ(scene.farPlane, p.far) << p.line;
        EXPECT_EQ(scene.volumesFrom, p.from) << p.line;
    }
    expectNear(scene.lights[0], {-3.0f, 6.0f, 2.0f}, 0.0);
}
} // namespace
