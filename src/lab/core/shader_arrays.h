// What the shader pipeline uploads once per mesh, as plain arrays: nothing here calls GL. A
// light that moves changes none of them; the vertex shaders read the light as a uniform.
#pragma once

#include "lab/core/scene_state.h"

#include <array>
#include <vector>

// Floats per corner of sceneCorners: x, y, z, then the polygon's plane n.x, n.y, n.z, d (the
// normal the scene is lit with is the plane's n).
constexpr int sceneCornerFloats = 7;
// The floor's corners come first in sceneCorners: two triangles, (-h, h) (h, h) (h, -h) and
// (-h, h) (h, -h) (-h, -h) in x, z with h = floorHalfSide, counter-clockwise from above.
constexpr int floorCorners = 6;

// The floor's corners, then the mesh's in the order of LabMesh::corners (corner k of the
// mesh is corner floorCorners + k here), each with its polygon's plane.
std::vector<float> sceneCorners(const LabMesh& mesh);

// Floats per edge of edgeInstances: v0 (3), v1 (3), polygon A's plane (4), polygon B's plane
// (4), then how A and B run along the edge: +1 v0 -> v1, -1 v1 -> v0, 0 for no polygon (and
// its plane all 0).
constexpr int edgeFloats = 16;

// One instance per edge for the sides' shader: on a closed mesh each edge once, A its faceA
// (+1) and B its faceB (-1). On sheets each edge's polygon sides in pairs as edgeSides lists
// them, one instance per pair, the last of an odd count alone: an edge of more than two sides
// takes several, whose multiplicities add up to the edge's.
std::vector<float> edgeInstances(const ShadowMesh& mesh);

// The product a * b of two column-major matrices, in double.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);

// The matrices as the shaders take them: floats, column-major.
std::array<float, 16> toFloats(const Matrix4& m);

// A shadow map's view and projection for light: a perspective from the light towards the
// centre of box's bounding sphere whose square field of view just holds that sphere, near and
// far planes where the sphere begins and ends along the view axis (the near one at least a
// thousandth of the sphere's radius from the light). A light inside the sphere gets a 150
// degree field: what lies outside it is not in the map, and so never shadowed by it.
Matrix4 shadowMapMatrix(const Vec3& light, const Bounds& box);
