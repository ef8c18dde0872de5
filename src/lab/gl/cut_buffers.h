// The cuts (cuts.h) kept in GL element buffers from frame to frame: the triangles a pass draws
// in place of the whole mesh, and a light volume's caps in view, each made again only when the
// view, its light or what it was cut from changes.
#pragma once

#include "lab/core/scene_state.h"
#include "lab/core/view_bits.h"
#include "scene/vec3.h"

#include <vector>

struct LabBuffers;
struct LabGl;

// A list of the mesh's corners that a pass draws in place of all of them, in a GL element
// buffer, and the view and the light it was made for (the ambient pass's: the eye as light).
struct CutBuffer
{
    unsigned indices = 0;
    int count = 0;
    bool filled = false;
    ViewBits viewBits{};
    unsigned lightBits[3] = {0, 0, 0};
    // The cut's corners copied out in order, their positions then their normals, when it is
    // drawn from a buffer of its own (LabGl::cutVertices); held: they are this cut's. drawn:
    // the cut has been drawn since it was filled.
    unsigned vertices = 0;
    bool verticesHeld = false;
    bool drawn = false;
};

// A light volume's caps as one view sees them: of lightCap's triangles facing the light, of
// its turned ones and of darkCap's, only those that may hold a pixel centre (cuts.h), in that
// order in one element buffer, for the view in viewBits and the volume the light's buffers
// hold (filled is cleared when they take another).
struct CapCut
{
    unsigned indices = 0;
    bool filled = false;
    ViewBits viewBits{};
    int facing = 0, turned = 0, dark = 0;
};

// Fresh storage of corners in cut's element buffer (made if it has none yet), marked made for
// view and light. Leaves GL_ELEMENT_ARRAY_BUFFER unbound.
void fillCut(CutBuffer& cut, const std::vector<unsigned>& corners, const ViewBits& view,
             const Vec3& light);

// Marks every light's lit cut in buffers to be made again: the triangles seen, which it keeps
// to, changed. No GL call.
void forgetLitCuts(LabBuffers& buffers);

// Light i's caps as the scene's view sees them, from the scene's volume, which prepareVolume
// left the one the light's buffers hold: made again when the view or the volume changed.
// Leaves GL_ELEMENT_ARRAY_BUFFER unbound.
const CapCut& capsInView(LabGl& gl, const LabScene& scene, int i);

// Draws the mesh's triangles that may face the eye (light < 0; on a set of sheets every
// triangle), or of those the ones light may light too (on a set of sheets: those whose side in
// view light may light), and of those only the ones that may hold a pixel centre, under the
// arrays pointAtMesh left; buffered, from element buffers kept until the view, that light or
// the mesh changes, or (LabGl::cutVertices, a cut of at most a quarter of the mesh, from its
// second draw on: a moving eye pays for no copy) from the cut's corners copied into a buffer
// of their own, the arrays pointed back at the mesh after.
// Leaves GL_ELEMENT_ARRAY_BUFFER and GL_ARRAY_BUFFER unbound.
void drawMeshCut(LabGl& gl, const LabScene& scene, int light);
