// The lab's frame in the shader pipeline (an OpenGL 3.3 core profile context): the same passes
// as the fixed path's, drawn by the shaders of src/lab/shaders, each light's volume extruded
// on the GPU from edges uploaded once per mesh. Counted by the method table's functions
// (stencil.h), which set only stencil, depth and culling state, all core.
#pragma once

#include "lab/core/scene_state.h"
#include "lab/core/window_views.h"
#include "lab/gl/render.h"
#include "lab/gl/shader_program.h"

#include <string>
#include <vector>

// The programs, vertex arrays and buffers of one core-profile context, made on first use and
// for each new mesh; a light that moves uploads nothing. Its GL names are never deleted: the
// lab makes one per run, which lives as long as the process.
struct ShaderGl
{
    unsigned sceneProgram = 0;
    unsigned sidesProgram = 0;
    unsigned capsProgram = 0;
    unsigned depthProgram = 0;
    unsigned startProgram = 0;

    unsigned sceneArray = 0; // sceneCorners: the floor's corners, then the mesh's
    unsigned sceneBuffer = 0;
    int meshCorners = 0;
    unsigned edgeArray = 0; // edgeInstances, one instance per edge (or per pair of sides)
    unsigned edgeBuffer = 0;
    int edgeCount = 0;
    unsigned long meshSerial = 0; // LabMesh::serial of what the buffers hold

    // One shadow map per light, and what each was drawn for.
    struct Map
    {
        unsigned texture = 0;
        unsigned framebuffer = 0;
        int size = 0;
        bool drawn = false;
        Vec3 light = {0.0f, 0.0f, 0.0f};
        unsigned long meshSerial = 0;
    };
    std::vector<Map> maps;
    // The maps the last renderShaderFrame drew: 0 when every light stood and kept its map.
    int mapsDrawnLastFrame = 0;
};

// The pipeline's programs, in the order of ShaderGl's: the scene, the sides, the caps, the
// shadow map's depth and depth-pass from the light's start.
const std::vector<ProgramFiles>& shaderPrograms();

// Compiles the programs (once) and uploads the scene's mesh (when it is not the one the
// buffers hold). Returns false with reason, a compiler's log naming file and line, when a
// shader does not build.
bool prepareShaderGl(ShaderGl& gl, const LabScene& scene, std::string& reason);

// One shaded frame into the current framebuffer, as renderLabFrame draws it: the ambient pass,
// then for each light that is on its counts (or, with scene.shadowMap, its shadow map) and
// its additive lit pass. Leaves
// blending and the stencil test off, the depth function GL_LEQUAL, culling of back faces on,
// the front face GL_CCW, no program, no vertex array bound, depth clamping off.
// With passes below the frame's, only its first passes as framePasses lists them (and as
// renderLabFrame draws them): the stencil then holds the counts of a counting pass it stopped
// at. marks, when set, is told of each pass as renderLabFrame's marks are.
void renderShaderFrame(ShaderGl& gl, LabScene& scene, int passes = allPasses,
                       const FramePassHook& marks = nullptr);

// The ambient pass, then light i's volume counted alone: the stencil holds its counts and the
// depth buffer the visible surface (with scene.shadowMap, the stencil holds 1 where the map
// shadows the surface seen, 0 elsewhere). Leaves the stencil test on.
void renderShaderLightCounts(ShaderGl& gl, LabScene& scene, int light);

// After renderShaderLightCounts, as readLightMask reads it (render.h): rows bottom first, the
// mask (255 lit, 0 shadowed, 128 no surface), a side in view that faces away from the light 0
// whatever its count, and the raw counts. Draws over the colour buffer.
void readShaderMask(ShaderGl& gl, const LabScene& scene, std::vector<unsigned char>& mask,
                    std::vector<unsigned char>& counts);

// The volume view in this pipeline: each light that is on (only that light, when only is 0 or
// more), its volume extruded as it was counted, in colours[light] (RGB, 0 to 255), hidden
// where the depth buffer holds something nearer, writing no depth: filled, both faces
// translucent; as lines, the sides' and caps' triangles outlined (glPolygonMode, desktop GL's
// alone: a view, not the pipeline). Leaves the state renderShaderFrame leaves.
void drawShaderVolumes(ShaderGl& gl, const LabScene& scene, VolumeView view,
                       const unsigned char (*colours)[3], int only = -1);
