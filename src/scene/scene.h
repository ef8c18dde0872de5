// The occluder (a unit cube), the floor beneath it, and the drawing of both.
#pragma once

#include <cfloat>

// A point or direction; components 0, 1, 2 are x, y, z.
struct Vec3
{
    float x, y, z;
};
// glVertex3fv reads a Vec3 as three packed floats.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must be three packed floats");
// The shadow and animation arithmetic rounds exactly where the code says; a float or double
// evaluated in extended precision would round elsewhere.
static_assert(FLT_EVAL_METHOD == 0, "float and double must be evaluated in their own precision");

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
