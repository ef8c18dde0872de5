// A mesh file's up axis, and the rotation that turns it onto +y: pure arithmetic on positions.
#pragma once

#include "scene/vec3.h"

// A file's up axis, turned onto +y before the mesh is fitted.
enum class UpAxis
{
    x,
    y,
    z,
    negX,
    negY,
    negZ,
};

// The position p of a file whose up axis is up, turned so that axis is +y: a rotation, so
// every polygon keeps its winding.
Vec3 turnUp(const Vec3& p, UpAxis up);
