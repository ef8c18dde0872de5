// Each polygon split into triangles once, as the polygon it is: the triangles the lab draws,
// extrudes, caps and ray-casts alike.
#pragma once

#include "scene/scene.h"

#include <string>
#include <vector>

// Polygons of more corners than this that are not convex are split by a plane sweep in
// O(n log n) (scene/monotone.h); up to it, by ear clipping, with the triangles it has always
// given them.
constexpr int manyCorners = 256;
// A polygon of more corners than this is said when a mesh is loaded, and is never left to ear
// clipping.
constexpr int largePolygonCorners = 10000;

// The triangles of faceStarts.size() - 1 polygons, polygon after polygon.
struct Triangulation
{
    // 3 position indices per triangle, each turning as its polygon does; polygon f's triangles
    // are firstTriangle[f] .. firstTriangle[f + 1] - 1.
    std::vector<int> triangles;
    std::vector<int> firstTriangle;
    // Polygons whose corners stray from their plane by more than a thousandth of their size, or
    // whose sides cross, or that cannot be cut otherwise (wound round more than once): split as a
    // fan from the first corner, and counted here.
    int irregular = 0;
};

// Splits each polygon (corners faceCorners[faceStarts[f]] .. faceCorners[faceStarts[f + 1] - 1]
// into positions, in winding order). A convex one is fanned from its first corner, (c0, ck,
// ck+1), in that order; any other is cut on its plane, every triangle inside it: by ear
// clipping up to manyCorners corners, by the sweep above (by ear clipping where the sweep gives
// up, up to largePolygonCorners; beyond, fanned and counted as irregular). Polygons of fewer
// than 3 corners give none.
Triangulation triangulate(const std::vector<Vec3>& positions, const std::vector<int>& faceStarts,
                          const std::vector<int>& faceCorners);

// For a person, one line without its newline: the number and corners of the first of the
// largest polygons and how many have more than largePolygonCorners corners; empty when none has.
std::string largePolygonNotice(const std::vector<int>& faceStarts);
