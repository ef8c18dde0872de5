// Meshes from files: OFF read here, OBJ, PLY, STL and glTF through assimp; every one checked.
#pragma once

#include "scene/mesh.h"

#include <string>
#include <vector>

// Polygons as a file gives them, before welding: positions and, per polygon, indices into them.
struct RawPolygons
{
    std::vector<Vec3> positions;
    std::vector<int> faceStarts{0};
    std::vector<int> faceCorners;
};

// What welding and cleaning made of raw polygons.
struct MeshLoad
{
    Mesh mesh;
    int degenerateDropped = 0; // polygons left with fewer than 3 corners after welding
};

// Welds positions whose three floats are equal (0 and -0 are equal), drops within each
// polygon a corner equal to the one before it (cyclically), then drops and counts polygons
// left with fewer than 3 corners. The mesh keeps only the positions its polygons use, in the
// order they are first used. Indices must be in range.
MeshLoad weldPolygons(const RawPolygons& raw);

// Reads an OFF file's text: "OFF" (or COFF, NOFF, STOFF and their mixes, whose extra values
// after a position's coordinates are ignored), the counts "V F E", V positions, then F polygons
// "n i0 ... i(n-1)" (anything after the indices, such as a colour, is ignored), with '#'
// comments and blank lines anywhere. Returns false with a reason when the text is malformed,
// truncated, has a coordinate that is not finite or an index out of range.
bool parseOff(const std::string& text, RawPolygons& raw, std::string& reason);

// Loads path, OFF by its header and anything else through assimp with its polygons as the
// file has them, checks every index and coordinate, and welds. Returns false with a reason
// (without the path) when the file cannot be used: unreadable, not a mesh, malformed, or
// without a polygon left.
bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason);
