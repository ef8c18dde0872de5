// Generated sphere meshes and a linear-time edge list for them.
#include "sphere_mesh.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace
{
// Order matters in this key: a fills the high half and b the low half, so 1, 2 and 2, 1 give
// different keys.
std::uint64_t directedKey(int a, int b)
{
    // Each index goes through 32 bits unsigned before widening; a negative b would otherwise
    // sign-extend and overwrite the half that holds a.
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The smaller index always lands in the low half, so 5, 2 and 2, 5 both give high 5, low 2, and
// the two faces along an edge find the same entry.
std::uint64_t pairKey(int a, int b)
{
    const std::uint32_t lo = std::uint32_t(a < b ? a : b);
    const std::uint32_t hi = std::uint32_t(a < b ? b : a);
    return (std::uint64_t(hi) << 32) | lo;
}

struct EdgeRow
{
    int wingA, wingB, v0, v1;
};
} // namespace

QuadMesh cubeSphere(int n)
{
    QuadMesh mesh;
    const int side = n + 1;
    // Lattice points of the cube's surface, each made once so that faces share their corners.
    std::vector<int> index(std::size_t(side) * side * side, -1);
    auto vertexAt = [&](int c[3])
    {
        // The reference stays valid while vertices grow, because index is never resized after its
        // construction.
        int& slot = index[(std::size_t(c[0]) * side + c[1]) * side + c[2]];
        if (slot < 0)
        {
            // Maps lattice steps 0 to n onto -1 to 1; with n = 2 they give -1, 0 and 1. The
            // callers hold one coordinate at 0 or n, so length is at least 1 and the division is
            // sound.
            const double x = 2.0 * c[0] / n - 1.0;
            const double y = 2.0 * c[1] / n - 1.0;
            const double z = 2.0 * c[2] / n - 1.0;
            const double length = std::sqrt(x * x + y * y + z * z);
            slot = int(mesh.vertices.size());
            mesh.vertices.push_back({float(x / length), float(y / length), float(z / length)});
        }
        return slot;
    };

    for (int axis = 0; axis < 3; axis++)
    {
        // (u, v, axis) is right-handed, so u then v turns counter-clockwise seen from +axis.
        const int u = (axis + 1) % 3;
        // The remainders give (u, v) = (1, 2), (2, 0) and (0, 1) for axes 0, 1 and 2.
        const int v = (axis + 2) % 3;
        for (int level : {0, n})
        {
            for (int p = 0; p < n; p++)
            {
                for (int q = 0; q < n; q++)
                {
                    int corner[4][3];
                    const int du[4] = {0, 1, 1, 0};
                    const int dv[4] = {0, 0, 1, 1};
                    for (int k = 0; k < 4; k++)
                    {
                        corner[k][axis] = level;
                        corner[k][u] = p + du[k];
                        corner[k][v] = q + dv[k];
                    }
                    const int c0 = vertexAt(corner[0]);
                    const int c1 = vertexAt(corner[1]);
                    const int c2 = vertexAt(corner[2]);
                    const int c3 = vertexAt(corner[3]);
                    // Clockwise from outside, like the cube: the far face (+axis) runs the
                    // cell backwards, the near face (-axis), seen from below, forwards.
                    if (level == n)
                    {
                        mesh.faces.insert(mesh.faces.end(), {c0, c3, c2, c1});
                    }
                    else
                    {
                        mesh.faces.insert(mesh.faces.end(), {c0, c1, c2, c3});
                    }
                }
            }
        }
    }
    return mesh;
}

// One pass over the faces collects rows in order of first meeting, and a second turns them into
// records. v0 and v1 keep the direction of the face that met the edge first.
MeshEdges hashedEdgeList(const int faceIndices[], int faceCount, int verticesPerFace)
{
    const int n = verticesPerFace;
    std::vector<EdgeRow> rows;
    std::unordered_map<std::uint64_t, int> rowOf;
    rowOf.reserve(std::size_t(faceCount > 0 && n > 0 ? faceCount * n : 0));
    for (int i = 0; i < faceCount; i++)
    {
        const int* face = faceIndices + i * n;
        for (int j = 0; j < n; j++)
        {
            const int a = face[j];
            // The remainder wraps round the face: for j = 3 of 4 corners, b is face[0] and the
            // wing is face[1].
            const int b = face[(j + 1) % n];
            const int wing = face[(j + 2) % n];
            // rows.size() is read before the push below, so it is the number the new row will get.
            const auto [found, isNew] = rowOf.try_emplace(pairKey(a, b), int(rows.size()));
            if (isNew)
            {
                rows.push_back({wing, -1, a, b});
            }
            else
            {
                rows[found->second].wingB = wing;
            }
        }
    }

    MeshEdges edges;
    // The list stores addresses of records, so this reserve is required: a reallocation during the
    // loop would leave earlier pointers dangling. For the same reason a copy of the result would
    // still point into the original's records.
    edges.records.reserve(rows.size());
    edges.list.reserve(rows.size());
    for (const EdgeRow& row : rows)
    {
        edges.records.push_back(EdgeSlot{Edge(row.wingA, row.v0, row.v1)});
        Edge& edge = edges.records.back().edge;
        edge.wingB = row.wingB;
        edges.list.push_back(&edge);
    }
    return edges;
}

// Compares the records' values, not their addresses, so lists from different builders can match.
// Every pointer must be non-null.
bool sameEdges(const EdgeList& a, const EdgeList& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); i++)
    {
        const Edge& x = *a[i];
        const Edge& y = *b[i];
        if (x.wingA != y.wingA || x.wingB != y.wingB || x.v0 != y.v0 || x.v1 != y.v1)
        {
            return false;
        }
    }
    return true;
}

bool closedAndConsistent(const EdgeList& edges, const int faceIndices[], int faceCount,
                         int verticesPerFace)
{
    // Each directed edge of the faces must occur once, and its reverse once.
    std::unordered_map<std::uint64_t, int> directed;
    // Runs over all corners by flat index: with 4 per face, i = 7 is corner 3 of face 1, and its
    // side ends at that face's corner 0.
    for (int i = 0; i < faceCount * verticesPerFace; i++)
    {
        const int face = i / verticesPerFace;
        const int* corners = faceIndices + face * verticesPerFace;
        const int a = faceIndices[i];
        const int b = corners[(i % verticesPerFace + 1) % verticesPerFace];
        if (++directed[directedKey(a, b)] > 1)
        {
            return false;
        }
    }
    for (const Edge* edge : edges)
    {
        if (edge->wingB < 0 || directed.count(directedKey(edge->v0, edge->v1)) != 1 ||
            directed.count(directedKey(edge->v1, edge->v0)) != 1)
        {
            return false;
        }
    }
    // Each edge accounts for two directed sides, so a side missing from the list shows up here; a
    // cube has 24 sides and 12 edges.
    return directed.size() == 2 * edges.size();
}

// Each record must be its own allocation from new, listed once. The list from hashedEdgeList must
// not come here, since its pointers lead into a vector that frees them itself.
void freeEdges(EdgeList& edges)
{
    for (Edge* edge : edges)
    {
        delete edge;
    }
    edges.clear();
}
