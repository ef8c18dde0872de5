// Side quads seen almost edge-on: the ones a rasteriser may cull as one face and rasterise as
// the other. Pure arithmetic: nothing here calls GL.
#pragma once

#include "scene/camera.h"

#include <cstddef>
#include <vector>

// A triangle whose three clip-space corners (x, y, w) are this close to lying in one plane
// through the eye is too thin for its facing to be sure: the determinant of the corners, over
// the product of their lengths (1 for three orthogonal corners, 0 edge-on). Seen on Mesa's
// llvmpipe: a quad of 8e-8 culled in both cull modes, though drawn with culling off, left a
// lone pixel of depth-fail counted 1 outside every shadow. The margin is a hundred times that.
constexpr double thinSideLimit = 1e-5;

// Appends to thin, in ascending order, the index of every quad among sides (quads of 4
// homogeneous corners, 16 floats each, as LightVolume::sides) that a triangle of either of its
// two splits makes thin for camera's view of a window of aspect (width / height).
void findThinSides(const std::vector<float>& sides, const Camera& camera, double aspect,
                   std::vector<int>& thin);
