// Winding first: each connected piece of a mesh wound one way, its closed pieces facing out of
// the solid, so a solid whose file winds its polygons either way is drawn as the solid it is.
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
// closed piece (every edge shared by two of its polygons) so that it faces out of the solid:
// positive signed volume when it lies inside an even number of the other closed pieces (none
// included), negative when inside an odd number (the wall of a cavity, facing into it). A
// closed piece of zero volume keeps the way the walk wound it. A mesh with an edge of more than
// two polygon sides, or a piece that cannot be wound one way (a Moebius strip), is left as it
// is. Polygons that share only a corner are different pieces.
//
// Nesting: piece A lies inside closed piece B when B's winding number (the solid angle of B's
// fan triangles seen from a point, over 4 pi: a whole number off B, +-1 inside it, 0 outside)
// rounds to a non-zero value at a vertex of A, taken in double. A vertex on one of B's
// triangles (to a relative 1e-9; pieces that touch), where half of the angle's sign is rounding,
// is passed over; the others are tried in order until one is within 1e-6 of a whole number,
// else the one nearest a whole number decides; with none, A is outside B. Only pairs where A's
// box lies within B's are tried: every pair of closed pieces' boxes is compared, and a pair
// tried costs B's fan triangles per vertex of A. Pieces that cross each other are outside this
// contract.
Winding windOutward(const Mesh& mesh);

// windOutward, except that a mesh of which it would turn every polygon is returned as it was
// (turned 0, wound true): its pieces already agree, only clockwise seen from outside, and
// orientationOf tells that of the mesh as a whole. So a mesh wound one way either way is kept.
Winding windPieces(const Mesh& mesh);
