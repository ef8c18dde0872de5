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
// counter-clockwise seen from outside its own volume; but where b's corner number is below a's
// the side is stored as b -> b' -> a' -> a and listed in turnedSides, after the others: the two
// sides of a shared edge are then one quad, corner for corner, and drawn as the same triangles
// (sideTriangleCorners) with the front face turned for one, cover the same pixels at the same
// depths and cancel exactly. silhouette holds each side's a, b, in the order of sides;
// multiplicity stays empty. With withCaps, the light cap is every casting polygon's triangles
// in the scene's corner numbering (on sheets those wound against the light last, as
// turnedLightCap), and the dark cap each one's triangles in farPositions, wound to face away
// from the light: the sum of the polygons' volumes counts at a point the polygons between it
// and the light, and a shared edge's two sides cancel instead of being merged. source is
// VolumeSource::polygons.
void buildPolygonVolumes(const ShadowMesh& mesh, const Vec3& light, bool withCaps,
                         VolumeReach reach, LightVolume& volume);

// Grows corners (empty, or left by an earlier call) to hold at least quads quads' triangles:
// for quad q, corners 4q, 4q + 1, 4q + 3 and 4q + 1, 4q + 2, 4q + 3, the split along the second
// and last corners' diagonal that a volume per polygon's sides are drawn with, where a GL's own
// split of a quad may differ from draw to draw.
void sideTriangleCorners(std::size_t quads, std::vector<unsigned>& corners);
