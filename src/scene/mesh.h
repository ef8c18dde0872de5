// A polygon mesh as a value: welded positions and polygons of any size, the cube one instance.
#pragma once

#include "scene/vec3.h"

#include <vector>

// Polygons of 3 or more corners over shared positions. Polygon f lists its corners as
// faceCorners[faceStarts[f]] .. faceCorners[faceStarts[f + 1] - 1], in winding order.
struct Mesh
{
    std::vector<Vec3> positions;
    std::vector<int> faceStarts{0}; // faceCount() + 1 offsets into faceCorners
    std::vector<int> faceCorners;   // indices into positions

    int faceCount() const { return int(faceStarts.size()) - 1; }
    int cornerCount(int face) const { return faceStarts[face + 1] - faceStarts[face]; }
    const int* corners(int face) const { return faceCorners.data() + faceStarts[face]; }
};

// Appends a polygon of count corners.
void addFace(Mesh& mesh, const int corners[], int count);

// The cube's tables as a mesh: the same 8 positions and 6 faces, in the same order.
Mesh cubeMesh();

// Which way a closed mesh's polygons turn seen from outside, from the sign of its volume.
enum class Orientation
{
    none,       // not closed, or of zero volume
    outwardCcw, // counter-clockwise seen from outside: positive volume
    outwardCw,  // clockwise seen from outside (the cube's table): negative volume
};

// The volume enclosed by the polygons, each fanned from its first corner, in double: positive
// when they turn counter-clockwise seen from outside. Meaningful for closed meshes only.
double signedVolume(const Mesh& mesh);

// Orientation from signedVolume; none when closed is false or the volume is 0.
Orientation orientationOf(const Mesh& mesh, bool closed);

// +1 for outwardCcw and none, -1 for outwardCw: the factor that turns a polygon's
// counter-clockwise normal outward.
int outwardSign(Orientation orientation);

// The axis-aligned box of the positions the polygons use.
struct Bounds
{
    Vec3 min, max;
};
Bounds meshBounds(const Mesh& mesh);

// Scales the mesh uniformly so the largest side of its box is 2, then moves it so the box's
// centre has x = 0 and z = 0 and its lowest point y = 1. Positions are rounded to float once.
void fitToScene(Mesh& mesh);

// The lab's floor under a fitted mesh: the quad y = 0 with |x|, |z| <= floorHalfSide, facing
// up; drawn by the lab and ray-cast by its truth.
constexpr float floorHalfSide = 20.0f;

// The mesh with every polygon's winding reversed (the same solid, wound the other way); each
// polygon keeps its first corner, so its fan from that corner covers the same triangles.
Mesh reversed(const Mesh& mesh);
