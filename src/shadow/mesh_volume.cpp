// A mesh's planes and edges, built once, and each light's silhouette, sides and caps.
#include "shadow/mesh_volume.h"

#include "scene/triangulate.h"
#include "shadow/parallel.h"
#include "shadow/polygon_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace
{
// Two doubles side by side: each lane takes the very operations the one-face sum takes, in
// the same order, so a face's bit comes out the same; the compiler then emits one instruction
// for two faces where it would not vectorise the plain loop.
typedef double Double2 __attribute__((vector_size(16)));
// Two edges' sides in one load: the sheets' edge walk is bound by its loads.
typedef int Int4 __attribute__((vector_size(16)));

// faceLit[f] for faces begin .. end - 1: the sign of n . light + d, summed left to right in
// double from the float plane.
void classifyRange(const float* planes, std::size_t begin, std::size_t end, const Vec3& light,
                   unsigned char* faceLit)
{
    const Double2 lx = {double(light.x), double(light.x)};
    const Double2 ly = {double(light.y), double(light.y)};
    const Double2 lz = {double(light.z), double(light.z)};
    std::size_t f = begin;
    for (; f + 2 <= end; f += 2)
    {
        const float* p = planes + 4 * f;
        const Double2 x = {double(p[0]), double(p[4])};
        const Double2 y = {double(p[1]), double(p[5])};
        const Double2 z = {double(p[2]), double(p[6])};
        const Double2 w = {double(p[3]), double(p[7])};
        const Double2 d = x * lx + y * ly + z * lz + w;
        faceLit[f] = d[0] > 0.0;
        faceLit[f + 1] = d[1] > 0.0;
    }
    for (; f < end; f++)
    {
        const float* p = planes + 4 * f;
        const double d =
            double(p[0]) * light.x + double(p[1]) * light.y + double(p[2]) * light.z + double(p[3]);
        faceLit[f] = d > 0.0;
    }
}

// -1, 0 or +1 as d is below, at or above 0.
signed char signOf(double d) { return static_cast<signed char>((d > 0.0) - (d < 0.0)); }

// classifyRange's sum for faces 0 .. count - 1 into faceLit, and into faceSide its sign: +1
// above 0 (the same bit as faceLit), -1 below, 0 at 0.
void classifySides(const float* planes, std::size_t count, const Vec3& light,
                   unsigned char* faceLit, signed char* faceSide)
{
    const Double2 lx = {double(light.x), double(light.x)};
    const Double2 ly = {double(light.y), double(light.y)};
    const Double2 lz = {double(light.z), double(light.z)};
    std::size_t f = 0;
    for (; f + 2 <= count; f += 2)
    {
        const float* p = planes + 4 * f;
        const Double2 x = {double(p[0]), double(p[4])};
        const Double2 y = {double(p[1]), double(p[5])};
        const Double2 z = {double(p[2]), double(p[6])};
        const Double2 w = {double(p[3]), double(p[7])};
        const Double2 d = x * lx + y * ly + z * lz + w;
        faceLit[f] = d[0] > 0.0;
        faceLit[f + 1] = d[1] > 0.0;
        faceSide[f] = signOf(d[0]);
        faceSide[f + 1] = signOf(d[1]);
    }
    for (; f < count; f++)
    {
        const float* p = planes + 4 * f;
        const double d =
            double(p[0]) * light.x + double(p[1]) * light.y + double(p[2]) * light.z + double(p[3]);
        faceLit[f] = d > 0.0;
        faceSide[f] = signOf(d);
    }
}

// What each polygon side adds to its edge's multiplicity, by side code (edgeSides): the
// polygon's sign at 2f + 1 (the side runs v0 -> v1), its negation at 2f. Apart from
// classifySides: stored there byte by byte beside the sums, these bytes were what its loop
// waited on; here the compiler makes a few wide instructions of every 16 polygons.
void sideTurnsOf(const signed char* faceSide, std::size_t count, signed char* sideTurns)
{
    for (std::size_t f = 0; f < count; f++)
    {
        sideTurns[2 * f] = static_cast<signed char>(-faceSide[f]);
        sideTurns[2 * f + 1] = faceSide[f];
    }
}

// Appends the silhouette edges among edges begin .. end - 1 to silhouette, in edge order.
void silhouetteRange(const ShadowMesh& mesh, const unsigned char* faceLit, std::size_t begin,
                     std::size_t end, std::vector<int>& silhouette)
{
    const int* faces = mesh.edgeFaces.data();
    for (std::size_t e = begin; e < end; e++)
    {
        const int a = faces[2 * e];
        const int b = faces[2 * e + 1];
        // Worked out without a branch on either face: whether a face is lit follows no pattern
        // a branch predictor learns. An open edge reads faceA twice and takes its second side
        // as unlit.
        const bool litA = faceLit[a] != 0;
        const bool litB = (b >= 0) & (faceLit[b >= 0 ? b : a] != 0);
        // Rare on any mesh of many polygons: only then is the edge itself read.
        if (litA != litB)
        {
            // faceA runs v0 -> v1, faceB the other way.
            const EdgeFaces& edge = mesh.edges[e];
            silhouette.push_back(litA ? edge.v0 : edge.v1);
            silhouette.push_back(litA ? edge.v1 : edge.v0);
        }
    }
}

// p - light with w = 0, the direction of p's ray: differences in double, rounded once.
void awayFrom(const Vec3& light, const Vec3& p, float* out)
{
    out[0] = float(double(p.x) - light.x);
    out[1] = float(double(p.y) - light.y);
    out[2] = float(double(p.z) - light.z);
    out[3] = 0.0f;
}

// The depth steps of a 24-bit buffer (2^-24 each) that must part the floor from the plane a
// clamped volume ends on, wherever the floor is seen: rasterising the floor and a cap's large
// triangles rounds their depths by a step or two each, far less than this.
constexpr double resolvedDepthSteps = 64.0;

// The triangles of the lit polygons among faces begin .. end - 1.
std::size_t countLitTriangles(const ShadowMesh& mesh, const unsigned char* faceLit,
                              std::size_t begin, std::size_t end)
{
    std::size_t count = 0;
    for (std::size_t f = begin; f < end; f++)
    {
        const std::size_t triangles =
            std::size_t(mesh.firstTriangle[f + 1]) - std::size_t(mesh.firstTriangle[f]);
        count += faceLit[f] ? triangles : 0;
    }
    return count;
}

// Both caps' corners for faces begin .. end - 1, in face order from light and dark on.
void writeCaps(const ShadowMesh& mesh, const unsigned char* faceLit, std::size_t begin,
               std::size_t end, unsigned* light, unsigned* dark)
{
    for (std::size_t f = begin; f < end; f++)
    {
        const unsigned first = 3 * unsigned(mesh.firstTriangle[f]);
        const unsigned last = 3 * unsigned(mesh.firstTriangle[f + 1]);
        if (faceLit[f])
        {
            // The scene's own corners, numbered as it draws them.
            for (unsigned k = first; k < last; k++)
            {
                *light++ = k;
            }
        }
        else
        {
            // Kept in the polygon's own winding: seen from outside the volume at its far end,
            // it turns counter-clockwise as the mesh's outside does.
            for (unsigned k = first; k < last; k++)
            {
                *dark++ = unsigned(mesh.triangles[k]);
            }
        }
    }
}

// Below this many faces or edges a pass is not split: a chunk is a few microseconds of work,
// about what handing it to another thread costs.
constexpr std::size_t smallestChunk = 16384;

// How many chunks of at least smallestChunk items to cut count items into for threads threads:
// a few per thread, so a thread that joins late or runs slow still gets its share.
int chunksFor(std::size_t count, int threads)
{
    if (threads == 1)
    {
        return 1;
    }
    const std::size_t most = count / smallestChunk;
    const std::size_t wanted = std::size_t(threads) * 4;
    return int(std::max<std::size_t>(1, std::min(most, wanted)));
}

// The outward plane of a counter-clockwise polygon. Started from its lowest-numbered corner,
// so the same polygon wound the other way (and turned back) gives the same bits.
void planeOf(const ShadowMesh& m, int f, float plane[4])
{
    const int* c = m.faceCorners.data() + m.faceStarts[std::size_t(f)];
    const int n = m.faceStarts[std::size_t(f) + 1] - m.faceStarts[std::size_t(f)];
    int low = 0;
    for (int k = 1; k < n; k++)
    {
        if (c[k] < c[low])
        {
            low = k;
        }
    }
    double x = 0.0, y = 0.0, z = 0.0;
    // Newell's sum: the area vector of any polygon, planar or not.
    for (int i = 0; i < n; i++)
    {
        const Vec3& p = m.positions[std::size_t(c[(low + i) % n])];
        const Vec3& q = m.positions[std::size_t(c[(low + i + 1) % n])];
        x += (double(p.y) - q.y) * (double(p.z) + q.z);
        y += (double(p.z) - q.z) * (double(p.x) + q.x);
        z += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0))
    {
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0f;
        return;
    }
    const Vec3& p = m.positions[std::size_t(c[low])];
    x /= length;
    y /= length;
    z /= length;
    plane[0] = float(x);
    plane[1] = float(y);
    plane[2] = float(z);
    plane[3] = float(-(x * p.x + y * p.y + z * p.z));
}
std::uint64_t edgeKey(int a, int b)
{
    const auto lo = std::uint64_t(std::uint32_t(std::min(a, b)));
    const auto hi = std::uint64_t(std::uint32_t(std::max(a, b)));
    return lo << 32 | hi;
}

// Every polygon side of a set of sheets, by edge: two passes over the sides, counting then
// placing, so each edge's sides come out in polygon order.
void listEdgeSides(ShadowMesh& m)
{

    std::unordered_map<std::uint64_t, int> edgeOf;
    edgeOf.reserve(m.edges.size());
    for (std::size_t e = 0; e < m.edges.size(); e++)
    {
        edgeOf.emplace(edgeKey(m.edges[e].v0, m.edges[e].v1), int(e));
    }
    std::vector<int> sideEdge(m.faceCorners.size());
    m.edgeSideStarts.assign(m.edges.size() + 1, 0);
    for (int f = 0; f < m.faceCount(); f++)
    {
        const int start = m.faceStarts[std::size_t(f)];
        const int n = m.faceStarts[std::size_t(f) + 1] - start;
        for (int k = 0; k < n; k++)
        {
            const int a = m.faceCorners[std::size_t(start + k)];
            const int b = m.faceCorners[std::size_t(start + (k + 1) % n)];
            const int e = edgeOf.at(edgeKey(a, b));
            sideEdge[std::size_t(start + k)] = e;
            m.edgeSideStarts[std::size_t(e) + 1]++;
        }
    }
    for (std::size_t e = 0; e < m.edges.size(); e++)
    {
        m.edgeSideStarts[e + 1] += m.edgeSideStarts[e];
    }
    std::vector<int> filled(m.edgeSideStarts.begin(), m.edgeSideStarts.end() - 1);
    m.edgeSides.resize(m.faceCorners.size());
    for (int f = 0; f < m.faceCount(); f++)
    {
        const int start = m.faceStarts[std::size_t(f)];
        for (int k = start; k < m.faceStarts[std::size_t(f) + 1]; k++)
        {
            const int e = sideEdge[std::size_t(k)];
            const bool forward = m.faceCorners[std::size_t(k)] == m.edges[std::size_t(e)].v0;
            m.edgeSides[std::size_t(filled[std::size_t(e)]++)] = 2 * f + (forward ? 1 : 0);
        }
    }
    m.sidePairs.resize(2 * m.edges.size());
    for (std::size_t e = 0; e < m.edges.size(); e++)
    {
        const int first = m.edgeSideStarts[e];
        const int count = m.edgeSideStarts[e + 1] - first;
        const int many = 2 * m.faceCount() + 2;
        m.sidePairs[2 * e] = count > 2 ? many : m.edgeSides[std::size_t(first)];
        m.sidePairs[2 * e + 1] = count > 2    ? many
                                 : count == 2 ? m.edgeSides[std::size_t(first) + 1]
                                              : 2 * m.faceCount();
    }
}

// Edge e's multiplicity: the sum of what each of its polygon sides adds (sideTurns).
int sumOfSides(const ShadowMesh& mesh, const signed char* turns, std::size_t e)
{
    int m = 0;
    for (int k = mesh.edgeSideStarts[e]; k < mesh.edgeSideStarts[e + 1]; k++)
    {
        m += turns[mesh.edgeSides[std::size_t(k)]];
    }
    return m;
}

// A set of sheets' volume for light: each polygon's side, the edges by multiplicity, and,
// when withCaps, every polygon as a light cap and its image at infinity as a dark cap.
void buildSheetsVolume(const ShadowMesh& mesh, const Vec3& light, bool withCaps, VolumeReach reach,
                       LightVolume& volume)
{
    const std::size_t faces = std::size_t(mesh.faceCount());
    volume.faceLit.resize(faces);
    volume.faceSide.resize(faces + 1);
    volume.sideTurns.resize(2 * faces + 3);
    signed char* turns = volume.sideTurns.data();
    classifySides(mesh.planes.data(), faces, light, volume.faceLit.data(), volume.faceSide.data());
    // No polygon: the second side of an edge of one.
    volume.faceSide[faces] = 0;
    sideTurnsOf(volume.faceSide.data(), faces + 1, turns);
    // Not a side: the mark of an edge of more than two, nonzero so that the walk below stops at
    // it.
    const int many = int(2 * faces + 2);
    turns[many] = 1;

    // Sizes and pointers in locals: the pushes below could otherwise be taken to change them.
    const std::size_t edgeCount = mesh.edges.size();
    const EdgeFaces* edges = mesh.edges.data();
    const int* pairs = mesh.sidePairs.data();
    std::vector<int>& silhouette = volume.silhouette;
    std::vector<int>& multiplicity = volume.multiplicity;
    silhouette.clear();
    multiplicity.clear();
    const auto keep = [&](std::size_t e)
    {
        const int a = pairs[2 * e];
        // An edge of more than two sides is rare: only then are its sides read one by one.
        const int m = a != many ? turns[a] + turns[pairs[2 * e + 1]] : sumOfSides(mesh, turns, e);
        if (m != 0)
        {
            const EdgeFaces& edge = edges[e];
            silhouette.push_back(m > 0 ? edge.v0 : edge.v1);
            silhouette.push_back(m > 0 ? edge.v1 : edge.v0);
            multiplicity.push_back(m > 0 ? m : -m);
        }
    };
    std::size_t e = 0;
    for (; e + 4 <= edgeCount; e += 4)
    {
        // Four edges a step, one test for all: nearly every edge has two sides and casts
        // nothing. An edge of more than two is marked so that its sum is never 0 here.
        Int4 p, q;
        std::memcpy(&p, pairs + 2 * e, sizeof p);
        std::memcpy(&q, pairs + 2 * e + 4, sizeof q);
        const int m = ((turns[p[0]] + turns[p[1]]) | (turns[p[2]] + turns[p[3]])) |
                      ((turns[q[0]] + turns[q[1]]) | (turns[q[2]] + turns[q[3]]));
        if (m == 0)
        {
            continue;
        }
        keep(e);
        keep(e + 1);
        keep(e + 2);
        keep(e + 3);
    }
    for (; e < edgeCount; e++)
    {
        keep(e);
    }

    volume.sides.clear();
    for (std::size_t i = 0; i < volume.multiplicity.size(); i++)
    {
        const Vec3& a = mesh.positions[std::size_t(volume.silhouette[2 * i])];
        const Vec3& b = mesh.positions[std::size_t(volume.silhouette[2 * i + 1])];
        float quad[16] = {a.x, a.y, a.z, 1.0f};
        farEnd(light, a, reach, quad + 4);
        farEnd(light, b, reach, quad + 8);
        quad[12] = b.x;
        quad[13] = b.y;
        quad[14] = b.z;
        quad[15] = 1.0f;
        for (int copy = 0; copy < volume.multiplicity[i]; copy++)
        {
            volume.sides.insert(volume.sides.end(), quad, quad + 16);
        }
    }

    buildCastCaps(mesh, light, reach, withCaps, volume.faceSide.data(), volume);
}
} // namespace

void buildCastCaps(const ShadowMesh& mesh, const Vec3& light, VolumeReach reach, bool withCaps,
                   const signed char* sides, LightVolume& volume)
{
    volume.lightCap.clear();
    volume.darkCap.clear();
    volume.farPositions.clear();
    volume.turnedLightCap = 0;
    if (!withCaps)
    {
        return;
    }
    std::vector<unsigned> turned;
    volume.farPositions.resize(mesh.positions.size() * 4);
    for (std::size_t v = 0; v < mesh.positions.size(); v++)
    {
        farEnd(light, mesh.positions[v], reach, &volume.farPositions[v * 4]);
    }
    for (std::size_t f = 0; f < std::size_t(mesh.faceCount()); f++)
    {
        const int side = sides[f];
        for (int t = mesh.firstTriangle[f]; t < mesh.firstTriangle[f + 1] && side != 0; t++)
        {
            // The near cap faces the light, the far one away from it: one of them in the
            // polygon's own winding, the other reversed (the near one by a turned front face).
            // The near one is in the scene's own corners, so it covers the scene's pixels at
            // its exact depths.
            const unsigned c = 3 * unsigned(t);
            const unsigned p[3] = {unsigned(mesh.triangles[c]), unsigned(mesh.triangles[c + 1]),
                                   unsigned(mesh.triangles[c + 2])};
            if (side > 0)
            {
                volume.lightCap.insert(volume.lightCap.end(), {c, c + 1, c + 2});
                volume.darkCap.insert(volume.darkCap.end(), {p[0], p[2], p[1]});
            }
            else
            {
                turned.insert(turned.end(), {c, c + 1, c + 2});
                volume.darkCap.insert(volume.darkCap.end(), {p[0], p[1], p[2]});
            }
        }
    }
    volume.turnedLightCap = turned.size();
    volume.lightCap.insert(volume.lightCap.end(), turned.begin(), turned.end());
}

ShadowMesh makeShadowMesh(const Mesh& mesh, Orientation orientation)
{
    ShadowMesh m;
    m.positions = mesh.positions;
    m.faceStarts = mesh.faceStarts;
    m.faceCorners = mesh.faceCorners;
    if (orientation == Orientation::outwardCw)
    {
        // Reversed behind the first corner, so a convex polygon's fan covers the same triangles.
        for (int f = 0; f < m.faceCount(); f++)
        {
            std::reverse(m.faceCorners.begin() + m.faceStarts[std::size_t(f)] + 1,
                         m.faceCorners.begin() + m.faceStarts[std::size_t(f) + 1]);
        }
    }

    m.planes.resize(std::size_t(m.faceCount()) * 4);
    for (int f = 0; f < m.faceCount(); f++)
    {
        planeOf(m, f, &m.planes[std::size_t(f) * 4]);
    }
    Triangulation split = triangulate(m.positions, m.faceStarts, m.faceCorners);
    m.triangles = std::move(split.triangles);
    m.firstTriangle = std::move(split.firstTriangle);
    m.irregular = split.irregular;

    const PolygonEdges edges =
        buildPolygonEdges(m.faceStarts.data(), m.faceCorners.data(), m.faceCount());
    m.edges.reserve(edges.records.size());
    m.closed = orientation != Orientation::none;
    for (std::size_t e = 0; e < edges.records.size(); e++)
    {
        const Edge& r = edges.records[e];
        const bool twoOpposite = closesEdge(edges, e);
        m.closed = m.closed && twoOpposite;
        // Only a proper pair of polygons makes a two-sided edge; anything else is open to the
        // shadow code, extruded whenever its first polygon faces the light.
        m.edges.push_back({r.v0, r.v1, edges.firstFace[e], twoOpposite ? edges.lastFace[e] : -1});
        m.edgeFaces.insert(m.edgeFaces.end(), {m.edges.back().faceA, m.edges.back().faceB});
    }
    if (!m.closed)
    {
        listEdgeSides(m);
    }
    return m;
}

void farEnd(const Vec3& light, const Vec3& p, VolumeReach reach, float out[4])
{
    if (reach == VolumeReach::infinite)
    {
        awayFrom(light, p, out);
        return;
    }
    // The ray from the light through p goes on past p by s (p - light) to the plane, s > 0 when
    // the light is above p and p above the plane; taken from p, not from a light perhaps 1e9
    // away, so nothing cancels. The plane's height is taken as it is, so every far end lies in
    // one plane of floats.
    const double s = (double(p.y) - clampedFloorY) / (double(light.y) - p.y);
    out[0] = float(double(p.x) + (double(p.x) - light.x) * s);
    out[1] = float(clampedFloorY);
    out[2] = float(double(p.z) + (double(p.z) - light.z) * s);
    out[3] = 1.0f;
}

// Why the clamped volume counts what the infinite one counts, and when.
//
// A count is a sum of the volume's faces crossed along the pixel's ray, each +1 or -1 by the
// way it faces: on a closed surface, the difference of its winding numbers at the two ends of
// the part of the ray counted. Depth-pass counts from the near plane's point N to the surface
// point X, and draws no caps: w(X) - w(N) for as long as no cap lies between them, as none of
// the infinite volume can (its light cap is the lit surface, its dark cap at infinity).
// Depth-fail counts from X to the far end of the ray, caps and all: w(X) - w(far).
//
// With the light strictly above the mesh's highest point and the mesh above the plane, every
// ray from the light through a corner runs down and meets the plane beyond the corner: the
// clamped side a, a', b', b is the part of the infinite side a, a at infinity, b at infinity,
// b above the plane, and the clamped dark cap is the dark polygons' image on the plane. What
// the infinite surface has and the clamped one lacks (the sides' parts under the plane, the
// cap at infinity, less the cap on the plane) is itself a closed surface lying at y <= plane
// and in directions pointing down, which a ray straight up from any point above the plane
// never crosses: at every point above the plane both winding numbers agree. So at a receiver,
// w(X) is the same; so is w(far) = 0 for depth-fail, for the clamped volume is bounded and the
// infinite one's cap at infinity is counted where its ray ends in it. Depth-fail counts the
// same for any eye: above the floor, below it, inside a volume, the near plane cutting one.
// Depth-pass counts the same when the near plane's rectangle lies above the plane: w(N) agrees
// there, and no segment from it to a receiver (y >= 0) crosses the plane, so none crosses the
// clamped dark cap, which it does not draw. A near plane reaching under the plane keeps the
// infinite volume, even clear of every volume: from there a ray up to the mesh's dark side
// passes the clamped cap, and its count would be one short.
//
// Depth: with the far plane at infinity a point at eye distance z has window depth 1 - n / z
// (n the near plane). From an eye h above the plane (or h under it), a receiver at distance z,
// at least the gap g above the plane, and the plane's point on the same ray differ in depth by
// at least n / z * g / h. With g = 0.05, n = 0.1, from the default eye (h = 4.05) to the
// floor's farthest corner (z about 35) that is 3.6e-5, about 600 steps of a 24-bit buffer; a
// camera for which the bound falls under resolvedDepthSteps steps at the farthest receiver (an
// eye about 30 high over the floor's middle) keeps the infinite volume.
bool clampedCountsAsInfinite(double lightY, double lowestY, double highestY, bool depthFail,
                             double eyeY, double farthestReceiver, double nearLowestY)
{
    if (!(lightY > highestY) || !(lowestY >= 0.0))
    {
        return false;
    }
    const double gap = -clampedFloorY;
    const double height = std::fabs(eyeY - clampedFloorY);
    const double step = std::ldexp(1.0, -24);
    if (!(nearPlane * gap >= resolvedDepthSteps * step * farthestReceiver * height))
    {
        return false;
    }
    return depthFail || nearLowestY > clampedFloorY;
}

void classifyFaces(const ShadowMesh& mesh, const Vec3& light, std::vector<unsigned char>& faceLit)
{
    faceLit.resize(std::size_t(mesh.faceCount()));
    classifyRange(mesh.planes.data(), 0, faceLit.size(), light, faceLit.data());
}

void findSilhouette(const ShadowMesh& mesh, const std::vector<unsigned char>& faceLit,
                    std::vector<int>& silhouette)
{
    silhouette.clear();
    silhouetteRange(mesh, faceLit.data(), 0, mesh.edges.size(), silhouette);
}

void findLightSilhouette(const ShadowMesh& mesh, const Vec3& light, int threads,
                         std::vector<unsigned char>& faceLit, std::vector<int>& silhouette)
{
    const int count = threads >= 1 ? threads : hardwareThreads();
    const std::size_t faces = std::size_t(mesh.faceCount());
    faceLit.resize(faces);
    const int faceChunks = chunksFor(faces, count);
    runChunks(faceChunks, count,
              [&](int k)
              {
                  // Boundaries on 64-face steps: no two chunks write one cache line.
                  const std::size_t begin = faces * std::size_t(k) / std::size_t(faceChunks);
                  const std::size_t end = faces * std::size_t(k + 1) / std::size_t(faceChunks);
                  classifyRange(mesh.planes.data(), begin & ~std::size_t(63),
                                k + 1 == faceChunks ? faces : end & ~std::size_t(63), light,
                                faceLit.data());
              });

    const std::size_t edges = mesh.edges.size();
    const int edgeChunks = chunksFor(edges, count);
    silhouette.clear();
    if (edgeChunks == 1)
    {
        silhouetteRange(mesh, faceLit.data(), 0, edges, silhouette);
        return;
    }
    // Each chunk's edges apart, joined in chunk order: edge order, as one pass gives it.
    std::vector<std::vector<int>> parts(static_cast<std::size_t>(edgeChunks));
    runChunks(edgeChunks, count,
              [&](int k)
              {
                  const std::size_t begin = edges * std::size_t(k) / std::size_t(edgeChunks);
                  const std::size_t end = edges * std::size_t(k + 1) / std::size_t(edgeChunks);
                  silhouetteRange(mesh, faceLit.data(), begin, end, parts[std::size_t(k)]);
              });
    for (const std::vector<int>& part : parts)
    {
        silhouette.insert(silhouette.end(), part.begin(), part.end());
    }
}

void classifyFaceSides(const ShadowMesh& mesh, const Vec3& light,
                       std::vector<unsigned char>& faceLit, std::vector<signed char>& faceSide)
{
    const std::size_t faces = std::size_t(mesh.faceCount());
    faceLit.resize(faces);
    faceSide.resize(faces + 1);
    classifySides(mesh.planes.data(), faces, light, faceLit.data(), faceSide.data());
    faceSide[faces] = 0;
}

void buildLightVolume(const ShadowMesh& mesh, const Vec3& light, bool withCaps, LightVolume& volume,
                      int threads, VolumeReach reach, VolumeSource source)
{
    if (source == VolumeSource::polygons)
    {
        buildPolygonVolumes(mesh, light, withCaps, reach, volume);
        return;
    }
    volume.reach = reach;
    volume.light = light;
    volume.source = VolumeSource::silhouette;
    volume.turnedSides = 0;
    if (!mesh.closed)
    {
        buildSheetsVolume(mesh, light, withCaps, reach, volume);
        return;
    }
    const int count = threads >= 1 ? threads : hardwareThreads();
    volume.faceSide.clear();
    volume.sideTurns.clear();
    volume.multiplicity.clear();
    volume.turnedLightCap = 0;
    findLightSilhouette(mesh, light, count, volume.faceLit, volume.silhouette);

    volume.sides.resize(volume.silhouette.size() * 8);
    float* s = volume.sides.data();
    for (std::size_t i = 0; i < volume.silhouette.size(); i += 2, s += 16)
    {
        const Vec3& a = mesh.positions[std::size_t(volume.silhouette[i])];
        const Vec3& b = mesh.positions[std::size_t(volume.silhouette[i + 1])];
        // a -> a' -> b' -> b turns counter-clockwise seen from outside the volume when the
        // lit polygon runs a -> b counter-clockwise seen from outside the mesh.
        s[0] = a.x;
        s[1] = a.y;
        s[2] = a.z;
        s[3] = 1.0f;
        farEnd(light, a, reach, s + 4);
        farEnd(light, b, reach, s + 8);
        s[12] = b.x;
        s[13] = b.y;
        s[14] = b.z;
        s[15] = 1.0f;
    }

    if (!withCaps)
    {
        volume.lightCap.clear();
        volume.darkCap.clear();
        volume.farPositions.clear();
        return;
    }

    // Each chunk of faces counts its caps' triangles and pushes its share of the positions
    // away; then each writes its caps where the counts before it end, so the caps come out in
    // face order whatever the chunks.
    const std::size_t faces = std::size_t(mesh.faceCount());
    const std::size_t positions = mesh.positions.size();
    const int chunks = chunksFor(faces, count);
    const std::size_t n = std::size_t(chunks);
    std::vector<std::size_t> litTriangles(n + 1, 0);
    volume.farPositions.resize(positions * 4);
    runChunks(chunks, count,
              [&](int k)
              {
                  const std::size_t c = std::size_t(k);
                  litTriangles[c + 1] = countLitTriangles(mesh, volume.faceLit.data(),
                                                          faces * c / n, faces * (c + 1) / n);
                  for (std::size_t v = positions * c / n; v < positions * (c + 1) / n; v++)
                  {
                      farEnd(light, mesh.positions[v], reach, &volume.farPositions[v * 4]);
                  }
              });
    for (std::size_t c = 0; c < n; c++)
    {
        litTriangles[c + 1] += litTriangles[c];
    }
    const std::size_t triangles = mesh.triangles.size() / 3;
    volume.lightCap.resize(3 * litTriangles[n]);
    volume.darkCap.resize(3 * (triangles - litTriangles[n]));
    runChunks(chunks, count,
              [&](int k)
              {
                  const std::size_t c = std::size_t(k);
                  const std::size_t begin = faces * c / n;
                  // Triangles before the chunk that are not lit are the dark cap's.
                  const std::size_t darkBefore =
                      std::size_t(mesh.firstTriangle[begin]) - litTriangles[c];
                  writeCaps(mesh, volume.faceLit.data(), begin, faces * (c + 1) / n,
                            volume.lightCap.data() + 3 * litTriangles[c],
                            volume.darkCap.data() + 3 * darkBefore);
              });
}
