// The lab's passes: ambient, then per light its volume counted and its light added.
#include "lab/gl/render.h"

#include "lab/core/cuts.h"
#include "lab/core/frame_passes.h"
#include "shadow/method.h"
#include "shadow/near_start.h"
#include "shadow/thin_sides.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace
{
const GLfloat lightColours[maxLights][4] = {
    {0.8f, 0.2f, 0.2f, 1.0f},
    {0.1f, 0.1f, 0.9f, 1.0f},
    {0.1f, 0.8f, 0.1f, 1.0f},
    {0.8f, 0.8f, 0.1f, 1.0f},
};

// True, with the rectangle in rect, when light i's counting by counting can be held to the
// pixels its shadow can reach: depth-fail counts 0 off its volume wherever the eye is,
// depth-pass only when the near plane is clear of the volume.
bool countsInRect(const LabScene& scene, int i, Counting counting, PixelRect& rect)
{
    const Vec3& light = scene.lights[std::size_t(i)];
    const Bounds& box = scene.mesh->box;
    if (counting.depth == Depth::pass &&
        nearPlaneMayTouchVolume(scene.camera, double(scene.width) / double(scene.height), light,
                                box))
    {
        return false;
    }
    return shadowScissor(scene.camera, scene.width, scene.height, box, light, rect);
}

// Draws light i's near-plane start (near_start.h) under the current stencil state: the
// polygons its volume counts as light caps, all of them, cut at the near plane, through the
// light's projection onto it. Puts both matrices back after.
void drawNearStart(LabGl& gl, const LabScene& scene, int i, const NearStart& start)
{
    const LightVolume& volume = scene.volumes[std::size_t(i)];
    std::vector<unsigned> whole;
    std::vector<float> pieces;
    cutAtNearPlane(start.clipPlane, scene.mesh->corners, volume.lightCap.data(),
                   volume.lightCap.size(), whole, pieces);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(start.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    drawCornerTriangles(gl, scene, whole, pieces);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// What the fill view measures while a light is counted: each draw's fragments in passes (one
// entry per volume pass, its thin sides with it, and one for a near-plane start), every one
// rasterised and those passing GL_LESS, by occlusion queries; and per pixel in the stencil, by
// GL_INCR on both faces, the rasterised ones (rasterised) or the passing ones. The counting's
// own stencil operations and depth function give way to these while each draw is measured.
struct FillProbe
{
    bool rasterised = true;
    std::vector<FillPass> passes;
};

// Draws draw twice under probe's state, once for each of the probe's two counts, the stencil
// counting up in the draw of the kind it shows; adds the queries' samples to the last pass, a
// new one first when newPass. Puts the stencil and depth state back after.
void measureFill(FillProbe& probe, bool newPass, const std::function<void()>& draw)
{
    if (newPass || probe.passes.empty())
    {
        probe.passes.push_back({});
    }
    GLuint queries[2];
    glGenQueries(2, queries);
    for (int k = 0; k < 2; k++)
    {
        const bool all = k == 0;
        glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthFunc(all ? GL_ALWAYS : GL_LESS);
        const GLenum up = all == probe.rasterised ? GL_INCR : GL_KEEP;
        glStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, up);
        glBeginQuery(GL_SAMPLES_PASSED, queries[k]);
        draw();
        glEndQuery(GL_SAMPLES_PASSED);
        glPopAttrib();
    }
    GLuint samples[2];
    glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &samples[0]);
    glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &samples[1]);
    glDeleteQueries(2, queries);
    probe.passes.back().rasterised += long(samples[0]);
    probe.passes.back().passing += long(samples[1]);
}

// Brings light i's volume up to date (buffered: only when its buffers do not hold it) and counts
// it into the stencil by its method, drawing at most draws of its passes (the near-plane start
// of depth-pass from the light is one, then each volume draw): the stencil then holds the
// counts as they stand after those passes. marks, when set, is told of each of those passes as
// it begins and ends, numbered from firstPass. With fill, each draw is measured for the fill
// view instead (FillProbe), and the stencil holds its fragments.
void countLight(LabGl& gl, LabScene& scene, int i, int draws = 3,
                const FramePassHook& marks = nullptr, int firstPass = 0, FillProbe* fill = nullptr)
{
    // Each draw as it is, or measured.
    const auto measured = [fill](bool newPass, const std::function<void()>& draw)
    {
        if (fill == nullptr)
        {
            draw();
            return;
        }
        measureFill(*fill, newPass, draw);
    };
    const Counting counting = countingForLight(scene, i);
    scene.countedWith[std::size_t(i)] = counting;
    const bool withCaps = methodRow(counting).needsCaps;
    // The start is drawn from the light cap, which the volume keeps with its caps.
    const bool fromLight = counting.depth == Depth::passFromLight;
    NearStart start;
    const bool started =
        fromLight && nearStartFrom(scene.camera, double(scene.width) / double(scene.height),
                                   scene.lights[std::size_t(i)], start);
    prepareVolume(gl, scene, i, withCaps || fromLight, reachForLight(scene, i, counting));
    // From inside a closed solid the eye sees through its culled walls: the light cap then
    // counts with the sides (near_start.h). Sheets are drawn unculled, so never seen through.
    std::vector<unsigned> facingCap;
    if (fromLight && scene.mesh->shadow.closed &&
        nearPlaneMayCutBox(scene.camera, double(scene.width) / double(scene.height),
                           scene.mesh->box))
    {
        facingCap = scene.volumes[std::size_t(i)].lightCap;
    }

    // A light cap lies exactly on the surface it caps: under GL_LESS it fails there, which is
    // what both methods need (depth-pass must not count it, depth-fail must).
    glDepthFunc(GL_LESS);
    PixelRect rect;
    const bool scissored = gl.scissor && countsInRect(scene, i, counting, rect);
    // Only after the counting's own clear: the stencil off the rectangle must hold 0, not an
    // earlier light's counts, for the lit pass.
    const auto scissor = [&]
    {
        if (scissored)
        {
            glScissor(rect.x, rect.y, rect.width, rect.height);
            glEnable(GL_SCISSOR_TEST);
        }
    };
    // Sides seen nearly edge-on are counted apart, with culling off, where the GL can.
    std::vector<int> thin;
    if (gl.thinSidesApart && hasTwoSidedStencil())
    {
        findThinSides(scene.volumes[std::size_t(i)].sides, scene.camera,
                      double(scene.width) / double(scene.height), thin);
    }
    // Each pass begins after the method's own state for it and ends as the next begins (its
    // thin sides within it), so a hook between them sees the stencil as the pass found it.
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
    // Drawn with the volume pass before them, and only when it was.
    bool drawn = false;
    const DrawVolume thinSides = [&]
    {
        if (drawn)
        {
            measured(false, [&] { drawThinSides(gl, scene, i, thin); });
        }
    };
    const DrawVolume nearStart = [&]
    {
        if (draws-- > 0)
        {
            mark(true);
            scissor();
            measured(true, [&] { drawNearStart(gl, scene, i, start); });
        }
    };
    // A finite far plane would clip the volume's far end: clamped to depth 1 instead, behind
    // every receiver, it is counted as the infinite plane counts it. Only depth-fail counts that
    // far end; clamping also turns off the near plane's clipping, which depth-pass and its start
    // from the light are built around, so they keep it (what the far plane clips of their
    // volumes lies behind every receiver and counts for nothing).
    const bool depthClamp = scene.farPlane == FarPlane::clamp && counting.depth == Depth::fail;
    if (depthClamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }
    countVolume(
        counting,
        [&]
        {
            drawn = draws-- > 0;
            if (drawn)
            {
                mark(true);
                scissor();
                measured(true,
                         [&]
                         {
                             drawVolume(gl, scene, i, withCaps, thin);
                             if (!facingCap.empty())
                             {
                                 drawCornerTriangles(gl, scene, facingCap, {});
                             }
                         });
            }
        },
        thin.empty() ? DrawVolume() : thinSides, started ? nearStart : DrawVolume());
    mark(false);
    if (depthClamp)
    {
        glDisable(GL_DEPTH_CLAMP);
    }
    if (scissored)
    {
        glDisable(GL_SCISSOR_TEST);
    }
}

const GLfloat* const sceneAmbient = labFloorAmbient;
const GLfloat* const meshAmbient = labMeshAmbient;

// In the ambient pass (light < 0, lighting off) the colour the mesh is drawn in after the floor.
void meshAmbientColour(int light)
{
    if (light < 0)
    {
        glColor4fv(meshAmbient);
    }
}

// The floor, counter-clockwise seen from above: from below it is culled.
void drawFloor()
{
    glBegin(GL_QUADS);
    {
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(-floorHalfSide, 0.0f, floorHalfSide);
        glVertex3f(floorHalfSide, 0.0f, floorHalfSide);
        glVertex3f(floorHalfSide, 0.0f, -floorHalfSide);
        glVertex3f(-floorHalfSide, 0.0f, -floorHalfSide);
    }
    glEnd();
}

// Only the floor and a set of sheets need the colour buffer to find a side facing away: the
// floor faces a light above it, and a closed mesh's sides are found through the stencil.
bool colourFindsNoSide(const LabScene& scene, const Vec3& light)
{
    return scene.mesh->shadow.closed && light.y > 0.0f;
}

// 1 in away (resized to the window) where a closed mesh's side in view is a triangle whose
// outward side light does not lie strictly on. Its count can be 0 though its own mesh shadows
// it: next to the silhouette the volume's sides graze such a triangle closer than the depth
// buffer resolves, and there they fail the depth test (the 10^6-polygon sphere at 1800x1800
// lost 99 pixels so, up to 0.027 radians past its terminator). Those triangles are drawn at
// the depths the ambient pass left, counting the stencil up, read, then down again: the counts
// come back as they were, and no colour or depth is written.
void markClosedFacingAway(const LabScene& scene, const Vec3& light,
                          const std::vector<unsigned char>& counts,
                          std::vector<unsigned char>& away)
{
    const ShadowMesh& m = scene.mesh->shadow;
    std::vector<unsigned char> faceLit;
    classifyFaces(m, light, faceLit);
    // Of the triangles the ambient pass draws (those back-face culling may keep, and of those
    // the ones that may hold a pixel centre: the others give no fragment), those turned from
    // the light. Their corners are the scene's own, in its order, so each rasterises to
    // exactly the depths the ambient pass left.
    std::vector<unsigned char> turnedTriangle(m.triangles.size() / 3, 0);
    for (int f = 0; f < m.faceCount(); f++)
    {
        if (faceLit[std::size_t(f)] == 0)
        {
            std::fill(turnedTriangle.begin() + m.firstTriangle[std::size_t(f)],
                      turnedTriangle.begin() + m.firstTriangle[std::size_t(f) + 1], 1);
        }
    }
    std::vector<unsigned> facing, turned;
    trianglesFacingEye(*scene.mesh, scene.camera.eye, facing);
    for (std::size_t k = 0; k + 2 < facing.size(); k += 3)
    {
        if (turnedTriangle[facing[k] / 3] != 0)
        {
            turned.insert(turned.end(), {facing[k], facing[k + 1], facing[k + 2]});
        }
    }
    keepTrianglesOnPixelCentres(*scene.mesh, scene.camera, scene.width, scene.height, turned);

    const std::size_t pixels = std::size_t(scene.width) * std::size_t(scene.height);
    away.assign(pixels, 0);
    if (turned.empty())
    {
        return;
    }

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(255);
    glStencilFunc(GL_ALWAYS, 0, 255);

    // Their corners copied out, in order: indices into the whole corner array would have the
    // GL read all of it at each draw. The arrays are put back as they were after.
    std::vector<float> positions(turned.size() * 3);
    for (std::size_t k = 0; k < turned.size(); k++)
    {
        std::copy_n(&scene.mesh->corners[std::size_t(turned[k]) * 3], 3, &positions[k * 3]);
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());

    // Wrapping both ways, so down undoes up on any count.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(turned.size()));
    std::vector<unsigned char> raised(pixels);
    glReadPixels(0, 0, scene.width, scene.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 raised.data());
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(turned.size()));

    glPopClientAttrib();
    glPopAttrib();
    for (std::size_t p = 0; p < pixels; p++)
    {
        away[p] = raised[p] != counts[p];
    }
}

// Into the colour buffer, at the depths the ambient pass left: white where the side in view
// faces away from light (or lies in a plane through it), black where it faces the light. On a
// closed mesh only the floor is drawn, and only when the light is not above it.
void markFacingAway(const LabScene& scene, const Vec3& light, std::vector<unsigned char>& away)
{
    const bool floorAway = !(light.y > 0.0f);
    if (colourFindsNoSide(scene, light))
    {
        away.clear();
        return;
    }

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    glCullFace(GL_BACK);

    const unsigned char grey = floorAway ? 255 : 0;
    glColor3ub(grey, grey, grey);
    drawFloor();

    if (!scene.mesh->shadow.closed)
    {
        // Per corner: white on the front pass where the light is not strictly in front of
        // the polygon, on the back pass where it is not strictly behind.
        const ShadowMesh& m = scene.mesh->shadow;
        std::vector<unsigned char> front(m.triangles.size() * 3), back(front.size());
        for (int f = 0; f < m.faceCount(); f++)
        {
            const float* p = &m.planes[std::size_t(f) * 4];
            const double d = double(p[0]) * light.x + double(p[1]) * light.y +
                             double(p[2]) * light.z + double(p[3]);
            const unsigned char inFront = d > 0.0 ? 0 : 255;
            const unsigned char behind = d < 0.0 ? 0 : 255;
            const std::size_t begin = 9 * std::size_t(m.firstTriangle[std::size_t(f)]);
            const std::size_t end = 9 * std::size_t(m.firstTriangle[std::size_t(f) + 1]);
            std::fill(front.begin() + long(begin), front.begin() + long(end), inFront);
            std::fill(back.begin() + long(begin), back.begin() + long(end), behind);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, scene.mesh->corners.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, front.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.mesh->corners.size() / 3));
        glCullFace(GL_FRONT);
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, back.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.mesh->corners.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glCullFace(GL_BACK);
    }

    const std::size_t pixels = std::size_t(scene.width) * std::size_t(scene.height);
    away.resize(pixels);
    glReadPixels(0, 0, scene.width, scene.height, GL_RED, GL_UNSIGNED_BYTE, away.data());

    // Back as counting left it.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_STENCIL_TEST);
}

// A set of sheets' ambient pass: every triangle that may hold a pixel centre, since any may be
// what the eye sees first, until the triangles seen in this view are known; then those alone.
// Their queries are issued after the mesh once the view has stood for a frame, so a moving eye
// pays for none.
void drawSheetsAmbient(LabGl& gl, const LabScene& scene)
{
    bool queryNow = false;
    const bool seen = gl.buffered && seenTrianglesKnown(gl, scene, queryNow);
    drawFloor();
    meshAmbientColour(-1);
    pointAtMesh(gl, *scene.mesh);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    if (seen)
    {
        drawSeenTriangles(gl);
    }
    else
    {
        drawMeshCut(gl, scene, -1);
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Not while a pass of the frame is being counted by a query of the same kind (the stepper's
    // list): a second one cannot begin inside it. The next frame of this view issues them.
    GLint counting = 0;
    if (queryNow)
    {
        glGetQueryiv(GL_SAMPLES_PASSED, GL_CURRENT_QUERY, &counting);
    }
    if (queryNow && counting == 0)
    {
        querySeenTriangles(gl, scene);
    }
    glEnable(GL_CULL_FACE);
}

// The floor and the mesh as the pass of light (the ambient pass: light < 0) can change them:
// with gl's cuts on, only the triangles that pass can draw a pixel of.
void drawPassScene(LabGl& gl, const LabScene& scene, int light)
{
    const bool closed = scene.mesh->shadow.closed;
    if (!gl.cuts)
    {
        drawFloor();
        meshAmbientColour(light);
        drawLabMesh(gl, scene);
        return;
    }
    if (!closed && light < 0)
    {
        drawSheetsAmbient(gl, scene);
        return;
    }
    drawFloor();
    meshAmbientColour(light);
    pointAtMesh(gl, *scene.mesh);
    if (closed)
    {
        drawMeshCut(gl, scene, light);
        return;
    }
    // The state drawLabScene draws sheets under: the cut leaves out only triangles that draw
    // no colour under it.
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    drawMeshCut(gl, scene, light);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_CULL_FACE);
}

void ambientPass(LabGl& gl, const LabScene& scene)
{
    loadLabCamera(scene);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    // Counting may have left front faces culled and the stencil test on.
    glCullFace(GL_BACK);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // No light is enabled: the ambient term alone, and the depth buffer every later pass
    // tests against. That term is the scene's ambient times the material's, white: given as
    // the colour with lighting off, it is the same colour, and the GL lights no vertex for it.
    // The mesh takes an ambient colour of its own, given after the floor.
    glDisable(GL_LIGHTING);
    glColor4fv(sceneAmbient);
    drawPassScene(gl, scene, -1);
    glEnable(GL_LIGHTING);
}
} // namespace

void loadLabCamera(const LabScene& scene)
{
    glViewport(0, 0, scene.width, scene.height);

    glMatrixMode(GL_PROJECTION);
    const Matrix4 projection = labProjection(scene);
    glLoadMatrixd(projection.data());

    // Everything is given in world space: the view is the whole modelview.
    glMatrixMode(GL_MODELVIEW);
    const Matrix4 view = viewMatrix(scene.camera);
    glLoadMatrixd(view.data());
}

void loadWindowSpace(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void initLabGl(const LabScene& scene)
{
    glClearColor(0.16f, 0.18f, 0.22f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);

    // A fixed ambient term, so what no light reaches still shows its shape; the ambient pass
    // sets it, the lit passes take it away.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);

    for (std::size_t i = 0; i < scene.lights.size(); i++)
    {
        glLightfv(GL_LIGHT0 + GLenum(i), GL_DIFFUSE, lightColours[i]);
        // Only the diffuse term: no light adds a highlight of its own.
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GL_LIGHT0 + GLenum(i), GL_SPECULAR, black);
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
}

void drawLabScene(LabGl& gl, const LabScene& scene)
{
    drawFloor();
    drawLabMesh(gl, scene);
}

void drawLabMesh(LabGl& gl, const LabScene& scene)
{
    pointAtMesh(gl, *scene.mesh);
    if (scene.mesh->shadow.closed)
    {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.mesh->corners.size() / 3));
        return;
    }
    // Sheets are seen from either side, each side lit by its own normal.
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.mesh->corners.size() / 3));
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_CULL_FACE);
}

void renderLabFrame(LabGl& gl, LabScene& scene, int passes, const PassHook& hook,
                    const CountedHook& counted, const FramePassHook& marks)
{
    const auto markPass = [&marks](int pass, bool begin)
    {
        if (marks)
        {
            marks(pass, begin);
        }
    };
    markPass(1, true);
    ambientPass(gl, scene);
    markPass(1, false);
    int left = passes - 1;
    int number = 2; // the number of the next pass in framePasses' list

    // Each lit pass adds its colour to what the frame holds: its light's alone, without the
    // ambient term the ambient pass already gave.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);

    const auto note = [&hook](LabPass pass, bool begin)
    {
        if (hook)
        {
            hook(pass, begin);
        }
    };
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
        note(LabPass::counting, true);
        countLight(gl, scene, i, left, marks, number);
        note(LabPass::counting, false);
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
        if (counted)
        {
            counted(i);
        }
        note(LabPass::lit, true);
        markPass(number, true);
        litPass(i, scene.lights[std::size_t(i)], [&] { drawPassScene(gl, scene, i); });
        markPass(number++, false);
        note(LabPass::lit, false);
    }

    glDisable(GL_BLEND);
}

void renderLightCounts(LabGl& gl, LabScene& scene, int light)
{
    ambientPass(gl, scene);
    countLight(gl, scene, light);
    scene.countedLight = light;
}

void renderLightFill(LabGl& gl, LabScene& scene, int light, bool rasterised,
                     std::vector<FillPass>& passes, std::vector<unsigned char>& counts)
{
    ambientPass(gl, scene);
    FillProbe probe;
    probe.rasterised = rasterised;
    countLight(gl, scene, light, 3, nullptr, 0, &probe);
    scene.countedLight = light;

    // Named as the stepper names the light's passes, which are drawn in this order.
    std::size_t k = 0;
    for (const FramePass& pass : framePasses(scene))
    {
        const bool volumePass =
            pass.kind == FramePass::counting || pass.kind == FramePass::nearStart;
        if (volumePass && pass.light == light && k < probe.passes.size())
        {
            const std::string name = passName(pass, scene.choice.twoSided);
            const std::string prefix = "light " + std::to_string(light) + ": ";
            probe.passes[k++].name = name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
        }
    }
    passes = probe.passes;

    counts.resize(std::size_t(scene.width) * std::size_t(scene.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 counts.data());
    glCullFace(GL_BACK);
    glDisable(GL_STENCIL_TEST);
}

void readLightMask(const LabScene& scene, std::vector<unsigned char>& mask,
                   std::vector<unsigned char>& counts)
{
    const std::size_t pixels = std::size_t(scene.width) * std::size_t(scene.height);
    std::vector<float> depth(pixels);
    counts.resize(pixels);
    mask.resize(pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 counts.data());
    glReadPixels(0, 0, scene.width, scene.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    const Vec3& light = scene.lights[std::size_t(scene.countedLight)];
    std::vector<unsigned char> away, meshAway;
    markFacingAway(scene, light, away);
    if (scene.mesh->shadow.closed)
    {
        markClosedFacingAway(scene, light, counts, meshAway);
    }
    for (std::size_t p = 0; p < pixels; p++)
    {
        // Nothing drawn leaves the cleared depth of 1. A side facing away from the light is
        // dark whatever its count.
        const bool facesAway =
            (!away.empty() && away[p] != 0) || (!meshAway.empty() && meshAway[p] != 0);
        const bool lit = counts[p] == 0 && !facesAway;
        mask[p] = depth[p] >= 1.0f ? 128 : lit ? 255 : 0;
    }
}

bool maskReadDrawsNothing(const LabScene& scene, int light)
{
    return colourFindsNoSide(scene, scene.lights[std::size_t(light)]);
}

void countColour(unsigned char count, bool surface, unsigned char rgb[3])
{
    // 0 dark grey, 1 blue, 2 green, 3 yellow, 4 orange, 5 and more red; a count that wrapped
    // below 0 (two-sided counting, 128 and up) magenta; no surface black.
    static const unsigned char palette[6][3] = {{64, 64, 64},   {40, 90, 230},  {40, 200, 60},
                                                {230, 220, 40}, {240, 140, 30}, {220, 30, 30}};
    if (!surface)
    {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    if (count >= 128)
    {
        rgb[0] = 230;
        rgb[1] = 0;
        rgb[2] = 230;
        return;
    }
    const int k = count < 5 ? count : 5;
    rgb[0] = palette[k][0];
    rgb[1] = palette[k][1];
    rgb[2] = palette[k][2];
}
