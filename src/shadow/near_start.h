// The near-plane start of depth-pass counting drawn from the light (ZP+: Hornus, Hoberock,
// Lefebvre and Hart, I3D 2005): the projection that puts each polygon between the light and the
// camera's near plane on the pixels whose near-plane points it hides from the light. Pure
// arithmetic: nothing here calls GL.
#pragma once

#include "scene/camera.h"
#include "scene/mesh.h"

#include <cstddef>
#include <vector>

// Depth-pass counts, along the segment from a pixel's near-plane point Y to the visible point S,
// the volume's sides crossed: the count of volumes holding S less the count of those holding Y.
// It is right only where that second count is 0. A light's volume is the sum, over the polygons
// it counts as light caps (a closed mesh's polygons facing the light; every polygon of a set of
// sheets not in a plane through the light, wound towards it), of each one's frustum behind it
// as seen from the light; so the volumes holding Y are those polygons that the segment from the
// light L to Y crosses. Drawn before the sides, each such polygon counting 1 on Y's pixel,
// they give every pixel its start, and depth-pass then needs no caps.
//
// The map. With C the camera's projection times its view (world to clip), hrow the near
// plane's row (forward, -(forward . eye + near)), h(X) = hrow . X the signed distance of X past
// the near plane along the view direction, and hL = h(L):
//     S = hL I - L hrow        (the planar projection from L onto the near plane's plane)
//     M = sign(hL) C S         (then the camera's own clip coordinates of that image)
// A point X goes where the camera puts the point Y where the line from L through X meets the
// near plane: the same window coordinates, through the same viewport, so a near-plane point and
// every point hiding it from the light land on the same pixel centre. With X = L + t (Y - L),
// M's w is near |hL| t: positive for t > 0, so the GL's clipping keeps only what lies beyond the
// light towards the near plane, whichever side of the plane the light is on. M's z row is 0:
// every point lies at depth 0.5, the pass must ignore depth. What lies past the near plane
// (t > 1: h(X) of the other sign than hL) must not count: the clip plane, in world space,
// keeps sign(hL) h(X) >= 0, the light's side (a point on the plane itself, t = 1, is kept).
// That cut is made here, in double (cutAtNearPlane), not by a GL clip plane: the GL takes a
// clip plane to clip space through the inverse of the projection, and M has none (Mesa's
// llvmpipe then cut away half of a face that lay wholly on the kept side).
//
// The cases:
//  - hL > 0: the light past the near plane, on the side the camera looks into; what counts lies
//    between them, in the view's own space (the eye inside a shadow from a light ahead).
//  - hL < 0: the light on the eye's side of the near plane (behind the eye, or closer to the
//    plane than it on that side); what counts lies behind the near plane, where the camera
//    clips the scene away but the light still casts. sign(hL) turns M so that w stays positive.
//  - hL = 0: the light in the near plane's own plane. S maps every point onto L: the segments
//    from L to the near-plane points lie in the plane, and no projection tells which polygons
//    they cross. ZP+ cannot be exact there; nearStartFrom refuses a light within a millionth of
//    the scene's size (1 + |eye| + |L - eye|) of the plane, the margin nearPlaneMayTouchVolume
//    keeps, and such a light is counted by depth-fail instead.
//  - The near plane inside a closed solid: the scene's faces turned from the eye are culled,
//    so from there the eye sees through the solid's walls, and the segment from Y to S may
//    leave the volume through a light-facing polygon seen from behind, which depth-pass does
//    not draw. Depth-pass from the light then draws the light cap with the sides in its camera
//    passes (nearPlaneMayCutBox says when), counted as a side is: seen from behind in front of
//    S it counts down; seen from the front it is S itself, which GL_LESS does not count.
//  - A polygon cut by the near plane: cutAtNearPlane cuts it as the camera's near plane cuts
//    the scene, its part on the light's side counting, its part past the plane being what the
//    camera sees and the sides count from. Two triangles sharing a cut edge get the same new
//    corner on it, worked out from the same two corners in the same order.
//
// What is exact and what is rounded. Which polygons count is decided from their planes (exact
// as classifyFaces is), and whether a point lies beyond the light is the sign of w. Polygons
// sharing an edge share its corners, transformed by the one matrix, so the start covers each
// pixel centre of their union once. What is rounded is where the GL puts a corner: it computes
// M X in float, each clip coordinate with an error of a few units in 2^-24 of the sum of its
// terms' sizes, about |C| |L| (|X| + |eye|) in each; and the camera's clipping of the sides at
// the near plane, which draws the same seam (where each side's plane meets the near plane is
// where the start's silhouette edge projects), is rounded its own way. Both sample the same
// pixel centres by the same rule, so a pixel is counted wrong only when its centre lies within
// the two roundings of the seam: about (window size / 2) 2^-21 |C| |L| (|X| + |eye|) / (n |hL| t)
// pixels in window units, which grows as the light nears the plane: an estimate from the sizes
// of the terms, not a proved bound. lab_render_test holds the counts against depth-fail's off
// truth's boundaries on every scene of its table where depth-pass breaks: 1 pixel of 16 such
// scenes lies on this seam (elephant-with-holes.off, light 1, at 300x300).
struct NearStart
{
    // Column-major, loaded as GL_PROJECTION under an identity modelview: world to clip.
    Matrix4 projection;
    // The plane (a, b, c, d) in world space, kept where a x + b y + c z + d >= 0.
    double clipPlane[4];
};

// The near plane's row hrow for camera: forward, then -(forward . eye + nearPlane).
void nearPlaneRow(const Camera& camera, double row[4]);

// Fills start for light and the camera's view of a window of aspect (width / height); false,
// start untouched, when the light lies in the near plane's plane (see above). Every number in
// double, rounded nowhere.
bool nearStartFrom(const Camera& camera, double aspect, const Vec3& light, NearStart& start);

// Of the triangles in lightCap (count corner numbers, 3 a triangle, into corners, 3 floats a
// corner), appends to whole the corner numbers of each that lies on the kept side of clipPlane
// at all three corners, and to pieces, 3 floats a corner, 3 corners a triangle, the kept part
// of each that the plane cuts (1 or 2 triangles, in the triangle's turn); those wholly past it
// give nothing. A corner on the plane is kept. The new corners are worked out in double from
// the kept corner towards the other, rounded once.
void cutAtNearPlane(const double clipPlane[4], const std::vector<float>& corners,
                    const unsigned* lightCap, std::size_t count, std::vector<unsigned>& whole,
                    std::vector<float>& pieces);

// True when the axis-aligned bounds of camera's near-plane rectangle, for a window of aspect,
// meet box: conservative, the near plane may then lie inside a solid within box.
bool nearPlaneMayCutBox(const Camera& camera, double aspect, const Bounds& box);
