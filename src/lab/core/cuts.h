// Which of the mesh's triangles a pass can change a pixel with: the geometry a pass may leave
// out and still draw the very same frame. Pure arithmetic: nothing here calls GL.
#pragma once

#include "lab/core/pixel_rect.h"

#include "lab/core/scene_state.h"

#include <vector>

// The corners (3t, 3t + 1, 3t + 2 for triangle t, ascending) of every triangle of a closed mesh
// that back-face culling may keep with the eye at eye: all but those turned clearly away from
// it. A triangle seen nearly edge-on is kept, so no rounding of the GL's can draw one left out.
void trianglesFacingEye(const LabMesh& mesh, const Vec3& eye, std::vector<unsigned>& corners);

// Of the triangles in facingEye (as trianglesFacingEye gives them), those a point light at
// light can add colour to: some corner whose normal does not point clearly away from it. At the
// others the diffuse term is 0 at every corner, so their lit pass adds nothing.
void trianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned>& facingEye,
                      const Vec3& light, std::vector<unsigned>& corners);

// Which sides of each triangle a point light at light may add colour to, one byte a triangle:
// bit 0 its front (some corner's normal does not point clearly away from the light), bit 1
// its back (the same of the normals turned round). It holds while the light stays, however the
// eye moves.
void trianglesMayBeLit(const LabMesh& mesh, const Vec3& light, std::vector<unsigned char>& sides);

// trianglesLitFrom's very corners, from sides as trianglesMayBeLit made them for its light.
void trianglesLitFrom(const std::vector<unsigned char>& sides,
                      const std::vector<unsigned>& facingEye, std::vector<unsigned>& corners);

// sheetTrianglesLitFrom's very corners, from sides as trianglesMayBeLit made them for its light.
void sheetTrianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned char>& sides,
                           const Vec3& eye, std::vector<unsigned>& corners);

// Of a set of sheets' triangles (drawn from both sides, each side lit by its own normal), the
// corners of those whose side in view a point light at light can add colour to, for the eye at
// eye: where the eye lies clearly on one side of a triangle, the GL draws that side, and it is
// kept when some corner's normal for that side does not point clearly away from the light. A
// triangle seen nearly edge-on may be drawn as either side and is kept.
void sheetTrianglesLitFrom(const LabMesh& mesh, const Vec3& eye, const Vec3& light,
                           std::vector<unsigned>& corners);

// Keeps in corners (triangles 3t, 3t + 1, 3t + 2, as the functions above give them) only the
// triangles that may hold the centre of a pixel of camera's view of a width x height window.
// One that lies clear of the near plane and holds none, even widened well past every rounding
// of the GL's, gives no fragment: no pass draws anything with it. On a dense mesh most are
// such: a 10^6-polygon sphere a few hundred pixels wide has about ten triangles per pixel.
void keepTrianglesOnPixelCentres(const LabMesh& mesh, const Camera& camera, int width, int height,
                                 std::vector<unsigned>& corners);

// The same for triangles of points given as 4 floats each (x, y, z, w; w = 0 for a point at
// infinity), corners[k] the number of the point: a volume's dark cap.
void keepHomogeneousTrianglesOnPixelCentres(const std::vector<float>& points, const Camera& camera,
                                            int width, int height, std::vector<unsigned>& corners);

// A set of sheets' triangles in groups of this many, each group lying close together, for
// finding which of them the eye can see (an occlusion query per group).
constexpr std::size_t seenGroupTriangles = 256;

// The mesh's triangle numbers in groups of seenGroupTriangles (the last may be short), in the
// order of a Morton curve through their centroids in mesh.box: triangles that lie close
// together share a group whatever their order in the file.
void groupTrianglesByPlace(const LabMesh& mesh, std::vector<unsigned>& triangles);

// The mesh's triangles in groups of seenGroupTriangles lying close together, as
// groupTrianglesByPlace orders them, each with what bounds it: a ball holding its triangles'
// first corners, and a cone holding the ways they face.
struct TriangleGroups
{
    unsigned long meshSerial = 0; // LabMesh::serial of the mesh they were made for, 0 none
    std::vector<unsigned> triangles;
    struct Bound
    {
        double centre[3];
        double radius;
        double axis[3]; // unit length
        double spread;  // the cone's half-angle in radians; above pi when no cone is known
    };
    std::vector<Bound> bounds; // one per group
};

// Groups mesh's triangles (a sort of them all: build once per mesh).
void groupTriangles(const LabMesh& mesh, TriangleGroups& groups);

// trianglesFacingEye's very corners, found a group at a time: a group whose bounds put it
// clearly on one side of the eye decided whole, the others triangle by triangle, over the
// machine's cores. groups must be made for mesh.
void trianglesFacingEye(const LabMesh& mesh, const TriangleGroups& groups, const Vec3& eye,
                        std::vector<unsigned>& corners);

// Keeps in corners (triangles 3t, 3t + 1, 3t + 2, as the functions above give them) only the
// triangles t marked in seen.
void keepSeenTriangles(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners);

// The corners of every triangle marked in seen, ascending.
void seenCorners(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners);

// The pixels where a point light at light can leave a nonzero count on a receiver of a mesh
// inside box, for camera's view of a width x height window: a rectangle holding the screen
// bounds of the box and of its shadow on the floor plane (y = 0) from that light, a pixel wider
// on every side. False (out untouched) when no such bound holds: the light at or below the box's
// top (its shadow then reaches the horizon), or a point of either behind the eye (the eye inside
// them, or looking away).
bool shadowScissor(const Camera& camera, int width, int height, const Bounds& box,
                   const Vec3& light, PixelRect& out);
