// What the lab's GL caches were made for, by the exact bits of its floats: a point, a view. A
// cache is current only for the very numbers it was made from. Pure: no GL.
#pragma once

#include "lab/core/scene_state.h"
#include "scene/vec3.h"

#include <array>

// p's three floats as their bits.
void bitsOf(const Vec3& p, unsigned bits[3]);

// True when bits are p's, bit for bit.
bool sameBits(const unsigned bits[3], const Vec3& p);

// A view's bits: the eye's and the target's, then the window's width and height.
using ViewBits = std::array<unsigned, 8>;
ViewBits viewBitsOf(const LabScene& scene);
