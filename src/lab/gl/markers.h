// What the window draws to show where the lights are and how their volumes run: each light's
// own colour, its marker and the mesh's outline over the count view (the outline of a volume
// is volume_outline.h's).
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
constexpr Rgb markerLabelColour = {240, 240, 240}; // each marker's label, "L0"

// A square at each light in view (markerSizes: 7 pixels up to a 1199-pixel window, growing
// with it), in its colour with a dark edge (hollow, an edge in its colour round a dark middle,
// for a light that is off), the selected light's in a white ring; an arrow at the window's edge
// towards each light out of view, in the same colours; each labelled "L0", "L1", ...;
// over everything (placeLightMarks says where). Expects the state renderLabFrame leaves and
// leaves it so, but for window space in the matrices.
void drawLightMarkers(const LabScene& scene, int selected);

// The mesh's outline seen from the scene's eye (the edges between polygons that face it and
// polygons that face away, and open edges of a polygon that faces it) in meshOutlineColour,
// where the depth buffer shows the surface they lie on. Loads the scene's camera; leaves the
// state as the views do.
void drawMeshOutline(const LabScene& scene);
