// Where the near plane lies inside a light's volume: what depth-pass misses and depth-fail does
// not, found on the GL by counting every face of the closed volume along each pixel's ray.
#pragma once

#include "lab/gl/gl_buffers.h"
#include "lab/gl/render.h"

// True when light i's volume, as the last frame built it, is closed (caps drawn: counted by
// depth-fail, on a closed mesh, from its silhouette), so its faces' count tells inside apart.
bool nearPlaneInsideShown(const LabScene& scene, int i);

// Leaves in the stencil buffer, cleared first, light i's faces counted with no depth test,
// front faces up and back faces down (wrapping): 0 at a pixel whose ray starts on the near plane
// outside the volume, nonzero where it starts inside (one exit more than entries). Expects
// nearPlaneInsideShown and the state renderLabFrame leaves; leaves it so, but for the stencil
// and the scene's camera in the matrices.
void countNearPlaneInside(LabGl& gl, const LabScene& scene, int i);

// countNearPlaneInside, then a hatch in the light's colour (lightViewColours) over the pixels
// it left nonzero. Leaves the state as countNearPlaneInside does, with window space in the
// matrices.
void drawNearPlaneInside(LabGl& gl, const LabScene& scene, int i);
