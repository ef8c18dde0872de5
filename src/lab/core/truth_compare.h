// The stencil mask held against ray-cast truth, and the overlay that shows where they differ,
// in the colours the views draw in. No GL: views.h draws the overlay.
#pragma once

#include "lab/core/scene_state.h"
#include "truth/truth.h"

#include <vector>

// The colours the views draw in, as they appear in the window (RGB, 0-255).
struct Rgb
{
    unsigned char r, g, b;
};
constexpr Rgb truthColour = {255, 0, 255};         // differs from truth, off the boundaries
constexpr Rgb truthBoundaryColour = {150, 0, 150}; // differs on a boundary

// Where a stencil mask and truth disagree, and an overlay that shows it: the window's pixels,
// rows bottom first, RGBA, transparent where they agree.
struct TruthComparison
{
    long differ = 0;      // every pixel where they disagree
    long offBoundary = 0; // those of them away from truth's boundaries (boundaryPixels)
    std::vector<unsigned char> overlay;
    // The offBoundary pixels themselves, as indices into the mask (row * width + column, rows
    // bottom first), in that order: what the lines name and the magnifier steps through.
    std::vector<int> offBoundaryPixels;
};

// mask holds readLightMask's encoding, one value per pixel of truth. The rows are shared among
// threads (< 1: std::thread::hardware_concurrency, and never a band under 64 rows); the result
// is the same for any count. Empty when mask does not hold one value per pixel.
TruthComparison compareWithTruth(const std::vector<unsigned char>& mask, const TruthImage& truth,
                                 int threads = 0);

// Everything a light's stencil mask and counts, as readLightMask reads them, depend on: the
// mesh, the camera, the window's size, the light, where it is and whether it is on, how it is
// counted, how far its volume reaches, the far plane and what the volumes are made from. Two
// scenes of equal keys read back the same bytes for that light. Floats compare bit for bit.
struct LightMaskKey
{
    unsigned long mesh = 0; // LabMesh::serial
    Camera camera{};
    int width = 0;
    int height = 0;
    int light = -1;
    Vec3 position{};
    bool on = false;
    MethodChoice choice;
    VolumeReach reach = VolumeReach::clamped;
    FarPlane far = FarPlane::infinite;
    VolumeSource from = VolumeSource::silhouette;
};
LightMaskKey lightMaskKey(const LabScene& scene, int light);
bool operator==(const LightMaskKey& a, const LightMaskKey& b);
