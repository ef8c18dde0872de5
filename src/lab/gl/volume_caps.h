// Depth-fail's caps in the volume view, drawn apart from the sides: the light cap and the dark
// cap striped when the sides are filled, and the dark cap's rim (on the clamp plane for a
// clamped volume) as dash-dot lines seen through the scene when they are lines.
#pragma once

#include "lab/core/truth_compare.h"
#include "lab/core/window_views.h"
#include "lab/gl/render.h"

// The rim's colour for each light: its view colour at half its brightness, so the rim reads as
// its light's and apart from the sides' lines.
constexpr Rgb volumeRimColours[maxLights] = {
    {128, 40, 40},
    {40, 55, 128},
    {30, 110, 30},
    {118, 113, 20},
};

// For light i, when nearPlaneInsideShown (near_inside.h): view lines draws the rim in
// volumeRimColours, filled both
// caps in horizontal stripes of the light's colour (lightViewColours), translucent, hidden where
// the depth buffer holds something nearer (the light cap lies on the surface: it passes there).
// Expects the state renderLabFrame leaves and leaves it so, with the scene's camera loaded.
void drawVolumeCaps(const LabScene& scene, int i, VolumeView view);
