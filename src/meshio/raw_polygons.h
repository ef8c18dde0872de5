// Polygons as a file gives them, before welding: what every reader and importer hands on.
#pragma once

#include "scene/vec3.h"

#include <vector>

// Positions and, per polygon, indices into them.
struct RawPolygons
{
    std::vector<Vec3> positions;
    std::vector<int> faceStarts{0};
    std::vector<int> faceCorners;
    // A scene of several mesh nodes (glTF): the first polygon of each node's, in order; empty
    // for a file of one.
    std::vector<int> pieceStarts;
};
