// The picture the scene should give, traced per pixel centre from its geometry alone, in
// double and without GL, for the render test to hold real frames against.
#pragma once

#include "scene/scene.h"

#include <array>
#include <cstdint>
#include <vector>

// Column-major, as GL stores matrices: element (row r, column c) is m[c * 4 + r].
using Mat4 = std::array<double, 16>;

Mat4 identity();

// The fixed camera and model transform: the look-at from (0, 3, -3) towards (0, 0, 1) with
// up (0, 1, 0), times 20 degrees about x, times a uniform scale of 0.5.
Mat4 sceneModelview();

// The projection of a square window: 60 degrees vertical field, near 0.1, far 30.
Mat4 sceneProjection();

// What a pixel centre sees; the cube's faces in the scene's order.
enum Surface : std::uint8_t
{
    background,
    floorTop,
    cubeBottom, // y = 1
    cubeTop,    // y = 2
    cubeNear,   // z = 0.5, towards the camera
    cubeRight,  // x = 1
    cubeFar,    // z = 1.5
    cubeLeft,   // x = 0, edge-on from the camera
};

struct TracedPixel
{
    Surface surface;
    bool shadowed[2]; // the segment from the visible point to light i passes through the cube
    double depth;     // window depth of the visible point; 1 for the background
    double point[3];  // the visible point in object space; 0, 0, 0 for the background
};

// True when the segment from an object-space point to the light runs through the cube, beyond
// a touch: the test behind TracedPixel::shadowed, for the same point and any other light.
bool shadowedFrom(const double point[3], const Vec3& light);

// The size x size pixel centres of a square window, bottom row first as GL numbers them: the
// nearest of the floor (y = -1.5, |x|, |z| <= 50) and the cube ([0,1] x [1,2] x [0.5,1.5]),
// in object space, between the near and the far plane.
std::vector<TracedPixel> tracePicture(int size, const Vec3 lights[2]);

// True for pixels whose whole neighbourhood within margin pixels traces to the same surface
// and, if shadowEdges, lies in the same lights' shadows.
std::vector<bool> awayFromEdges(const std::vector<TracedPixel>& picture, int size, int margin,
                                bool shadowEdges);
