// The lines that outline a light's volume, worked out apart from the GL: markers.h and
// views.h draw them.
#pragma once

#include "scene/vec3.h"
#include "shadow/mesh_volume.h"

#include <vector>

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

// Where a clamped volume meets its clamp plane: the rectangle in y = clampedFloorY that bounds
// the far ends (farEnd) of the silhouette's corners, as 4 points (x, y, z) counter-clockwise
// seen from above, from its least x and least z. False (corners untouched) for a volume
// reaching to infinity or with no silhouette.
bool clampPlaneRect(const std::vector<Vec3>& positions, const std::vector<int>& silhouette,
                    const Vec3& light, VolumeReach reach, float corners[12]);
