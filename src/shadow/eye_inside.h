// Whether the eye sits inside a light's shadow volume: the segment from it to the light meets
// the mesh. No GL.
#pragma once

#include "scene/mesh.h"
#include "shadow/mesh_volume.h"

// True when the segment from eye to light, both ends left out, crosses one of mesh's triangles
// (inside it or on its edges): the eye lies in the light's shadow, so inside its volume, and the
// near plane cuts that volume. box is the mesh's bounds: a segment that misses it is out at once.
bool eyeInsideVolume(const ShadowMesh& mesh, const Bounds& box, const Vec3& light, const Vec3& eye);
