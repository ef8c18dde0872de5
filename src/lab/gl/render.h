// The lab's frame on the GL: the floor, the mesh and its lights, each light's shadow counted
// by the method chosen for it, and the read-backs the snapshot views are made of. Every draw
// takes the LabGl of the current context, whose buffers it may fill.
#pragma once

#include "lab/core/fill_view.h"
#include "lab/core/scene_state.h"
#include "lab/gl/gl_buffers.h"

#include <functional>
#include <vector>

// The ambient pass's colours, which both pipelines draw: the floor's grey (the scene's ambient
// light on a white material) and the mesh's warm clay, so that under the ambient pass alone the
// mesh stands out from the floor it would otherwise merge into.
inline constexpr float labFloorAmbient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr float labMeshAmbient[4] = {0.36f, 0.30f, 0.22f, 1.0f};

// The viewport of the scene's size, its projection (labProjection) and its camera's view as the
// modelview, for drawing in world space. Leaves GL_MODELVIEW current.
void loadLabCamera(const LabScene& scene);

// An orthographic projection and an identity modelview in window pixels (x right, y up), for
// text and legends over the frame. Leaves GL_MODELVIEW current.
void loadWindowSpace(int width, int height);

// The fixed GL state of the lab, once per context: depth test, lighting and back-face culling
// on, the ambient light, the lights' diffuse colours, client vertex arrays on.
void initLabGl(const LabScene& scene);

// Draws the floor and the mesh as lit geometry under whatever lights are enabled; a mesh that
// is not closed with culling off and two-sided lighting, then culling back on. Leaves the
// vertex and normal arrays enabled, pointing at the mesh's corners (in gl's buffer when
// buffered), and GL_ARRAY_BUFFER unbound.
void drawLabScene(LabGl& gl, const LabScene& scene);

// The mesh alone as drawLabScene draws it, leaving what it leaves.
void drawLabMesh(LabGl& gl, const LabScene& scene);

// The passes renderLabFrame reports to its hook, so a caller can time them on the GPU.
enum class LabPass
{
    counting, // one light's volume counted into the stencil
    lit,      // one light's additive lit pass
};

// Called by renderLabFrame just before (begin true) and just after (begin false) each light's
// counting and lit pass, with no GL call of its own in between.
using PassHook = std::function<void(LabPass pass, bool begin)>;

// One shaded frame into the current framebuffer: ambient pass, then for each light that is on
// its counts and its additive lit pass. Leaves blending off, the stencil test off, the depth
// function GL_LEQUAL. With FarPlane::clamp, GL_DEPTH_CLAMP is on while each volume counted by
// depth-fail is drawn and only then: the scene's own passes clip at the near plane as with the
// infinite far plane, and every pass leaves it off.
constexpr int allPasses = 1 << 30;
// With passes below the frame's, only its first passes (frame_passes.h: the ambient pass 1,
// then each volume draw of a counting and each lit pass one): the frame as it stands after
// them, the stencil holding the counts of a counting pass it stopped at. Leaves the state as a
// whole frame does. hook, when set, is told of each counting and lit pass.
// counted, when set, is called with each light just after its counting, before its lit pass:
// the stencil then holds that light's counts as renderLightCounts leaves them.
// marks, when set, is called as each of the frame's passes drawn begins (begin true) and ends,
// with the pass's number in framePasses' list (from 1, the ambient pass): a counting pass
// begins after its method has set its stencil state, so the stencil then holds the counts the
// pass starts from; between a pass's end and the next's begin no fragment is drawn. Inside
// marks a GL_SAMPLES_PASSED query may be open, which the ambient pass of a set of sheets then
// leaves to the next frame for its own queries.
using CountedHook = std::function<void(int light)>;
using FramePassHook = std::function<void(int pass, bool begin)>;
void renderLabFrame(LabGl& gl, LabScene& scene, int passes = allPasses,
                    const PassHook& hook = nullptr, const CountedHook& counted = nullptr,
                    const FramePassHook& marks = nullptr);

// The ambient pass, then light i's volume counted alone by its method: the stencil holds its
// counts and the depth buffer the visible surface. Leaves the stencil test on.
void renderLightCounts(LabGl& gl, LabScene& scene, int light);

// The fill view's frame: the ambient pass, then light i's volume drawn as its method counts it
// (every pass, scissored as counting is), each draw measured: passes gets one entry per volume
// pass (its thin sides in it) and one for a near-plane start, named as the stepper names them
// without the light, with its fragments rasterised and passing GL_LESS (occlusion queries);
// counts (read back, rows bottom first) each pixel's rasterised fragments (rasterised) or those
// passing, saturating at 255. Leaves the stencil test off, cull face GL_BACK and the depth buffer
// the visible surface's.
void renderLightFill(LabGl& gl, LabScene& scene, int light, bool rasterised,
                     std::vector<FillPass>& passes, std::vector<unsigned char>& counts);

// After renderLightCounts, read back from the current framebuffer, rows bottom first: the
// mask (255 lit, 0 shadowed, 128 no surface) and the raw counts. A side in view that faces
// away from the light (a sheet seen from its dark side, a closed mesh's triangle turned from
// it, the floor with the light not above it) is 0 whatever its count. Finding it on a closed
// mesh counts the stencil up and back down, leaving it and the arrays as they were; on the
// floor or sheets it draws over the colour buffer, and may leave the vertex array pointed at
// the mesh's corners in client memory.
void readLightMask(const LabScene& scene, std::vector<unsigned char>& mask,
                   std::vector<unsigned char>& counts);

// True when readLightMask for light leaves colour, depth and stencil as it found them (a
// closed mesh, the light above the floor): it can then read a frame's counts between its
// passes and leave the frame as it was.
bool maskReadDrawsNothing(const LabScene& scene, int light);

// The colour of a stencil count in the count view: see the README's legend.
void countColour(unsigned char count, bool surface, unsigned char rgb[3]);
