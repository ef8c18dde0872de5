// What the window draws to show where the lights are and how their volumes run: each light's
// own colour, its marker, the outline of its volume as lines, and the mesh's outline over the
// count view.
#pragma once

#include "lab/gl/render.h"
#include "lab/gl/views.h"

#include <vector>

// Each light's colour in the views (its marker and its volume): brighter than its light, and
// none of the views' other colours.
constexpr Rgb lightViewColours[maxLights] = {
    {255, 80, 80},
    {80, 110, 255},
    {60, 220, 60},
    {235, 225, 40},
};
constexpr Rgb markerRingColour = {255, 255, 255};  // round the selected light's marker
constexpr Rgb markerEdgeColour = {0, 0, 0};        // round every marker, so it reads on any colour
constexpr Rgb meshOutlineColour = {255, 255, 255}; // the mesh's outline over the count view

// The marker's sides in pixels: the light's colour, its dark edge, the selected light's ring.
constexpr int markerSize = 7;
constexpr int markerEdgeSize = 11;
constexpr int markerRingSize = 15;

// A square at each light, in its colour with a dark edge (hollow, an edge in its colour round a
// dark middle, for a light that is off), the selected light's in a white ring, over everything.
// Expects and leaves the state renderLabFrame leaves; loads the scene's camera.
void drawLightMarkers(const LabScene& scene, int selected);

// The lines that show a light's volume without covering the scene: the silhouette edges the
// sides grow from, and the sides' edges that run to their far ends (farEnd for reach) only
// where the volume's outline seen from eye turns there (between a side facing the eye and one
// facing away, or at the end of an open chain), and of those that run within outlineDegrees of
// each other only the first in vertex order. Pairs of homogeneous points (x, y, z, w), w = 0 at
// infinity, 8 floats a line: the silhouette edges first, in its order, then the edges to the
// far ends by vertex.
constexpr double outlineDegrees = 2.0;
std::vector<float> volumeOutline(const std::vector<Vec3>& positions,
                                 const std::vector<int>& silhouette, const Vec3& light,
                                 const Vec3& eye, VolumeReach reach);

// The mesh's outline seen from the scene's eye (the edges between polygons that face it and
// polygons that face away, and open edges of a polygon that faces it) in meshOutlineColour,
// where the depth buffer shows the surface they lie on. Loads the scene's camera; leaves the
// state as the views do.
void drawMeshOutline(const LabScene& scene);
