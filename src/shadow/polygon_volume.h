// Shadow volumes formed polygon by polygon: each polygon that casts one extrudes a volume of its
// own, with no edge list and no silhouette, the baseline that holds for any polygon soup. Pure
// arithmetic: nothing here calls GL.
#pragma once

#include "shadow/mesh_volume.h"

// Fills volume for light with one closed volume per polygon that casts: on a closed mesh each
// polygon whose outward side the light lies strictly on (faceLit), on sheets every polygon not in
// a plane through the light (faceSide), wound towards the light first as the sheets' volume
// winds it. Each casts a side from every edge of its outline, a -> a' -> b' -> b where the
// polygon so wound runs a -> b, a' and b' their farEnd for reach, in the polygon's corner order:
// counter-clockwise seen from outside its own volume. silhouette holds each side's a, b;
// multiplicity stays empty. With withCaps, the light cap is every casting polygon's triangles
// in the scene's corner numbering (on sheets those wound against the light last, as
// turnedLightCap), and the dark cap each one's triangles in farPositions, wound to face away
// from the light: the sum of the polygons' volumes counts at a point the polygons between it
// and the light, and a shared edge's two sides cancel instead of being merged. source is
// VolumeSource::polygons.
void buildPolygonVolumes(const ShadowMesh& mesh, const Vec3& light, bool withCaps,
                         VolumeReach reach, LightVolume& volume);
