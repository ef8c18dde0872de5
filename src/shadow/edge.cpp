// Builds edge adjacency lists: the plain linear search per corner, and a hashed one for meshes.
#include "shadow/edge.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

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

namespace
{
// The unordered pair a-b, for a table lookup that finds the edge from either direction.
std::uint64_t pairHash(int a, int b)
{
    const std::uint32_t lo = std::uint32_t(a < b ? a : b);
    const std::uint32_t hi = std::uint32_t(a < b ? b : a);
    const std::uint64_t key = (std::uint64_t(hi) << 32) | lo;
    // A 64-bit mix, so indices that differ in a few low bits spread over the whole table.
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The walk of buildEdgeList, with its linear search replaced by an open-addressed table of
// record numbers; face(f) gives face f's corners and their count.
template <typename FaceRange>
PolygonEdges buildEdges(int faceCount, long long cornerTotal, FaceRange face)
{
    PolygonEdges out;
    if (faceCount <= 0 || cornerTotal <= 0)
    {
        return out;
    }

    // At most one record per corner; a load of at most 2/3 keeps probe runs short.
    std::size_t size = 16;
    while (size < std::size_t(cornerTotal) + std::size_t(cornerTotal) / 2)
    {
        size *= 2;
    }
    std::vector<int> slots(size, -1);
    const std::size_t mask = size - 1;

    // Where the indices span no more than the table, an edge's slot starts at its lower
    // endpoint's share of the table: edges of nearby vertices, met close together in a mesh's
    // order, then sit close together too, and a large mesh's build stays in cache. Any other
    // table of indices is spread by the hash.
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (int f = 0; f < faceCount; f++)
    {
        const auto [corners, n] = face(f);
        for (int j = 0; j < n; j++)
        {
            lowest = std::min(lowest, corners[j]);
            highest = std::max(highest, corners[j]);
        }
    }
    const std::uint64_t span = std::uint64_t(std::int64_t(highest) - lowest) + 1;
    // A power of two, so placing an edge needs no division.
    std::size_t stride = 0;
    if (span <= size)
    {
        stride = 1;
        while (stride * 2 * span <= size)
        {
            stride *= 2;
        }
        // A vertex that is the lower end of thousands of edges (the hub of a fan of triangles)
        // fills its stretch and those after it, and each of its edges probes past all the
        // others: quadratic in its edges. Past a few thousand sides beyond its stretch (each
        // edge is met from both its faces) the table is spread by the hash instead; a mesh's
        // ordinary vertices, and a sphere's poles, stay far below that.
        constexpr std::size_t hubSides = 4096;
        std::vector<int> lowerEnds(std::size_t(span), 0);
        for (int f = 0; f < faceCount && stride != 0; f++)
        {
            const auto [corners, n] = face(f);
            for (int j = 0; j < n; j++)
            {
                const int next = j + 1 < n ? j + 1 : 0;
                const int lo = std::min(corners[j], corners[next]);
                if (std::size_t(++lowerEnds[std::size_t(std::int64_t(lo) - lowest)]) >
                    stride + hubSides)
                {
                    stride = 0;
                    break;
                }
            }
        }
    }
    auto firstSlot = [&](int a, int b)
    {
        if (stride == 0)
        {
            return std::size_t(pairHash(a, b)) & mask;
        }
        const int lo = a < b ? a : b;
        const int hi = a < b ? b : a;
        // The higher endpoint picks a place within the lower one's stretch of the table.
        return (std::size_t(std::int64_t(lo) - lowest) * stride +
                (std::size_t(std::uint32_t(hi)) & (stride - 1))) &
               mask;
    };

    // Closed meshes have one edge per two corners.
    out.records.reserve(std::size_t(cornerTotal) / 2 + 1);
    out.firstFace.reserve(std::size_t(cornerTotal) / 2 + 1);
    out.lastFace.reserve(std::size_t(cornerTotal) / 2 + 1);
    out.sides.reserve(std::size_t(cornerTotal) / 2 + 1);
    out.sameWayLater.reserve(std::size_t(cornerTotal) / 2 + 1);

    for (int f = 0; f < faceCount; f++)
    {
        const auto [corners, n] = face(f);
        for (int j = 0; j < n; j++)
        {
            // (j + 1) % n and (j + 2) % n, without the divisions.
            const int next = j + 1 < n ? j + 1 : j + 1 - n;
            int after = j + 2;
            while (after >= n)
            {
                after -= n;
            }
            const int a = corners[j];
            const int b = corners[next];
            const int wing = corners[after];

            std::size_t slot = firstSlot(a, b);
            while (slots[slot] >= 0 && !out.records[std::size_t(slots[slot])].matches(a, b))
            {
                slot = (slot + 1) & mask;
            }

            if (slots[slot] >= 0)
            {
                const std::size_t e = std::size_t(slots[slot]);
                out.records[e].wingB = wing;
                out.lastFace[e] = f;
                out.sides[e]++;
                if (out.records[e].v0 == a)
                {
                    out.sameWayLater[e] = 1;
                }
            }
            else
            {
                slots[slot] = int(out.records.size());
                out.records.emplace_back(wing, a, b);
                out.firstFace.push_back(f);
                out.lastFace.push_back(-1);
                out.sides.push_back(1);
                out.sameWayLater.push_back(0);
            }
        }
    }
    return out;
}

struct FaceSpan
{
    const int* corners;
    int count;
};
} // namespace

PolygonEdges buildPolygonEdges(const int faceStarts[], const int faceCorners[], int faceCount)
{
    if (faceCount <= 0)
    {
        return {};
    }
    long long total = 0;
    for (int f = 0; f < faceCount; f++)
    {
        total += std::max(0, faceStarts[f + 1] - faceStarts[f]);
    }
    return buildEdges(faceCount, total,
                      [&](int f) {
                          return FaceSpan{faceCorners + faceStarts[f],
                                          std::max(0, faceStarts[f + 1] - faceStarts[f])};
                      });
}

PolygonEdges buildUniformEdges(const int faceIndices[], int faceCount, int verticesPerFace)
{
    // The same early return as buildEdgeList, for the same reasons.
    if (faceCount <= 0 || verticesPerFace <= 0)
    {
        return {};
    }
    const int n = verticesPerFace;
    return buildEdges(faceCount, (long long)faceCount * n,
                      [&](int f) {
                          return FaceSpan{faceIndices + std::size_t(f) * n, n};
                      });
}

bool closesEdge(const PolygonEdges& edges, std::size_t e)
{
    return edges.sides[e] == 2 && !edges.sameWayLater[e];
}

EdgeList edgePointers(std::vector<Edge>& records)
{
    EdgeList list;
    list.reserve(records.size());
    for (Edge& edge : records)
    {
        list.push_back(&edge);
    }
    return list;
}
