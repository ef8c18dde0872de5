// A point or direction in three floats, the one vector type of every library.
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
