// GL buffer objects for the lab: the mesh's corners and normals, which every pass draws, and
// each light's volume, kept from frame to frame until its light moves; and the one place that
// draws the mesh and the volumes from client memory instead.
#pragma once

#include "lab/core/scene_state.h"
#include "scene/vec3.h"
#include "shadow/mesh_volume.h"

#include <array>
#include <cstddef>
#include <vector>

// A view's bits: the eye's and the target's, then the window's width and height.
using ViewBits = std::array<unsigned, 8>;
ViewBits viewBitsOf(const LabScene& scene);

// A list of the mesh's corners that a pass draws in place of all of them, in a GL element
// buffer, and the view and the light it was made for (the ambient pass's: the eye as light).
struct CutBuffer
{
    unsigned indices = 0;
    int count = 0;
    bool filled = false;
    ViewBits viewBits{};
    unsigned lightBits[3] = {0, 0, 0};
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

// One light's volume in two GL buffers, and what it was built for.
struct LightBuffers
{
    unsigned vertices = 0; // the sides' corners (4 floats each), then farPositions
    unsigned indices = 0;  // lightCap, then darkCap
    int sideVertices = 0;
    std::size_t farOffset = 0; // bytes into vertices where farPositions start
    int lightCapIndices = 0;
    int turnedLightCapIndices = 0; // the last of lightCap's: LightVolume::turnedLightCap
    int darkCapIndices = 0;        // from byte 4 * lightCapIndices of indices on

    // What the buffers hold: nothing yet, or the volume of the light at exactly these bits,
    // with its caps or without, reaching so far.
    bool filled = false;
    unsigned lightBits[3] = {0, 0, 0};
    bool withCaps = false;
    VolumeReach reach = VolumeReach::infinite;

    // The triangles the light's lit pass draws: trianglesLitFrom, or on sheets
    // sheetTrianglesLitFrom (cuts.h).
    CutBuffer litCut;
    CapCut capCut;
};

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

// The buffers of one context: the mesh's, for the mesh of serial meshSerial, and each light's.
// Their names are made in the GL context current when they are first filled, and deleted with
// the struct (that context, or none, must then be current). Not copyable: two owners would
// delete one name twice; a move takes them.
struct LabBuffers
{
    unsigned mesh = 0;            // the corners (3 floats each), then the normals
    std::size_t normalOffset = 0; // bytes into mesh where the normals start
    unsigned long meshSerial = 0; // LabMesh::serial of what mesh holds, 0 for nothing yet
    std::vector<LightBuffers> lights;
    // The triangles the ambient pass draws (trianglesFacingEye, cuts.h), here and in eyeCut.
    std::vector<unsigned> eyeCorners;
    CutBuffer eyeCut;
    // A set of sheets' triangles seen in the latest view.
    SeenGroups seen;

    LabBuffers() = default;
    LabBuffers(const LabBuffers&) = delete;
    LabBuffers& operator=(const LabBuffers&) = delete;
    LabBuffers(LabBuffers&& other) noexcept;
    LabBuffers& operator=(LabBuffers&& other) noexcept;
    ~LabBuffers();
};

// The GL's side of the lab's drawing in one context, owned with that context (the window's
// state, the snapshot's frame): the buffers the mesh and the volumes are drawn from, and how
// they are drawn. Serves any scene: a scene of another mesh refills the buffers.
struct LabGl
{
    LabBuffers buffers;
    // true: the mesh is drawn from a GL buffer, and each light's volume from GL buffers kept
    // until the light moves. false: from client memory, every volume rebuilt each frame, as
    // the lab first drew; kept only so the benchmark can weigh the two, and here alone. The
    // two give the same pixels.
    bool buffered = true;
    // true: on a closed mesh the ambient pass draws only the triangles that may face the eye,
    // and a lit pass only those that its light may also reach; on a set of sheets a lit pass
    // draws only those whose side in view its light may reach (cuts.h), and, once the view has
    // stood for a frame, every pass only the triangles it sees (SeenGroups). false: every pass
    // draws the whole mesh. The two give the same pixels; false is kept so tests and the
    // benchmark can hold them side by side.
    bool cuts = true;
    // true: a light's volume is counted inside the window rectangle its shadow can reach
    // (shadowScissor, cuts.h) where the counts stay exact there; false: over the whole window.
    // The same pixels; false is kept to hold them side by side.
    bool scissor = true;
    // true: side quads seen nearly edge-on (findThinSides) are counted apart with culling off,
    // where the GL offers separate stencil operations; false: culled with the rest, as the lab
    // first counted them, kept so a test can show the lone pixels that left.
    bool thinSidesApart = true;
    // Drawn from client memory: the lists of this frame.
    std::vector<unsigned> eyeCorners, litCorners;
};

// Light i's volume brought up to date for counting scene's light i, with caps when withCaps,
// reaching as reach says: rebuilt into scene.volumes[i] from client memory always, from buffers
// only when they hold another. Leaves GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER unbound.
void prepareVolume(LabGl& gl, LabScene& scene, int i, bool withCaps, VolumeReach reach);

// The vertex and normal arrays pointed at the mesh's corners and normals (in its buffer when
// buffered, filled first if it holds another mesh). Leaves GL_ARRAY_BUFFER unbound.
void pointAtMesh(LabGl& gl, const LabMesh& mesh);

// Draws light i's volume as prepareVolume left it: sides always, but for the quads in thin
// (ascending, as findThinSides gives them), both caps when withCaps. Expects the vertex and
// normal arrays enabled and leaves them so; leaves GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER
// unbound.
void drawVolume(LabGl& gl, const LabScene& scene, int i, bool withCaps,
                const std::vector<int>& thin = {});

// Draws just the side quads in thin of light i's volume as prepareVolume left it, under the
// same expectations, leaving the same state.
void drawThinSides(LabGl& gl, const LabScene& scene, int i, const std::vector<int>& thin);

// Draws the mesh's triangles that may face the eye (light < 0; on a set of sheets every
// triangle), or of those the ones light may light too (on a set of sheets: those whose side in
// view light may light), and of those only the ones that may hold a pixel centre, under the
// arrays pointAtMesh left; buffered, from element buffers kept until the view, that light or
// the mesh changes. Leaves GL_ELEMENT_ARRAY_BUFFER unbound.
void drawMeshCut(LabGl& gl, const LabScene& scene, int light);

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

// Fills buffers.mesh with mesh's corners then normals, unless it holds them already; a mesh of
// another serial also empties every light's buffers. Leaves GL_ARRAY_BUFFER unbound.
void uploadMesh(LabBuffers& buffers, const LabMesh& mesh);
// True when light holds the volume for a light at exactly position's bits, with caps if
// withCaps asks for them (a volume with caps serves a method that needs none), reaching as
// reach says (a volume of one reach is never counted for the other).
bool volumeIsCurrent(const LightBuffers& light, const Vec3& position, bool withCaps,
                     VolumeReach reach);

// Puts volume, built for position with caps when withCaps and reaching as volume.reach says,
// into light's buffers, in new storage, so no draw still queued from an earlier frame waits on
// them. Leaves GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER unbound.
void uploadVolume(LightBuffers& light, const LightVolume& volume, const Vec3& position,
                  bool withCaps);
