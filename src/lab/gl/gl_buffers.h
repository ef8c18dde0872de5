// GL buffer objects for the lab: the mesh's corners and normals, which every pass draws, and
// each light's volume, kept from frame to frame until its light moves, and the volumes drawn
// from them (or from client memory instead). The owner of every GL name the lab keeps: the
// cuts' element buffers (cut_buffers.h) and the seen triangles' queries (seen_queries.h) too.
#pragma once

#include "lab/core/cuts.h"
#include "lab/core/scene_state.h"
#include "lab/gl/cut_buffers.h"
#include "lab/gl/seen_queries.h"
#include "scene/vec3.h"
#include "shadow/mesh_volume.h"

#include <cstddef>
#include <vector>

// A byte offset into the bound buffer, in the form GL's array pointers take.
inline const void* bufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The bytes v's elements take.
template <class T> std::size_t bytesOf(const std::vector<T>& v) { return v.size() * sizeof(T); }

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
    int turnedSideQuads = 0;       // the last of the sides': LightVolume::turnedSides

    // What the buffers hold: nothing yet, or the volume of the light at exactly these bits,
    // with its caps or without, reaching so far, formed from its silhouette or its polygons.
    bool filled = false;
    unsigned lightBits[3] = {0, 0, 0};
    bool withCaps = false;
    // The sides of each triangle the light may light (trianglesMayBeLit), made once the eye
    // moves while the light stands, for the light at sidesBits and the mesh of sidesMesh.
    std::vector<unsigned char> sides;
    unsigned sidesBits[3] = {0, 0, 0};
    unsigned long sidesMesh = 0;
    VolumeReach reach = VolumeReach::infinite;
    VolumeSource source = VolumeSource::silhouette;

    // The triangles the light's lit pass draws: trianglesLitFrom, or on sheets
    // sheetTrianglesLitFrom (cuts.h).
    CutBuffer litCut;
    CapCut capCut;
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
    // A closed mesh's triangles by place, for the eye's cut of a view after the first.
    TriangleGroups groups;
    // sideTriangleCorners' corners for sideSplitQuads quads, which volumes per polygon draw
    // their sides with: in the element buffer sideSplit, and in client memory for volumes drawn
    // from there.
    unsigned sideSplit = 0;
    std::size_t sideSplitQuads = 0;
    std::vector<unsigned> sideSplitCorners;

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
    // true: a cut of a pass of at most a quarter of the mesh's triangles is drawn from a copy
    // of its corners in a buffer of its own (drawMeshCut); false: indexed into the mesh's
    // buffer. The same pixels; false is kept to weigh and hold them side by side.
    bool cutVertices = true;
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
// (ascending, as findThinSides gives them), both caps when withCaps. Formed from polygons, the
// sides are drawn as sideTriangleCorners' triangles and the turned ones (turnedSides) with the
// front face GL_CW. Expects the vertex and normal arrays enabled and leaves them so; leaves
// GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER unbound and the front face GL_CCW.
void drawVolume(LabGl& gl, const LabScene& scene, int i, bool withCaps,
                const std::vector<int>& thin = {});

// Draws the mesh's corners listed in corners (3 corner numbers a triangle, as
// LightVolume::lightCap), from its buffer when buffered, then pieces (3 floats a corner, 3
// corners a triangle) from client memory, as GL_TRIANGLES under the current matrices. Same
// expectations and state left as drawVolume.
void drawCornerTriangles(LabGl& gl, const LabScene& scene, const std::vector<unsigned>& corners,
                         const std::vector<float>& pieces);

// Draws just the side quads in thin of light i's volume as prepareVolume left it, under the
// same expectations, leaving the same state.
void drawThinSides(LabGl& gl, const LabScene& scene, int i, const std::vector<int>& thin);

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
