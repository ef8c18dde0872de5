// The stencil passes: one function per counting method, each leaving one light's counts in
// the stencil buffer, and the one lit pass they all share.
#pragma once

#include "scene/vec3.h"

#include <functional>

// Draws a light's volume: the GL calls of its quads (and caps, for depth-fail).
using DrawVolume = std::function<void()>;

// The first steps of every method: clears the stencil, turns colour and depth writes off, and
// enables the stencil test with the function (GL_ALWAYS, -1, 0).
void beginCounting();

// The last step of every method: colour and depth writes back on.
void endCounting();

// Every counting function expects the depth buffer filled by an ambient pass and back-face
// culling enabled, counts under the current depth function, and leaves behind:
//  - the stencil buffer cleared, then holding the light's counts (0: the light reaches);
//  - the stencil test enabled, the stencil function (GL_ALWAYS, -1, 0);
//  - colour and depth writes back on;
//  - culling enabled.
// The cull face and stencil operations each one leaves are stated below.
//
// Each takes, besides the volume, its thin sides (thin_sides.h), drawn apart from it and left
// out of it: a two-pass method draws them in each pass with culling off, the face that pass
// counts under its operations and the other face's kept, so the rasteriser alone tells their
// faces apart, as the one-pass methods always have it; a one-pass method draws them with the
// volume. Thin sides need glStencilOpSeparate (OpenGL 2.0); without it, leave none out.

// Depth-pass: front faces that pass the depth test count up, then back faces that pass count
// down, saturating. Draws the volume twice. Leaves cull face GL_FRONT, stencil op
// (GL_KEEP, GL_KEEP, GL_DECR).
void countDepthPass(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});

// Depth-fail: back faces that fail the depth test count up, then front faces that fail count
// down, saturating; the volume must be closed by its caps. Draws it twice. Leaves cull face
// GL_BACK, stencil op (GL_KEEP, GL_DECR, GL_KEEP).
void countDepthFail(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});

// Depth-pass in one pass with culling off: front faces GL_INCR_WRAP, back faces GL_DECR_WRAP,
// both on depth pass (glStencilOpSeparate, OpenGL 2.0). Leaves cull face GL_BACK, stencil op
// (GL_KEEP, GL_KEEP, GL_KEEP) on both sides.
void countDepthPassTwoSided(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});

// Depth-fail in one pass: back faces GL_INCR_WRAP, front faces GL_DECR_WRAP, both on depth
// fail. Leaves cull face GL_BACK, stencil op (GL_KEEP, GL_KEEP, GL_KEEP) on both sides.
void countDepthFailTwoSided(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});

// Depth-pass and depth-fail as above, with wrapping counts (GL_INCR_WRAP, GL_DECR_WRAP): a
// volume of many layers, such as a set of sheets', may count past 255 on the way, and only its
// final count, taken modulo 256, must be right. Each leaves the cull face its saturating form
// leaves and stencil op (GL_KEEP, GL_KEEP, GL_KEEP).
void countDepthPassWrapping(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});
void countDepthFailWrapping(const DrawVolume& drawVolume, const DrawVolume& thinSides = {});

// Depth-pass from the light (near_start.h): after the counting's clear, start draws the
// light-facing polygons between the light and the near plane through the light's projection,
// and each pixel each of them covers counts up by GL_INCR (GL_INCR_WRAP in the two-sided and
// wrapping forms), with culling and the depth test off, as the pixel's near-plane point lies in
// so many volumes; then depth-pass counts on from there as above. The start needs neither caps
// nor depth: it leaves the depth test and culling on again. Each leaves what its depth-pass form
// leaves. An empty start draws nothing, and the counting is then its depth-pass form's.
void countDepthPassFromLight(const DrawVolume& start, const DrawVolume& drawVolume,
                             const DrawVolume& thinSides = {});
void countDepthPassFromLightTwoSided(const DrawVolume& start, const DrawVolume& drawVolume,
                                     const DrawVolume& thinSides = {});
void countDepthPassFromLightWrapping(const DrawVolume& start, const DrawVolume& drawVolume,
                                     const DrawVolume& thinSides = {});

// The near-plane start alone, within a counting: culling and the depth test off, both faces'
// operations (GL_KEEP, GL_KEEP, up), start drawn, then culling and the depth test back on.
// Nothing when start is empty.
void countNearStart(unsigned up, const DrawVolume& start);

// A two-pass method's thin sides in one of its passes: culling off, face (GL_FRONT or GL_BACK)
// counted by the operations (GL_KEEP, fail, pass), the other face kept; then culling back on
// and both faces' operations (GL_KEEP, fail, pass), as the pass had them. Nothing when
// thinSides is empty.
void countThinSides(unsigned face, unsigned fail, unsigned pass, const DrawVolume& thinSides);

// The lit pass: places light lightIndex at position (a point, under the current modelview),
// enables it alone and draws the scene where the depth equals the ambient pass's and the count
// is 0. Leaves the light disabled, the stencil test disabled, cull face GL_BACK, the depth
// function GL_LEQUAL and the stencil function (GL_EQUAL, 0, 255).
void litPass(int lightIndex, const Vec3& position, const std::function<void()>& drawScene);
