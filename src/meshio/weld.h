// Raw polygons into a mesh: equal positions welded, repeated corners and degenerate polygons
// dropped.
#pragma once

#include "meshio/file_id.h"
#include "meshio/raw_polygons.h"
#include "scene/mesh.h"

#include <vector>

// What welding and cleaning made of raw polygons.

struct MeshLoad
{
    Mesh mesh;
    int degenerateDropped = 0; // polygons left with fewer than 3 corners after welding
    // The mesh file, every sidecar read with it and every file it names as its own (an OBJ's
    // material libraries, a glTF's images), so nothing written later can replace one of them.
    std::vector<FileId> files;
    // RawPolygons::pieceStarts in the welded polygons: each node's first polygon that is kept
    // (a node's polygons all dropped leaves its start equal to the next's).
    std::vector<int> pieceStarts;
};

// Welds positions whose three floats are equal (0 and -0 are equal), drops within each
// polygon a corner equal to the one before it (cyclically), then drops and counts polygons
// left with fewer than 3 corners. The mesh keeps only the positions its polygons use, in the
// order they are first used. Indices must be in range.
MeshLoad weldPolygons(const RawPolygons& raw);
