// Winding first: each connected piece of a mesh wound one way, its closed pieces outward, so a
// solid whose file winds its polygons either way is drawn as the solid it is.
#pragma once

#include "scene/mesh.h"

struct Winding
{
    Mesh mesh;          // the polygons in the same order, turned polygons reversed behind c0
    int turned = 0;     // how many polygons were reversed
    bool wound = false; // false: the mesh could not be wound one way and is returned as it was
};

// Walks each connected piece's shared edges from its first polygon, turning every neighbour
// that runs along a shared edge the same way as the polygon it is reached from; then turns each
// closed piece (every edge shared by two of its polygons) whose signed volume is negative. A
// mesh with an edge of more than two polygon sides, or a piece that cannot be wound one way (a
// Moebius strip), is left as it is. Polygons that share only a corner are different pieces.
Winding windPieces(const Mesh& mesh);
