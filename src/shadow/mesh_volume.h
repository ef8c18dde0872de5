// Shadow volumes of any polygon mesh: what is built once per mesh, and what each light's
// volume is made of, as arrays ready to draw. Pure arithmetic: nothing here calls GL.
#pragma once

#include "scene/camera.h"
#include "scene/mesh.h"
#include "shadow/edge.h"

#include <vector>

// An edge between the polygons faceA and faceB; faceA runs v0 -> v1 counter-clockwise seen
// from outside, faceB (when there is one) v1 -> v0. faceB is -1 on an open edge.
struct EdgeFaces
{
    int v0, v1, faceA, faceB;
};

// A mesh as the shadow code walks it, every polygon wound counter-clockwise seen from outside
// whichever way the file wound it, so the same solid gives the same arrays.
struct ShadowMesh
{
    std::vector<Vec3> positions;
    std::vector<int> faceStarts; // as in Mesh
    std::vector<int> faceCorners;
    // Each polygon's outward plane: n.x, n.y, n.z, d, with n . p + d = 0 on the polygon.
    std::vector<float> planes;
    std::vector<EdgeFaces> edges;
    // faceA and faceB of each edge, two ints per edge in edge order: all the silhouette pass
    // reads of an edge unless it keeps it.
    std::vector<int> edgeFaces;
    // Each polygon's triangles as triangulate splits it (a convex one fanned from its first
    // corner): 3 position indices per triangle, polygon after polygon; polygon f's triangles are
    // firstTriangle[f] .. firstTriangle[f + 1] - 1.
    std::vector<int> triangles;
    std::vector<int> firstTriangle;
    int irregular = 0; // polygons not planar or crossing themselves, fanned (triangulate)
    // Every edge has two polygons that run along it in opposite directions, and the mesh has
    // an outward side (an orientation). Any other mesh is a set of thin opaque sheets.
    bool closed = false;
    // Sheets only: every polygon side along edge e, edgeSides[edgeSideStarts[e]] ..
    // edgeSides[edgeSideStarts[e + 1] - 1], each 2 * polygon + 1 when the polygon runs
    // v0 -> v1, 2 * polygon when it runs v1 -> v0.
    std::vector<int> edgeSideStarts;
    std::vector<int> edgeSides;
    // Sheets only: the same for the silhouette pass, two per edge. An edge of one side gets
    // 2 * faceCount() (no polygon) as its second; an edge of more than two gets
    // 2 * faceCount() + 2 twice and is read from edgeSides.
    std::vector<int> sidePairs;

    int faceCount() const { return int(faceStarts.size()) - 1; }
};

// Builds the walked form of mesh. orientation says how its polygons turn seen from outside;
// none makes the mesh a set of sheets, its polygons taken as they turn.
ShadowMesh makeShadowMesh(const Mesh& mesh, Orientation orientation);

// 1 for each polygon whose outward side the light lies strictly on, 0 otherwise (a light in
// the plane, or a polygon of no area).
void classifyFaces(const ShadowMesh& mesh, const Vec3& light, std::vector<unsigned char>& faceLit);

// The silhouette edges: those whose two polygons disagree on facing the light, and open edges
// whose one polygon faces it. Two indices per edge, a then b, where the lit polygon runs
// a -> b counter-clockwise seen from outside; in edge order.
void findSilhouette(const ShadowMesh& mesh, const std::vector<unsigned char>& faceLit,
                    std::vector<int>& silhouette);

// classifyFaces then findSilhouette, each split over at most threads threads (threads < 1: all
// cores); a mesh too small to gain from more takes one. The same bytes and the same edges in
// the same order whatever the thread count.
void findLightSilhouette(const ShadowMesh& mesh, const Vec3& light, int threads,
                         std::vector<unsigned char>& faceLit, std::vector<int>& silhouette);

// How far a light's volume reaches: to infinity (far ends at w = 0), or ended on a plane just
// under every receiver where that counts the same.
enum class VolumeReach
{
    infinite,
    clamped
};

// The plane y = clampedFloorY a clamped volume ends on: under the lab's floor (y = 0), which
// with the mesh above it holds every receiver. See clampedCountsAsInfinite for why this gap.
constexpr double clampedFloorY = -0.05;

// Where the volume of a light reaching reach ends for corner p, as (x, y, z, w): p - light with
// w = 0 (infinite), or the point where the ray from light through p meets y = clampedFloorY,
// w = 1 (clamped; light.y > p.y > clampedFloorY). Computed in double, rounded once.
void farEnd(const Vec3& light, const Vec3& p, VolumeReach reach, float out[4]);

// True when a volume clamped to y = clampedFloorY counts, at every receiver (every point at
// y >= 0 of the floor and of a mesh inside y from lowestY to highestY), exactly what the
// infinite one counts: for a light at height lightY, counted by depth-fail (depthFail) or
// depth-pass (which draws no caps), the eye at height eyeY, no receiver farther than
// farthestReceiver from it and the near plane's rectangle no lower than nearLowestY. False:
// count it infinite.
bool clampedCountsAsInfinite(double lightY, double lowestY, double highestY, bool depthFail,
                             double eyeY, double farthestReceiver, double nearLowestY);

// What a light's volume is formed from: the silhouette (on a closed mesh its silhouette edges;
// on sheets the edges by multiplicity), or every polygon's own volume (polygon_volume.h).
enum class VolumeSource
{
    silhouette,
    polygons
};

// One light's volume, in homogeneous coordinates (x, y, z, w) ready for GL_QUADS and indexed
// triangles. Points at w = 0 are directions: p - light, the point pushed to infinity; a clamped
// volume's far ends are points (w = 1) on the plane y = clampedFloorY instead.
//
// The volume of a set of sheets is the sum of every polygon's own volume, each polygon wound
// towards the light first. Summed, the sides along a shared edge cancel or add up: an edge's
// multiplicity is the sum over its polygon sides, re-wound so, of +1 where one runs v0 -> v1
// and -1 where it runs v1 -> v0. An edge of multiplicity m casts |m| sides, wound by its sign;
// every polygon is a light cap, its image at infinity a dark cap. A closed mesh would get every
// count doubled, which is why it keeps its own path.
struct LightVolume
{
    std::vector<unsigned char> faceLit;
    // Sheets only: +1 where the light lies strictly on polygon f's counter-clockwise side, -1
    // strictly on the other, 0 in its plane (such a polygon casts nothing); then one more 0,
    // for no polygon.
    std::vector<signed char> faceSide;
    // Sheets only, the pass's own: what each polygon side adds to its edge's multiplicity,
    // indexed as ShadowMesh::edgeSides and sidePairs, faceSide[f] at 2f + 1 and -faceSide[f]
    // at 2f; 0 twice for no polygon, then 1, the mark of an edge of more than two sides.
    std::vector<signed char> sideTurns;
    // On a closed mesh, the silhouette's edges once each. On sheets, every edge of nonzero
    // multiplicity, a then b as its sides run, and its |multiplicity| in multiplicity.
    std::vector<int> silhouette;
    std::vector<int> multiplicity;
    // Per silhouette edge a, a's far end, b's far end, b: counter-clockwise seen from
    // outside the volume; on sheets, |multiplicity| times over.
    std::vector<float> sides;
    // With polygons, the last turnedSides of sides (and of silhouette's pairs) are of edges
    // whose b has the lower corner number, stored as b, b's far end, a's far end, a: clockwise
    // seen from outside, to be drawn with GL's front face turned. 0 otherwise.
    std::size_t turnedSides = 0;
    // The polygons facing the light, 3 corner numbers per triangle into the scene's corner
    // array (corner 3t + k is position triangles[3t + k]): drawn from the very vertices the
    // scene is drawn from, so they cover exactly its pixels at exactly its depths. On sheets,
    // every polygon: first those facing the light, then the last turnedLightCap indices, those
    // facing away, still in the scene's own corner order (a triangle's corners taken in another
    // order may rasterise to other depths) and so to be drawn with GL's front face turned.
    std::vector<unsigned> lightCap;
    std::size_t turnedLightCap = 0;
    // The polygons facing away, 3 position indices per triangle into farPositions. On sheets,
    // every polygon, wound to face away from it.
    std::vector<unsigned> darkCap;
    std::vector<float> farPositions; // per position: its farEnd
    // How far the sides and the dark cap reach: the far ends above are farEnd's for it.
    VolumeReach reach = VolumeReach::infinite;
    // The light it was built for: a copy kept beside another of the same light can tell.
    Vec3 light = {0.0f, 0.0f, 0.0f};
    // What it was formed from: with polygons, silhouette lists every edge a side was cast from,
    // once per side, and multiplicity stays empty.
    VolumeSource source = VolumeSource::silhouette;
};

// Fills volume for light: the silhouette and its sides always; the caps when withCaps; the far
// ends as reach says (clamped only where the light is strictly above every position, and every
// position above y = clampedFloorY). On a closed mesh the silhouette is found by
// findLightSilhouette on threads threads, and the volume is the same for any; sheets take one
// thread and the sum of their polygons' volumes. With source polygons, buildPolygonVolumes'
// volume instead, on one thread.
void buildLightVolume(const ShadowMesh& mesh, const Vec3& light, bool withCaps, LightVolume& volume,
                      int threads = 0, VolumeReach reach = VolumeReach::infinite,
                      VolumeSource source = VolumeSource::silhouette);

// For sheets: faceLit as classifyFaces gives it, and faceSide as LightVolume holds it (+1, -1 or
// 0 per polygon, then one more 0).
void classifyFaceSides(const ShadowMesh& mesh, const Vec3& light,
                       std::vector<unsigned char>& faceLit, std::vector<signed char>& faceSide);

// The caps of the polygons that cast, sides[f] for polygon f: +1 cast as wound, -1 wound
// towards the light first, 0 casting nothing. With withCaps, farPositions holds every position's
// farEnd for reach, lightCap the casting polygons' triangles in the scene's corner numbering
// (those wound against the light last, turnedLightCap of them) and darkCap each one's triangles
// in farPositions, wound to face away from the light; without, all three are empty.
void buildCastCaps(const ShadowMesh& mesh, const Vec3& light, VolumeReach reach, bool withCaps,
                   const signed char* sides, LightVolume& volume);
