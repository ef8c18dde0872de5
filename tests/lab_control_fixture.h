// What the tests of the lab's controls share: the scene they press keys in and their checks of
// points and distances.
#pragma once

#include "lab/core/scene_state.h"
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

inline double distance(const Camera& c)
{
    return std::sqrt(std::pow(double(c.eye.x) - c.target.x, 2) +
                     std::pow(double(c.eye.y) - c.target.y, 2) +
                     std::pow(double(c.eye.z) - c.target.z, 2));
}

inline void expectNear(const Vec3& got, const Vec3& want, double tolerance = 1e-5)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Two lights, the options' defaults, light 0 selected.
inline LabScene twoLights()
{
    LabScene scene;
    scene.lights = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}};
    scene.lightOn = {true, true};
    scene.camera = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    scene.choice.method = Method::autoSelect;
    return scene;
}
