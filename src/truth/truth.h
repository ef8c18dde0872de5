// Ray-cast truth for the lab: the surface each pixel sees and whether a point light reaches it,
// the answer every stencil counting method's shadow mask is checked against.
#pragma once

#include "scene/camera.h"
#include "scene/mesh.h"

#include <memory>
#include <vector>

// What a pixel sees: TruthImage::surface.
constexpr unsigned char surfaceNone = 0;
constexpr unsigned char surfaceFloor = 1;
constexpr unsigned char surfaceMesh = 2;

// Whether the light reaches what a pixel sees: TruthImage::lit, and the stencil masks' encoding.
constexpr unsigned char maskShadow = 0;
constexpr unsigned char maskUnseen = 128; // no surface under the pixel
constexpr unsigned char maskLit = 255;

// The mesh's triangles in Embree, with their outward normals: built once per mesh, then read
// by any number of casts, from any number of threads at once.
struct TruthScene;
struct TruthSceneFree
{
    void operator()(TruthScene* scene) const;
};
using TruthScenePtr = std::unique_ptr<TruthScene, TruthSceneFree>;

// The scene of a mesh in world coordinates, each closed piece wound out of the solid by itself
// (windOutward: by its volume and how deep it lies among the others) and split by triangulate,
// as the lab's shadow mesh is; orientation tells only whether the mesh is closed, its sign being
// that of pieces that agree. A mesh windOutward cannot wind is wound by outwardSign(orientation).
// Orientation none makes it a set of thin opaque sheets: either side of a polygon is seen, and
// the side seen is its outward one. Empty when Embree makes no device or scene, or was built to
// cull back faces (shadow rays must see both sides).
TruthScenePtr makeTruthScene(const Mesh& mesh, Orientation orientation);

// One value per pixel, pixel (px, py) at index py * width + px, rows from the bottom as GL reads
// them back.
struct TruthImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> surface; // surfaceNone, surfaceFloor or surfaceMesh
    std::vector<unsigned char> lit;     // maskLit, maskShadow, or maskUnseen where surfaceNone
};

// Follows pixelRay through each pixel centre to the nearer of its first hit on the mesh (faces
// turned from the eye skipped, as GL culls them, unless the mesh is sheets) and on the floor
// (hit from above only). The hit is lit unless the light lies on or behind the plane of what
// it hit (N . (light - A) <= 0, N its outward normal, or the side seen on sheets, A a corner of
// its triangle) or a ray from P + 1e-4 N / |N| towards the light meets either side of a mesh
// triangle before it; the floor casts no shadow.
// threads < 1 means std::thread::hardware_concurrency (at least 1); no more than height are
// used, and the image is the same for any count. Empty when width or height is below 1. The eye
// inside the mesh is outside this contract.
TruthImage castTruth(const TruthScene& scene, const Camera& camera, int width, int height,
                     const Vec3& light, int threads = 0);

// One pixel as castTruth sees it, and why: the triangle seen (Embree's primitive, which is
// ShadowMesh's triangle of that number) or -1 off the mesh, the first triangle the shadow ray
// meets (-1 when none does: lit, or the surface turns from the light, facesAway), and whether
// boundaryPixels would mark it, from its neighbours cast alike.
struct TruthPixel
{
    unsigned char surface = surfaceNone;
    unsigned char lit = maskUnseen;
    int triangle = -1;
    int blocker = -1;
    bool facesAway = false;
    bool boundary = false;
    double point[3] = {0.0, 0.0, 0.0}; // the hit, where the shadow ray leaves from
};
TruthPixel castTruthPixel(const TruthScene& scene, const Camera& camera, int width, int height,
                          const Vec3& light, int px, int py);

// 1 where one of the pixel's 8 neighbours inside the image differs from it in lit or in
// surface, 0 elsewhere; same size and order as the image.
std::vector<unsigned char> boundaryPixels(const TruthImage& truth);

// The number of pixels where mask (the lit encoding, the image's order) differs from truth.lit,
// boundary pixels left out when skipBoundary; -1 when mask does not hold one value per pixel.
long disagreements(const std::vector<unsigned char>& mask, const TruthImage& truth,
                   bool skipBoundary);
