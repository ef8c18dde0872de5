// The lights moving as umbrascope's do, step by step, and the eye put at a light: pure
// arithmetic on the scene's lights and camera.
#pragma once

#include "scene/camera.h"
#include "scene/mesh.h"

#include <vector>

// Where the motion stands, as umbrascope's animation keeps it: whether light 0 rises (its y
// changes by 0.2 times the scale a step, up or down) and light 1's orbit angle in radians,
// within [0, 6.28].
struct LightMotion
{
    bool rising = true;
    float angle1 = 0.0f;
};

// One step of umbrascope's animation, its lengths times scale (the scene's unit, 1 for a fitted
// mesh): light 1's angle grows by 0.02 (less 6.28 past 6.28) and its x and z go to 5 cos and
// 5 sin of it, its y kept; light 0's y grows by its speed, which turns past 10 and below 4.
// Lights past the second stay where they are; with scale 1 every value is umbrascope's, bit
// for bit.
void stepLightMotion(LightMotion& motion, std::vector<Vec3>& lights, float scale);

// steps steps of stepLightMotion from motion as it stands.
void advanceLights(LightMotion& motion, std::vector<Vec3>& lights, float scale, int steps);

// The eye at light, looking at the centre of box; false (camera untouched) when the light is
// that centre, where no direction of view exists.
bool lightsEyeCamera(const Vec3& light, const Bounds& box, Camera& camera);
