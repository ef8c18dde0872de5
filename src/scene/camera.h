// The lab's camera: a look-at eye with +y up and a perspective whose far plane is at infinity,
// or finite for depth clamping.
#pragma once

#include "scene/vec3.h"

#include <array>

// Column-major, as GL stores matrices: element (row r, column c) is m[c * 4 + r].
using Matrix4 = std::array<double, 16>;

struct Camera
{
    Vec3 eye;
    Vec3 target;
};

// The same for every counting method: depth-pass loses nothing by an infinite far plane.
constexpr double fieldOfViewY = 60.0; // degrees, vertical
constexpr double nearPlane = 0.1;

// The view transform gluLookAt makes for the camera with up (0, 1, 0), or (0, 0, -1) when the
// eye looks straight along the y axis.
Matrix4 viewMatrix(const Camera& camera);

// Perspective of fieldOfViewY and nearPlane with the far plane at infinity: points at w = 0
// (directions) land inside the depth range instead of being clipped.
Matrix4 infiniteProjection(double aspect);

// How a shadow volume's far end escapes the far plane: the plane at infinity, where directions
// (w = 0) land inside the depth range, or a finite plane with GL_DEPTH_CLAMP on while volumes
// are drawn, so what lies beyond it is drawn at depth 1 instead of clipped.
enum class FarPlane
{
    infinite,
    clamp
};

// Perspective of fieldOfViewY and nearPlane with the far plane at far (> nearPlane), the matrix
// glFrustum makes: window depth (f / (f - n)) (1 - n / z) against the infinite one's 1 - n / z.
Matrix4 finiteProjection(double aspect, double far);

// The far plane for FarPlane::clamp: 1/64 beyond the deepest of points (count of them, 3
// doubles each) along the camera's view axis, and at least twice the near plane. Depth along
// that axis is linear in position, so no point of their hull lies deeper, and each lies at
// window depth 1 - n / (64 (f - n)) or less: 880 steps of a 24-bit buffer below 1 at f = 30,
// so a volume clamped to depth 1 never ties with a receiver. No nearer, since the near plane
// sets depth's resolution: a finite far plane refines it only by f / (f - n).
double farPlaneBeyond(const Camera& camera, const double* points, int count);

// The near plane's rectangle in world space for a window of the given aspect (width / height):
// bottom left, bottom right, top right, top left as the eye sees them.
void nearPlaneCorners(const Camera& camera, double aspect, Vec3 corners[4]);

// A primary ray for the pixel centre (px + 0.5, py + 0.5) of a width x height window, rows
// counted from the bottom as GL counts them: it starts on the near plane under that centre and
// runs away from the eye. The direction is not normalised.
struct Ray
{
    double origin[3];
    double direction[3];
};
Ray pixelRay(const Camera& camera, int width, int height, int px, int py);
