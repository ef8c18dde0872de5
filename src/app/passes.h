// umbrascope's shadow passes: its cube's edge list and its loop over its two lights, calling the
// shadow library with plain arguments.
#pragma once

#include "shadow/edge.h"

extern EdgeList sceneEdges; // the cube's edges: filled once at start-up, then read-only

// drawEdgeVolume for the cube and light lightIndex (0 or 1), in the cube's object space.
void drawShadowVolume(int lightIndex);

// For each enabled light: counts its volume into the stencil (depth-pass) and adds its
// lighting where the count is 0. Called by display with additive blending on.
void renderShadowedLights();
