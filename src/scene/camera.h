// The lab's camera: a look-at eye with +y up and a perspective whose far plane is at infinity.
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
