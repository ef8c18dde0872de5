// umbrascope's scene state: the lights, their animation and the frame-rate count, apart from
// the callbacks so its shadow passes can read it without including them.
#pragma once

#include "scene/scene.h"

#include <cstdint>

// Scene state, written only by initScene, idle, keyboard and the frame accounting.
extern Vec3 lightPositions[2];     // light 0 bobs along y, light 1 orbits the y axis
extern bool lightEnabled[2];       // whether each light takes part in the frame
extern float light0Speed;          // change of light 0's y per animation step: 0.2 or -0.2
extern float light1Angle;          // light 1's orbit angle in radians, within [0, 6.28]
extern int frameCount;             // frames drawn since the last title update
extern std::uint32_t lastFpsTick;  // tick of the last title update
extern std::uint32_t lastAnimTick; // tick of the last animation step
extern char titleBuffer[128];      // the formatted window title
