// Consistent winding by walking shared edges, then outward by each closed piece's volume.
#include "scene/winding.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace
{
// One polygon's side along an edge: the polygon, and whether it runs from the lower-numbered
// end to the higher one.
struct Side
{
    int face;
    bool up;
};

struct EdgeSides
{
    Side sides[2];
    int count = 0;
};

std::uint64_t edgeKey(int a, int b)
{
    const auto lo = std::uint64_t(std::uint32_t(std::min(a, b)));
    const auto hi = std::uint64_t(std::uint32_t(std::max(a, b)));
    return lo << 32 | hi;
}

// The tetrahedra from the origin to each fan triangle of polygon f, six times their volume.
double volume6(const Mesh& mesh, int f)
{
    const int* c = mesh.corners(f);
    const Vec3& a = mesh.positions[std::size_t(c[0])];
    double sum = 0.0;
    for (int k = 1; k + 1 < mesh.cornerCount(f); k++)
    {
        const Vec3& b = mesh.positions[std::size_t(c[k])];
        const Vec3& d = mesh.positions[std::size_t(c[k + 1])];
        sum += a.x * (double(b.y) * d.z - double(b.z) * d.y) +
               a.y * (double(b.z) * d.x - double(b.x) * d.z) +
               a.z * (double(b.x) * d.y - double(b.y) * d.x);
    }
    return sum;
}
} // namespace

Winding windPieces(const Mesh& mesh)
{
    Winding w;
    w.mesh = mesh;
    const int faces = mesh.faceCount();

    std::unordered_map<std::uint64_t, EdgeSides> edges;
    edges.reserve(mesh.faceCorners.size());
    for (int f = 0; f < faces; f++)
    {
        const int* c = mesh.corners(f);
        const int n = mesh.cornerCount(f);
        for (int k = 0; k < n; k++)
        {
            const int a = c[k];
            const int b = c[(k + 1) % n];
            EdgeSides& e = edges[edgeKey(a, b)];
            if (e.count == 2)
            {
                return w;
            }
            e.sides[e.count++] = {f, a < b};
        }
    }

    // flip[f]: polygon f is to be reversed; piece[f]: the piece it was reached in, -1 not yet.
    std::vector<char> flip(std::size_t(faces), 0);
    std::vector<int> piece(std::size_t(faces), -1);
    std::vector<char> pieceClosed;
    std::vector<int> stack;
    for (int start = 0; start < faces; start++)
    {
        if (piece[std::size_t(start)] >= 0)
        {
            continue;
        }
        const int id = int(pieceClosed.size());
        pieceClosed.push_back(1);
        piece[std::size_t(start)] = id;
        stack.push_back(start);
        while (!stack.empty())
        {
            const int f = stack.back();
            stack.pop_back();
            const int* c = mesh.corners(f);
            const int n = mesh.cornerCount(f);
            for (int k = 0; k < n; k++)
            {
                const EdgeSides& e = edges[edgeKey(c[k], c[(k + 1) % n])];
                if (e.count < 2)
                {
                    pieceClosed[std::size_t(id)] = 0;
                    continue;
                }
                const Side& s = e.sides[0];
                const Side& t = e.sides[1];
                // As wound, the two sides must run opposite ways along the edge.
                const bool sUp = s.up != (flip[std::size_t(s.face)] != 0);
                const int other = s.face == f ? t.face : s.face;
                const Side& o = s.face == f ? t : s;
                const Side& mine = s.face == f ? s : t;
                const bool mineUp = mine.up != (flip[std::size_t(f)] != 0);
                if (piece[std::size_t(other)] < 0)
                {
                    // Reached for the first time: turned if it runs the way this one does.
                    flip[std::size_t(other)] = o.up == mineUp;
                    piece[std::size_t(other)] = id;
                    stack.push_back(other);
                }
                else
                {
                    const bool tUp = t.up != (flip[std::size_t(t.face)] != 0);
                    if (sUp == tUp)
                    {
                        // Wound one way round the piece, it meets itself the other way.
                        return Winding{mesh, 0, false};
                    }
                }
            }
        }
    }

    // Closed pieces outward: positive volume.
    std::vector<double> volumes(pieceClosed.size(), 0.0);
    for (int f = 0; f < faces; f++)
    {
        const double v = volume6(mesh, f);
        volumes[std::size_t(piece[std::size_t(f)])] += flip[std::size_t(f)] ? -v : v;
    }
    for (int f = 0; f < faces; f++)
    {
        const std::size_t p = std::size_t(piece[std::size_t(f)]);
        if (pieceClosed[p] && volumes[p] < 0.0)
        {
            flip[std::size_t(f)] = !flip[std::size_t(f)];
        }
        if (flip[std::size_t(f)])
        {
            std::reverse(w.mesh.faceCorners.begin() + mesh.faceStarts[std::size_t(f)] + 1,
                         w.mesh.faceCorners.begin() + mesh.faceStarts[std::size_t(f) + 1]);
            w.turned++;
        }
    }
    w.wound = true;
    return w;
}
