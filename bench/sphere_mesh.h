// Closed, consistently wound quad meshes larger than the cube, and their edge lists built
// without the quadratic search, for measuring how the shadow code scales.
#pragma once

#include "scene/scene.h"
#include "shadow/edge.h"

#include <vector>

// A cube whose faces are cut into n x n quads, its corners pushed onto the unit sphere about
// the origin: 6 n^2 faces, 12 n^2 edges, 6 n^2 + 2 vertices. Faces are listed like the
// cube's, 4 corners each, clockwise as seen from outside; every edge lies in two faces that
// run along it in opposite directions.
struct QuadMesh
{
    std::vector<Vec3> vertices;
    std::vector<int> faces; // 4 indices per face, face after face
    int faceCount() const { return int(faces.size() / 4); }
};
QuadMesh cubeSphere(int n);

// The records of an edge list held in one block, 32 bytes apart: where malloc puts the
// builder's 16-byte records one after another in a fresh heap. A walk over them then does not
// depend on what the heap held before (freed records or hash nodes of the same size would
// otherwise be handed out again in scrambled order).
struct alignas(32) EdgeSlot
{
    Edge edge;
};
struct MeshEdges
{
    std::vector<EdgeSlot> records;
    EdgeList list; // points into records, in order
};

// The same list that buildEdgeList makes from the same faces (same records, same order, same
// wings: the last later face wins wingB), found through a hash of the unordered endpoint pair
// instead of a linear search, so it takes linear time.
MeshEdges hashedEdgeList(const int faceIndices[], int faceCount, int verticesPerFace);

// True when both lists hold records with the same four fields in the same order.
bool sameEdges(const EdgeList& a, const EdgeList& b);

// True when every record has a second wing and no endpoint pair occurs more than twice or
// twice in the same direction: the list of a closed, consistently wound mesh.
bool closedAndConsistent(const EdgeList& edges, const int faceIndices[], int faceCount,
                         int verticesPerFace);

// Deletes the records of a list made by buildEdgeList and empties it.
void freeEdges(EdgeList& edges);
