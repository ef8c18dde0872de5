// The volume of an edge list (umbrascope's cube): silhouette edges seen from a light and their
// extrusion by a finite factor into quads, drawn in immediate mode.
#pragma once

#include "scene/vec3.h"
#include "shadow/edge.h"

// How far silhouette vertices are pushed, as a multiple of the vector from the light:
// p goes to p + (p - light) * extrusionFactor, 11 times as far from the light.
extern float extrusionFactor;

// The signed plane value d = n . (light - p2), n = (p1 - p0) x (p2 - p0), in double with the
// roundings to float the silhouette test is defined by. Indices must not be negative.
float lightPlaneDistance(int i0, int i1, int i2, const Vec3 vertices[], const Vec3& light);

// True when the light lies strictly on the side of the plane through vertices i0, i1, i2
// towards which their counter-clockwise normal points. A negative index yields false and
// reads no vertex.
bool facesLight(int i0, int i1, int i2, const Vec3 vertices[], const Vec3& light);

// True when the edge's two faces disagree on facing the light. firstFacesLight receives the
// producing face's test in every call, silhouette edge or not.
bool isSilhouetteEdge(const Edge& edge, const Vec3 vertices[], const Vec3& light,
                      bool& firstFacesLight);

// Where p lands when pushed away from the light: computed in double, rounded once per
// coordinate.
Vec3 extrudedPoint(const Vec3& p, const Vec3& light);

// Emits the quad a, a', b', b (a' and b' the extruded points) as four glVertex3fv calls;
// must run inside glBegin(GL_QUADS).
void extrudeEdge(const Vec3& a, const Vec3& b, const Vec3& light);

// Emits the side quads of the volume that the mesh of edges and vertices casts from light, as
// one GL_QUADS batch, wound so that their front faces look out of the volume. No caps.
void drawEdgeVolume(const EdgeList& edges, const Vec3 vertices[], const Vec3& light);
