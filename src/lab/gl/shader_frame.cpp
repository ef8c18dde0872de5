// The shader pipeline's passes: ambient, then per light its volume extruded on the GPU and
// counted, or its shadow map tested, and its light added.
#include "lab/gl/shader_frame.h"

#include "lab/core/shader_arrays.h"
#include "lab/gl/gl_buffers.h"
#include "lab/gl/render.h"
#include "shadow/method.h"
#include "shadow/near_start.h"
#include "shadow/stencil.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
// The lights' diffuse colours, as the fixed path's initLabGl gives them; the lit pass takes
// them times the default material's diffuse, 0.8, as the fixed pipeline's lighting does.
const float lightColours[maxLights][3] = {
    {0.8f, 0.2f, 0.2f},
    {0.1f, 0.1f, 0.9f},
    {0.1f, 0.8f, 0.1f},
    {0.8f, 0.8f, 0.1f},
};
constexpr float materialDiffuse = 0.8f;

// The scene shader's modes (scene.vert).
constexpr int modeAmbient = 0;
constexpr int modeLit = 1;
constexpr int modeFacing = 2;
constexpr int modeMapShadow = 3;

// The shadow map's depth compare: the map is drawn from the faces turned from the light on a
// closed mesh (the lit faces then never meet their own depths), and every face drawn pushed
// back by glPolygonOffset(mapSlope, mapUnits); the compare takes off mapBias more.
constexpr float mapSlope = 1.5f;
constexpr float mapUnits = 4.0f;
constexpr float mapBias = 0.0f;

int uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

void setMatrix(unsigned program, const char* name, const Matrix4& m)
{
    const std::array<float, 16> f = toFloats(m);
    glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, f.data());
}

void setVec3(unsigned program, const char* name, const Vec3& v)
{
    glUniform3f(uniform(program, name), v.x, v.y, v.z);
}

Matrix4 viewProjection(const LabScene& scene)
{
    return multiply(labProjection(scene), viewMatrix(scene.camera));
}

// The floor, then the mesh: a closed one culled, sheets seen from both sides.
void drawScene(const ShaderGl& gl, const LabScene& scene, bool ambient = false)
{
    glBindVertexArray(gl.sceneArray);
    glDrawArrays(GL_TRIANGLES, 0, floorCorners);
    // The ambient pass's mesh in its own colour, as the fixed path draws it.
    if (ambient)
    {
        glUniform4fv(uniform(gl.sceneProgram, "uAmbient"), 1, labMeshAmbient);
    }
    if (!scene.mesh->shadow.closed)
    {
        glDisable(GL_CULL_FACE);
    }
    glDrawArrays(GL_TRIANGLES, floorCorners, gl.meshCorners);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// The scene program with the camera's matrix and light i's position and colour.
void useScene(const ShaderGl& gl, const LabScene& scene, int mode, int light)
{
    glUseProgram(gl.sceneProgram);
    setMatrix(gl.sceneProgram, "uViewProjection", viewProjection(scene));
    glUniform1i(uniform(gl.sceneProgram, "uMode"), mode);
    glUniform4fv(uniform(gl.sceneProgram, "uAmbient"), 1, labFloorAmbient);
    if (light >= 0)
    {
        setVec3(gl.sceneProgram, "uLight", scene.lights[std::size_t(light)]);
        const float* c = lightColours[light];
        glUniform3f(uniform(gl.sceneProgram, "uDiffuse"), c[0] * materialDiffuse,
                    c[1] * materialDiffuse, c[2] * materialDiffuse);
    }
}

void ambientPass(const ShaderGl& gl, const LabScene& scene)
{
    glViewport(0, 0, scene.width, scene.height);
    glCullFace(GL_BACK);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    useScene(gl, scene, modeAmbient, -1);
    drawScene(gl, scene, true);
}

// The uniforms both volume programs share (extrude.glsl).
void setExtrusion(unsigned program, const LabScene& scene, int light, VolumeReach reach)
{
    glUseProgram(program);
    setMatrix(program, "uViewProjection", viewProjection(scene));
    setVec3(program, "uLight", scene.lights[std::size_t(light)]);
    glUniform1i(uniform(program, "uSheets"), scene.mesh->shadow.closed ? 0 : 1);
    glUniform1i(uniform(program, "uClamped"), reach == VolumeReach::clamped ? 1 : 0);
    glUniform1f(uniform(program, "uClampY"), float(clampedFloorY));
}

// The caps' draw over every mesh triangle (caps.vert): turned, with the front face turned.
void drawCaps(const ShaderGl& gl, bool turned)
{
    glUniform1i(uniform(gl.capsProgram, "uTurned"), turned ? 1 : 0);
    glFrontFace(turned ? GL_CW : GL_CCW);
    glDrawArrays(GL_TRIANGLES, floorCorners, gl.meshCorners);
    glFrontFace(GL_CCW);
}

// Light i's volume under the current stencil state: its sides, and with caps both caps.
void drawVolume(const ShaderGl& gl, const LabScene& scene, int light, bool withCaps,
                VolumeReach reach)
{
    setExtrusion(gl.sidesProgram, scene, light, reach);
    glBindVertexArray(gl.edgeArray);
    // Six corners per instance, one quad; on sheets a second quad, drawn only by an edge of
    // multiplicity 2. A closed mesh's edge casts one side at most: its second would be work
    // for the vertex stage and never a pixel.
    const bool closed = scene.mesh->shadow.closed;
    glDrawArraysInstanced(GL_TRIANGLES, 0, closed ? 6 : 12, gl.edgeCount);
    if (withCaps)
    {
        setExtrusion(gl.capsProgram, scene, light, reach);
        glBindVertexArray(gl.sceneArray);
        drawCaps(gl, false);
        if (!closed)
        {
            drawCaps(gl, true);
        }
    }
    glBindVertexArray(0);
}

// What light i is counted with here: its method's, as the fixed path counts it.
Counting shaderCounting(const LabScene& scene, int light) { return countingForLight(scene, light); }

// Light i's near-plane start (depth-pass from the light) under the current stencil state.
void drawStart(const ShaderGl& gl, const LabScene& scene, int light, const NearStart& start)
{
    setExtrusion(gl.startProgram, scene, light, VolumeReach::infinite);
    setMatrix(gl.startProgram, "uStart", start.projection);
    glUniform4f(uniform(gl.startProgram, "uClipPlane"), float(start.clipPlane[0]),
                float(start.clipPlane[1]), float(start.clipPlane[2]), float(start.clipPlane[3]));
    glBindVertexArray(gl.sceneArray);
    glDrawArrays(GL_TRIANGLES, floorCorners, gl.meshCorners);
    glBindVertexArray(0);
}

// A closed mesh's light cap alone, with the sides: from inside the solid the eye sees through
// its culled walls, and the light cap then counts as a side does (near_start.h).
void drawLightCap(const ShaderGl& gl, const LabScene& scene, int light)
{
    setExtrusion(gl.capsProgram, scene, light, VolumeReach::infinite);
    glUniform1i(uniform(gl.capsProgram, "uLightCapOnly"), 1);
    glBindVertexArray(gl.sceneArray);
    drawCaps(gl, false);
    glBindVertexArray(0);
    glUniform1i(uniform(gl.capsProgram, "uLightCapOnly"), 0);
}

// Light i's shadow map, drawn when it does not hold this light and mesh.
void prepareMap(ShaderGl& gl, const LabScene& scene, int light)
{
    if (gl.maps.size() < scene.lights.size())
    {
        gl.maps.resize(scene.lights.size());
    }
    ShaderGl::Map& map = gl.maps[std::size_t(light)];
    const Vec3& at = scene.lights[std::size_t(light)];
    if (map.size != scene.shadowMapSize)
    {
        if (map.texture == 0)
        {
            glGenTextures(1, &map.texture);
            glGenFramebuffers(1, &map.framebuffer);
        }
        glBindTexture(GL_TEXTURE_2D, map.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, scene.shadowMapSize,
                     scene.shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Nearest texels: the compare is made on one depth, as the map holds it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        map.size = scene.shadowMapSize;
        map.drawn = false;
    }
    if (map.drawn && map.meshSerial == scene.mesh->serial && map.light.x == at.x &&
        map.light.y == at.y && map.light.z == at.z)
    {
        return;
    }
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, map.size, map.size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);

    glUseProgram(gl.depthProgram);
    setMatrix(gl.depthProgram, "uLightViewProjection", shadowMapMatrix(at, scene.mesh->box));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(mapSlope, mapUnits);
    // A closed mesh's faces turned from the light: its lit faces never meet their own depths.
    if (scene.mesh->shadow.closed)
    {
        glCullFace(GL_FRONT);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(gl.sceneArray);
    glDrawArrays(GL_TRIANGLES, floorCorners, gl.meshCorners);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, scene.width, scene.height);
    map.drawn = true;
    map.light = at;
    map.meshSerial = scene.mesh->serial;
    gl.mapsDrawnLastFrame++;
}

// Light i's shadow as the map finds it, into the stencil: 1 where the surface seen is behind
// the map's nearest depth (less the bias), 0 elsewhere.
void countMap(ShaderGl& gl, const LabScene& scene, int light)
{
    prepareMap(gl, scene, light);
    beginCounting();
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 255);
    glDepthFunc(GL_EQUAL);
    useScene(gl, scene, modeMapShadow, light);
    setMatrix(gl.sceneProgram, "uLightViewProjection",
              shadowMapMatrix(scene.lights[std::size_t(light)], scene.mesh->box));
    glUniform1f(uniform(gl.sceneProgram, "uShadowBias"), mapBias);
    glUniform1i(uniform(gl.sceneProgram, "uShadowMap"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl.maps[std::size_t(light)].texture);
    drawScene(gl, scene);
    glBindTexture(GL_TEXTURE_2D, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_ALWAYS, -1, 0);
    glDepthFunc(GL_LESS);
    endCounting();
}

// Light i's shadow into the stencil by its method (or its map), drawing at most draws of its
// passes as the fixed path's countLight does (the near-plane start one, then each volume
// draw); marks, when set, told of each as it begins and ends, numbered from firstPass.
void countLight(ShaderGl& gl, LabScene& scene, int light, int draws = 3,
                const FramePassHook& marks = nullptr, int firstPass = 0)
{
    if (scene.shadowMap)
    {
        countMap(gl, scene, light);
        return;
    }
    const Counting counting = shaderCounting(scene, light);
    scene.countedWith[std::size_t(light)] = counting;
    const VolumeReach reach = reachForLight(scene, light, counting);
    const bool withCaps = methodRow(counting).needsCaps;
    // A light cap lies exactly on the surface it caps: under GL_LESS it fails there, as both
    // methods need (depth-pass must not count it, depth-fail must).
    glDepthFunc(GL_LESS);
    // As in the fixed path: depth-fail alone counts the far end that a finite far plane clips.
    const bool depthClamp = scene.farPlane == FarPlane::clamp && counting.depth == Depth::fail;
    if (depthClamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }
    // Depth-pass from the light: its start, and from inside a closed solid its light cap.
    const double aspect = double(scene.width) / double(scene.height);
    NearStart start;
    const bool started =
        counting.depth == Depth::passFromLight &&
        nearStartFrom(scene.camera, aspect, scene.lights[std::size_t(light)], start);
    const bool facingCap = started && scene.mesh->shadow.closed &&
                           nearPlaneMayCutBox(scene.camera, aspect, scene.mesh->box);
    // Each pass begins after the method's own state for it and ends as the next begins.
    int open = 0;
    int next = firstPass;
    const auto mark = [&](bool another)
    {
        if (!marks)
        {
            return;
        }
        if (open > 0)
        {
            marks(open, false);
        }
        open = another ? next++ : 0;
        if (open > 0)
        {
            marks(open, true);
        }
    };
    countVolume(
        counting,
        [&]
        {
            if (draws-- > 0)
            {
                mark(true);
                drawVolume(gl, scene, light, withCaps, reach);
                if (facingCap)
                {
                    drawLightCap(gl, scene, light);
                }
            }
        },
        {},
        started ? DrawVolume(
                      [&]
                      {
                          if (draws-- > 0)
                          {
                              mark(true);
                              drawStart(gl, scene, light, start);
                          }
                      })
                : DrawVolume());
    mark(false);
    if (depthClamp)
    {
        glDisable(GL_DEPTH_CLAMP);
    }
}

void setUpArrays(ShaderGl& gl, const LabScene& scene)
{
    if (gl.sceneArray == 0)
    {
        glGenVertexArrays(1, &gl.sceneArray);
        glGenBuffers(1, &gl.sceneBuffer);
        glGenVertexArrays(1, &gl.edgeArray);
        glGenBuffers(1, &gl.edgeBuffer);
    }
    const std::vector<float> corners = sceneCorners(*scene.mesh);
    gl.meshCorners = int(scene.mesh->corners.size() / 3);
    glBindVertexArray(gl.sceneArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl.sceneBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytesOf(corners)), corners.data(), GL_STATIC_DRAW);
    const GLsizei stride = sceneCornerFloats * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(0));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);

    // Every attribute once per instance, that is per edge: the six corners of a quad differ
    // only by gl_VertexID.
    const std::vector<float> edges = edgeInstances(scene.mesh->shadow);
    gl.edgeCount = int(edges.size() / edgeFloats);
    glBindVertexArray(gl.edgeArray);
    glBindBuffer(GL_ARRAY_BUFFER, gl.edgeBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytesOf(edges)), edges.data(), GL_STATIC_DRAW);
    const GLsizei edgeStride = edgeFloats * sizeof(float);
    const int sizes[5] = {3, 3, 4, 4, 2};
    std::size_t offset = 0;
    for (GLuint k = 0; k < 5; k++)
    {
        glVertexAttribPointer(k, sizes[k], GL_FLOAT, GL_FALSE, edgeStride,
                              bufferOffset(offset * sizeof(float)));
        glVertexAttribDivisor(k, 1);
        glEnableVertexAttribArray(k);
        offset += std::size_t(sizes[k]);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.meshSerial = scene.mesh->serial;
}
} // namespace

const std::vector<ProgramFiles>& shaderPrograms()
{
    static const std::vector<ProgramFiles> programs = {
        {{"scene.vert"}, "scene.frag"},
        {{"extrude.glsl", "sides.vert"}, "volume.frag"},
        {{"extrude.glsl", "caps.vert"}, "volume.frag"},
        {{"depth.vert"}, "depth.frag"},
        {{"extrude.glsl", "start.vert"}, "start.frag"},
    };
    return programs;
}

bool prepareShaderGl(ShaderGl& gl, const LabScene& scene, std::string& reason)
{
    if (gl.sceneProgram == 0)
    {
        unsigned* const names[] = {&gl.sceneProgram, &gl.sidesProgram, &gl.capsProgram,
                                   &gl.depthProgram, &gl.startProgram};
        for (std::size_t k = 0; k < shaderPrograms().size(); k++)
        {
            const ProgramFiles& files = shaderPrograms()[k];
            *names[k] = buildProgram(files.vertex, files.fragment, reason);
            if (*names[k] == 0)
            {
                gl.sceneProgram = 0;
                return false;
            }
        }
        glClearColor(0.16f, 0.18f, 0.22f, 1.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    if (gl.meshSerial != scene.mesh->serial)
    {
        setUpArrays(gl, scene);
    }
    return true;
}

void renderShaderFrame(ShaderGl& gl, LabScene& scene, int passes, const FramePassHook& marks)
{
    const auto markPass = [&marks](int pass, bool begin)
    {
        if (marks)
        {
            marks(pass, begin);
        }
    };
    gl.mapsDrawnLastFrame = 0;
    markPass(1, true);
    ambientPass(gl, scene);
    markPass(1, false);
    // Numbered as framePasses lists them; a shadow map's counting is drawn whole at its first.
    int left = passes - 1;
    int number = 2;
    for (int i = 0; i < int(scene.lights.size()); i++)
    {
        if (!scene.lightOn[std::size_t(i)])
        {
            continue;
        }
        if (left <= 0)
        {
            break;
        }
        const int draws = (scene.choice.twoSided ? 1 : 2) +
                          (countingForLight(scene, i).depth == Depth::passFromLight ? 1 : 0);
        countLight(gl, scene, i, left, marks, number);
        left -= draws;
        number += draws;
        if (left < 0 || left-- == 0)
        {
            // Stopped at or inside the counting: the state the lit pass would have left, the
            // counts kept in the stencil.
            glDisable(GL_STENCIL_TEST);
            glCullFace(GL_BACK);
            glDepthFunc(GL_LEQUAL);
            break;
        }

        // The lit pass: only the surfaces the ambient pass left, only where the count is 0,
        // this light's diffuse term added to the frame.
        glCullFace(GL_BACK);
        glDepthFunc(GL_EQUAL);
        glStencilFunc(GL_EQUAL, 0, 255);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        markPass(number, true);
        useScene(gl, scene, modeLit, i);
        drawScene(gl, scene);
        markPass(number++, false);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glUseProgram(0);
}

void renderShaderLightCounts(ShaderGl& gl, LabScene& scene, int light)
{
    ambientPass(gl, scene);
    countLight(gl, scene, light);
    scene.countedLight = light;
    glUseProgram(0);
}

void readShaderMask(ShaderGl& gl, const LabScene& scene, std::vector<unsigned char>& mask,
                    std::vector<unsigned char>& counts)
{
    const std::size_t pixels = std::size_t(scene.width) * std::size_t(scene.height);
    std::vector<float> depth(pixels);
    std::vector<unsigned char> away(pixels);
    counts.resize(pixels);
    mask.resize(pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 counts.data());
    glReadPixels(0, 0, scene.width, scene.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    // White where the face seen turns from the light, at the depths the ambient pass left;
    // black where it faces the light, or where nothing is seen.
    glDisable(GL_STENCIL_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.16f, 0.18f, 0.22f, 1.0f);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    useScene(gl, scene, modeFacing, scene.countedLight);
    drawScene(gl, scene);
    glUseProgram(0);
    glReadPixels(0, 0, scene.width, scene.height, GL_RED, GL_UNSIGNED_BYTE, away.data());
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);

    for (std::size_t p = 0; p < pixels; p++)
    {
        const bool lit = counts[p] == 0 && away[p] == 0;
        mask[p] = depth[p] >= 1.0f ? 128 : lit ? 255 : 0;
    }
}

void drawShaderVolumes(ShaderGl& gl, const LabScene& scene, VolumeView view,
                       const unsigned char (*colours)[3], int only)
{
    if (view == VolumeView::off)
    {
        return;
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (view == VolumeView::lines)
    {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    if (scene.farPlane == FarPlane::clamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }
    const float alpha = view == VolumeView::lines ? 1.0f : 0.25f;
    for (int i = 0; i < int(scene.lights.size()); i++)
    {
        if (!scene.lightOn[std::size_t(i)] || (only >= 0 && i != only))
        {
            continue;
        }
        const Counting counting = shaderCounting(scene, i);
        const VolumeReach reach = reachForLight(scene, i, counting);
        const unsigned char* c = colours[i];
        for (const unsigned program : {gl.sidesProgram, gl.capsProgram})
        {
            glUseProgram(program);
            glUniform4f(uniform(program, "uColour"), float(c[0]) / 255.0f, float(c[1]) / 255.0f,
                        float(c[2]) / 255.0f, alpha);
        }
        drawVolume(gl, scene, i, methodRow(counting).needsCaps, reach);
    }
    glDisable(GL_DEPTH_CLAMP);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
}
