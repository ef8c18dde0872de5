// Consistent winding by walking shared edges, then each closed piece out of the solid it bounds.
#include "scene/winding.h"

#include <algorithm>
#include <cmath>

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

// One polygon side in listEdges' buckets: its higher-numbered end, and where it is.
struct SideAt
{
    int other, slot, face;
};

// Every polygon side's edge: edgeOfCorner[faceStarts[f] + k] is the edge from corner k of
// polygon f to the next, found by bucketing the sides by their lower-numbered end and sorting
// each bucket by the other end. An edge's sides are in polygon order. False when an edge has
// more than two sides.
bool listEdges(const Mesh& mesh, std::vector<EdgeSides>& edges, std::vector<int>& edgeOfCorner)
{
    const int faces = mesh.faceCount();
    std::vector<int> bucketStart(mesh.positions.size() + 1, 0);
    for (int f = 0; f < faces; f++)
    {
        const int* c = mesh.corners(f);
        const int n = mesh.cornerCount(f);
        for (int k = 0; k < n; k++)
        {
            bucketStart[std::size_t(std::min(c[k], c[(k + 1) % n])) + 1]++;
        }
    }
    for (std::size_t v = 1; v < bucketStart.size(); v++)
    {
        bucketStart[v] += bucketStart[v - 1];
    }
    std::vector<int> fill(bucketStart.begin(), bucketStart.end() - 1);
    std::vector<SideAt> sides(mesh.faceCorners.size());
    for (int f = 0; f < faces; f++)
    {
        const int* c = mesh.corners(f);
        const int n = mesh.cornerCount(f);
        for (int k = 0; k < n; k++)
        {
            const int a = c[k];
            const int b = c[(k + 1) % n];
            sides[std::size_t(fill[std::size_t(std::min(a, b))]++)] = {
                std::max(a, b), mesh.faceStarts[std::size_t(f)] + k, f};
        }
    }

    edges.clear();
    edgeOfCorner.assign(mesh.faceCorners.size(), -1);
    for (std::size_t v = 0; v + 1 < bucketStart.size(); v++)
    {
        const auto begin = sides.begin() + bucketStart[v];
        const auto end = sides.begin() + bucketStart[v + 1];
        std::stable_sort(begin, end,
                         [](const SideAt& x, const SideAt& y) { return x.other < y.other; });
        for (auto it = begin; it != end; ++it)
        {
            if (it == begin || (it - 1)->other != it->other)
            {
                edges.emplace_back();
            }
            EdgeSides& e = edges.back();
            if (e.count == 2)
            {
                return false;
            }
            e.sides[e.count++] = {it->face, mesh.faceCorners[std::size_t(it->slot)] < it->other};
            edgeOfCorner[std::size_t(it->slot)] = int(edges.size()) - 1;
        }
    }
    return true;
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

// A closed piece after the walk: its polygons, six times its volume as wound, and its box.
struct Piece
{
    std::vector<int> faces;
    double volume6 = 0.0;
    Vec3 min{INFINITY, INFINITY, INFINITY};
    Vec3 max{-INFINITY, -INFINITY, -INFINITY};
};

bool boxWithin(const Piece& a, const Piece& b)
{
    return a.min.x >= b.min.x && a.min.y >= b.min.y && a.min.z >= b.min.z && a.max.x <= b.max.x &&
           a.max.y <= b.max.y && a.max.z <= b.max.z;
}

// The solid angle of triangle a, b, c seen from the origin, signed positive when it turns
// counter-clockwise seen from the origin's far side (the formula of Van Oosterom and Strackee).
// Sets onTriangle when the origin lies on the triangle, to a relative 1e-9: there the angle is
// half the sphere either way, and rounding picks the sign.
double solidAngle(const double a[3], const double b[3], const double c[3], bool& onTriangle)
{
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const double lc = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double ac = a[0] * c[0] + a[1] * c[1] + a[2] * c[2];
    const double bc = b[0] * c[0] + b[1] * c[1] + b[2] * c[2];
    const double den = la * lb * lc + ab * lc + ac * lb + bc * la;
    // In the triangle's plane the denominator is positive outside it, negative inside it and 0
    // on its sides and corners.
    const double scale = 1e-9 * la * lb * lc;
    if (std::fabs(det) <= scale && den <= scale)
    {
        onTriangle = true;
    }
    return 2.0 * std::atan2(det, den);
}

// The winding number of piece b's fan triangles, as flip winds them, at point p; onSurface set
// when p lies on one of them.
double windingNumber(const Mesh& mesh, const Piece& b, const std::vector<char>& flip, const Vec3& p,
                     bool& onSurface)
{
    const auto from = [&](int index, double out[3])
    {
        const Vec3& q = mesh.positions[std::size_t(index)];
        out[0] = double(q.x) - p.x;
        out[1] = double(q.y) - p.y;
        out[2] = double(q.z) - p.z;
    };
    double sum = 0.0;
    for (int f : b.faces)
    {
        const int* c = mesh.corners(f);
        double a[3], u[3], v[3];
        from(c[0], a);
        double face = 0.0;
        for (int k = 1; k + 1 < mesh.cornerCount(f); k++)
        {
            from(c[k], u);
            from(c[k + 1], v);
            face += solidAngle(a, u, v, onSurface);
        }
        sum += flip[std::size_t(f)] ? -face : face;
    }
    return sum / (4.0 * M_PI);
}

// Whether piece a lies inside closed piece b, decided at a vertex of a off b's surface.
bool inside(const Mesh& mesh, const Piece& a, const Piece& b, const std::vector<char>& flip)
{
    double nearest = INFINITY;
    bool in = false;
    for (int f : a.faces)
    {
        for (int k = 0; k < mesh.cornerCount(f); k++)
        {
            bool onSurface = false;
            const double w = windingNumber(
                mesh, b, flip, mesh.positions[std::size_t(mesh.corners(f)[k])], onSurface);
            const double whole = std::round(w);
            if (onSurface || !(std::fabs(w - whole) < nearest))
            {
                continue;
            }
            nearest = std::fabs(w - whole);
            in = whole != 0.0;
            if (nearest < 1e-6)
            {
                return in;
            }
        }
    }
    return in;
}
} // namespace

Winding windOutward(const Mesh& mesh)
{
    Winding w;
    w.mesh = mesh;
    const int faces = mesh.faceCount();

    std::vector<EdgeSides> edges;
    std::vector<int> edgeOfCorner;
    if (!listEdges(mesh, edges, edgeOfCorner))
    {
        return w;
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
            const int n = mesh.cornerCount(f);
            for (int k = 0; k < n; k++)
            {
                const EdgeSides& e = edges[std::size_t(
                    edgeOfCorner[std::size_t(mesh.faceStarts[std::size_t(f)] + k)])];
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

    // The closed pieces' polygons, volumes and boxes, as the walk wound them.
    std::vector<int> closedIndex(pieceClosed.size(), -1);
    std::vector<Piece> closed;
    for (std::size_t p = 0; p < pieceClosed.size(); p++)
    {
        if (pieceClosed[p])
        {
            closedIndex[p] = int(closed.size());
            closed.emplace_back();
        }
    }
    for (int f = 0; f < faces; f++)
    {
        const int at = closedIndex[std::size_t(piece[std::size_t(f)])];
        if (at < 0)
        {
            continue;
        }
        Piece& p = closed[std::size_t(at)];
        p.faces.push_back(f);
        const double v = volume6(mesh, f);
        p.volume6 += flip[std::size_t(f)] ? -v : v;
        for (int k = 0; k < mesh.cornerCount(f); k++)
        {
            const Vec3& q = mesh.positions[std::size_t(mesh.corners(f)[k])];
            p.min = {std::min(p.min.x, q.x), std::min(p.min.y, q.y), std::min(p.min.z, q.z)};
            p.max = {std::max(p.max.x, q.x), std::max(p.max.y, q.y), std::max(p.max.z, q.z)};
        }
    }

    // Each closed piece faces out of the solid: outward at an even depth, into a cavity at odd.
    // A piece can only lie inside one whose box holds its box, so the pieces are swept along x:
    // those met at the same lowest x go in together, and each is tested only against the
    // pieces still open there, not against every other piece (thousands of small closed pieces
    // side by side would make that quadratic).
    std::vector<std::size_t> byMinX(closed.size());
    for (std::size_t a = 0; a < closed.size(); a++)
    {
        byMinX[a] = a;
    }
    std::sort(byMinX.begin(), byMinX.end(),
              [&](std::size_t a, std::size_t b) { return closed[a].min.x < closed[b].min.x; });
    std::vector<char> turnPiece(closed.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t first = 0; first < byMinX.size();)
    {
        const float x = closed[byMinX[first]].min.x;
        std::size_t last = first;
        while (last < byMinX.size() && closed[byMinX[last]].min.x == x)
        {
            last++;
        }
        // Pieces ending before x hold nothing from here on.
        std::erase_if(open, [&](std::size_t b) { return closed[b].max.x < x; });
        open.insert(open.end(), byMinX.begin() + std::ptrdiff_t(first),
                    byMinX.begin() + std::ptrdiff_t(last));
        for (std::size_t k = first; k < last; k++)
        {
            const std::size_t a = byMinX[k];
            int depth = 0;
            for (std::size_t b : open)
            {
                if (b != a && boxWithin(closed[a], closed[b]) &&
                    inside(mesh, closed[a], closed[b], flip))
                {
                    depth++;
                }
            }
            const double v = closed[a].volume6;
            turnPiece[a] = depth % 2 == 0 ? v < 0.0 : v > 0.0;
        }
        first = last;
    }
    for (std::size_t a = 0; a < closed.size(); a++)
    {
        for (int f : closed[a].faces)
        {
            flip[std::size_t(f)] ^= turnPiece[a];
        }
    }
    for (int f = 0; f < faces; f++)
    {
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

Winding windPieces(const Mesh& mesh)
{
    Winding w = windOutward(mesh);
    if (w.wound && w.turned > 0 && w.turned == mesh.faceCount())
    {
        return Winding{mesh, 0, true};
    }
    return w;
}
