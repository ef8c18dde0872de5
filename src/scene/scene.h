// The occluder (a unit cube), the floor beneath it, and the drawing of both.
#pragma once

#include "scene/vec3.h"

// The cube's 8 corners: 0-3 the bottom loop (y = 1), 4-7 the top loop, k + 4 above k.
extern const Vec3 cubeVertices[8];
// The cube's 6 faces, each listing its corners clockwise as seen from outside.
extern const int cubeFaces[6][4];
// The outward unit normal of each face, in face order; used for lighting only.
extern const Vec3 cubeNormals[6];

// Loads the camera and model transform and draws the floor and the cube as lit quads.
// Expects GL_MODELVIEW current and back faces culled; leaves the scene's modelview current,
// the front face GL_CCW and the current colour 0.4 grey.
void drawScene();
