// Each polygon split into triangles once, as the polygon it is: the triangles the lab draws,
// extrudes, caps and ray-casts alike.
#pragma once

#include "scene/scene.h"

#include <vector>

// The triangles of faceStarts.size() - 1 polygons, polygon after polygon.
struct Triangulation
{
    // 3 position indices per triangle, each turning as its polygon does; polygon f's triangles
    // are firstTriangle[f] .. firstTriangle[f + 1] - 1.
    std::vector<int> triangles;
    std::vector<int> firstTriangle;
    // Polygons whose corners stray from their plane by more than a thousandth of their size, or
    // whose sides cross: split as a fan from the first corner, and counted here.
    int irregular = 0;
};

// Splits each polygon (corners faceCorners[faceStarts[f]] .. faceCorners[faceStarts[f + 1] - 1]
// into positions, in winding order). A convex one is fanned from its first corner, (c0, ck,
// ck+1), in that order; any other is cut by ear clipping on its plane, every triangle inside
// it. Polygons of fewer than 3 corners give none.
Triangulation triangulate(const std::vector<Vec3>& positions, const std::vector<int>& faceStarts,
                          const std::vector<int>& faceCorners);
