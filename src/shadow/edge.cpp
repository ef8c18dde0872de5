// Builds the edge adjacency list by a linear search per face corner.
#include "shadow/edge.h"

#include <cstdio>

EdgeList sceneEdges;

Edge::Edge(int producingWing, int start, int end)
    : wingA(producingWing), wingB(-1), v0(start), v1(end)
{
}

bool Edge::matches(int a, int b) const { return (v0 == a && v1 == b) || (v0 == b && v1 == a); }

void Edge::print() const
{
    // Endpoints first, then the wings, although the record stores the wings first.
    std::printf(" edge %i %i between %i and %i \n", v0, v1, wingA, wingB);
}

EdgeList buildEdgeList(const int faceIndices[], int faceCount, int verticesPerFace)
{
    const int n = verticesPerFace;
    EdgeList edges;
    // Nothing to walk; returning here also keeps i * n below from overflowing or pointing
    // before the table when n is negative.
    if (faceCount <= 0 || n <= 0)
    {
        return edges;
    }
    for (int i = 0; i < faceCount; i++)
    {
        const int* face = faceIndices + i * n;
        for (int j = 0; j < n; j++)
        {
            const int a = face[j];
            const int b = face[(j + 1) % n];
            // The corner after b: in a quad, diagonally opposite a.
            const int wing = face[(j + 2) % n];

            Edge* found = nullptr;
            for (Edge* edge : edges)
            {
                if (edge->matches(a, b))
                {
                    found = edge;
                    break;
                }
            }

            if (found)
            {
                found->wingB = wing;
            }
            else
            {
                // Deliberately never freed: the records live until the process ends.
                edges.push_back(new Edge(wing, a, b));
            }
        }
    }
    return edges;
}
