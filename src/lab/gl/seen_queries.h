// Occlusion queries over a set of sheets' triangles: which of them the eye sees, found in one
// frame and drawn in place of the whole mesh in the frames after while the view stands.
#pragma once

#include "lab/core/scene_state.h"
#include "lab/core/view_bits.h"
#include "lab/gl/cut_buffers.h"

#include <vector>

struct LabGl;

// What occlusion queries found of a set of sheets' triangles in one view, a query per group
// (groupTrianglesByPlace, cuts.h): which groups leave a fragment at the depth the ambient pass
// leaves. A triangle of a group that leaves none can change no pixel there, in the ambient pass
// (each fragment of it lies behind the depth left) or in a lit pass (each draws at exactly that
// depth).
struct SeenGroups
{
    // The triangles by group, and their corners in that order in groupCut's buffer, for the
    // mesh of serial groupedSerial.
    std::vector<unsigned> grouped;
    CutBuffer groupCut;
    unsigned long groupedSerial = 0;
    std::vector<unsigned> queries; // one per group
    // The view the queries were issued or are to be issued for: the eye's and the target's
    // bits, the window's width and height, and the mesh's serial.
    ViewBits viewBits{};
    unsigned long meshSerial = 0;
    bool pending = false;            // the queries of that view issued and not read yet
    bool known = false;              // seen holds their answer
    std::vector<unsigned char> seen; // per triangle: its group left a fragment
    // The seen triangles' corners, which the ambient pass draws in place of every triangle.
    std::vector<unsigned> corners;
    CutBuffer ambientCut;
};

// For a set of sheets, drawn buffered with gl's cuts on, at the start of scene's ambient pass:
// true when the triangles seen in scene's view are known (read now if their queries have come
// back), so the ambient pass may draw drawSeenTriangles in place of the whole mesh. A view other
// than the last one's forgets them (and, with them, every light's lit cut). queryNow is set
// when the view is the last one's and no query is known or pending: the ambient pass is then
// to draw the whole mesh and querySeenTriangles after it.
bool seenTrianglesKnown(LabGl& gl, const LabScene& scene, bool& queryNow);

// Issues one occlusion query per group of the mesh's triangles, drawn at exactly the depth the
// ambient pass has just left (GL_EQUAL), writing nothing, under the arrays pointAtMesh left with
// culling off; restores depth and colour writes and GL_LESS. Leaves GL_ELEMENT_ARRAY_BUFFER
// unbound.
void querySeenTriangles(LabGl& gl, const LabScene& scene);

// Draws the triangles seenTrianglesKnown found seen, under the arrays pointAtMesh left. Leaves
// GL_ELEMENT_ARRAY_BUFFER unbound.
void drawSeenTriangles(LabGl& gl);
