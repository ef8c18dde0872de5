// Edge adjacency of an indexed polygon mesh: for each edge, one further corner of each face
// that meets at it, which is all the silhouette test needs.
#pragma once

#include <cstddef>
#include <vector>

// One edge and its (at most two recorded) faces, each given by a wing vertex: v0, v1, wingA
// run in the producing face's winding; v0, wingB, v1 in that of a neighbour wound the
// other way. Vertex indices are signed; -1 in wingB marks an edge with only one face.
struct Edge
{
    // Stores the producing face's wing and endpoints; the edge has no second face yet.
    Edge(int producingWing, int start, int end);

    // True when the edge joins a and b, in either direction.
    bool matches(int a, int b) const;

    // Writes " edge v0 v1 between wingA wingB \n" to standard output.
    void print() const;

    int wingA;
    int wingB;
    int v0;
    int v1;
};

// Edges in the order they were first met. Lists never own their records: records live for
// the whole run, and copying or destroying a list touches only its pointers.
using EdgeList = std::vector<Edge*>;

// faceIndices holds faceCount faces of verticesPerFace corners each, face after face, in
// winding order. Each edge gets one record, made by the first face that has it; a later face
// that shares it sets wingB (the last such face wins). Records are heap-allocated and never
// freed. Indices are taken as they stand, unchecked.
EdgeList buildEdgeList(const int faceIndices[], int faceCount, int verticesPerFace);

// The edges of a polygon mesh as values, with what the mesh report counts. records holds
// exactly what buildEdgeList makes from the same table (same records, order and wings), found
// through a hash of each edge's endpoints, so the build takes time linear in the corners.
struct PolygonEdges
{
    std::vector<Edge> records;
    std::vector<int> firstFace;     // the polygon that made each record
    std::vector<int> lastFace;      // the last later polygon on the edge (its wingB); -1: none
    std::vector<int> sides;         // how many polygon sides lie on the edge
    std::vector<char> sameWayLater; // 1 when a later side runs along it as the first one does
};

// Polygon f has the corners faceCorners[faceStarts[f]] .. faceCorners[faceStarts[f + 1] - 1]
// in winding order; the wing of side a -> b is the corner after b, as in buildEdgeList.
// Indices are taken as they stand, unchecked; polygons of fewer than 1 corner add nothing.
PolygonEdges buildPolygonEdges(const int faceStarts[], const int faceCorners[], int faceCount);

// True when record e of edges has exactly two polygon sides, running along it in opposite
// directions: every edge of a closed mesh is such an edge, and a mesh is closed when all are.
bool closesEdge(const PolygonEdges& edges, std::size_t e);

// The same as buildPolygonEdges for a table of faceCount faces of verticesPerFace corners.
PolygonEdges buildUniformEdges(const int faceIndices[], int faceCount, int verticesPerFace);

// Pointers to the records, in order, for code that walks an EdgeList. Valid while records
// is neither resized nor destroyed.
EdgeList edgePointers(std::vector<Edge>& records);
