// The lab's passes: ambient, then per light its volume counted and its light added.
#include "lab/render.h"

#include "shadow/method.h"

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

// A byte offset into the bound buffer, in the form GL's array pointers take.
const void* bufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A sheet's light cap for a polygon that faces away from the light, drawn in the scene's own
// corner order at its exact depths: the front face turned makes it face the light.
void drawTurned(GLsizei count, const void* indices)
{
    glFrontFace(GL_CW);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
    glFrontFace(GL_CCW);
}

// The volume of light i as its method needs it: sides always, caps for depth-fail.
void drawVolume(const LabScene& scene, int i, bool withCaps)
{
    glDisableClientState(GL_NORMAL_ARRAY);

    if (!scene.buffered)
    {
        const LightVolume& volume = scene.volumes[std::size_t(i)];
        glVertexPointer(4, GL_FLOAT, 0, volume.sides.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(volume.sides.size() / 4));

        if (withCaps)
        {
            // The light cap: the lit polygons from the scene's own corners, at its exact depths.
            glVertexPointer(3, GL_FLOAT, 0, scene.corners.data());
            const std::size_t facing = volume.lightCap.size() - volume.turnedLightCap;
            glDrawElements(GL_TRIANGLES, GLsizei(facing), GL_UNSIGNED_INT, volume.lightCap.data());
            if (volume.turnedLightCap > 0)
            {
                drawTurned(GLsizei(volume.turnedLightCap), volume.lightCap.data() + facing);
            }

            // The dark cap: the polygons facing away, pushed to infinity.
            glVertexPointer(4, GL_FLOAT, 0, volume.farPositions.data());
            glDrawElements(GL_TRIANGLES, GLsizei(volume.darkCap.size()), GL_UNSIGNED_INT,
                           volume.darkCap.data());
        }

        glEnableClientState(GL_NORMAL_ARRAY);
        return;
    }

    // The same draws from the light's buffers: the sides' corners and farPositions in one,
    // both caps' indices in the other.
    const LightBuffers& held = scene.buffers.lights[std::size_t(i)];
    glBindBuffer(GL_ARRAY_BUFFER, held.vertices);
    glVertexPointer(4, GL_FLOAT, 0, bufferOffset(0));
    glDrawArrays(GL_QUADS, 0, held.sideVertices);

    if (withCaps)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, held.indices);

        // The light cap: from the very buffer of corners the scene is drawn from, so it covers
        // exactly the scene's pixels at exactly its depths.
        glBindBuffer(GL_ARRAY_BUFFER, scene.buffers.mesh);
        glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
        const int facing = held.lightCapIndices - held.turnedLightCapIndices;
        glDrawElements(GL_TRIANGLES, facing, GL_UNSIGNED_INT, bufferOffset(0));
        if (held.turnedLightCapIndices > 0)
        {
            drawTurned(held.turnedLightCapIndices,
                       bufferOffset(sizeof(unsigned) * std::size_t(facing)));
        }

        // The dark cap: farPositions, after the sides in the light's buffer.
        glBindBuffer(GL_ARRAY_BUFFER, held.vertices);
        glVertexPointer(4, GL_FLOAT, 0, bufferOffset(held.farOffset));
        glDrawElements(GL_TRIANGLES, held.darkCapIndices, GL_UNSIGNED_INT,
                       bufferOffset(sizeof(unsigned) * std::size_t(held.lightCapIndices)));

        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// Builds light i's volume (buffered: only when its buffers do not hold it already) and counts
// it into the stencil by its method, drawing it at most draws times: the stencil then holds
// the counts as they stand after those volume passes.
void countLight(LabScene& scene, int i, int draws = 2)
{
    const Counting counting = countingForLight(scene, i);
    scene.countedWith[std::size_t(i)] = counting;
    const bool withCaps = methodRow(counting).needsCaps;
    const Vec3& light = scene.lights[std::size_t(i)];
    LightVolume& volume = scene.volumes[std::size_t(i)];
    if (!scene.buffered)
    {
        buildLightVolume(scene.mesh, light, withCaps, volume);
    }
    else
    {
        // The light cap is drawn from the mesh's buffer.
        uploadMesh(scene.buffers, scene.corners, scene.normals);
        if (scene.buffers.lights.size() < scene.lights.size())
        {
            scene.buffers.lights.resize(scene.lights.size());
        }
        LightBuffers& held = scene.buffers.lights[std::size_t(i)];
        if (!volumeIsCurrent(held, light, withCaps))
        {
            buildLightVolume(scene.mesh, light, withCaps, volume);
            uploadVolume(held, volume, light, withCaps);
        }
    }

    // A light cap lies exactly on the surface it caps: under GL_LESS it fails there, which is
    // what both methods need (depth-pass must not count it, depth-fail must).
    glDepthFunc(GL_LESS);
    countVolume(counting,
                [&]
                {
                    if (draws-- > 0)
                    {
                        drawVolume(scene, i, withCaps);
                    }
                });
}

const GLfloat sceneAmbient[4] = {0.25f, 0.25f, 0.25f, 1.0f};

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

// Into the colour buffer, at the depths the ambient pass left: white where the side in view
// faces away from light (or lies in a plane through it), black where it faces the light. A
// closed mesh's own shadow covers its far side already; only the floor is drawn for it, and
// only when the light is not above it.
void markFacingAway(const LabScene& scene, const Vec3& light, std::vector<unsigned char>& away)
{
    const bool floorAway = !(light.y > 0.0f);
    if (scene.mesh.closed && !floorAway)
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

    if (!scene.mesh.closed)
    {
        // Per corner: white on the front pass where the light is not strictly in front of
        // the polygon, on the back pass where it is not strictly behind.
        const ShadowMesh& m = scene.mesh;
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
        glVertexPointer(3, GL_FLOAT, 0, scene.corners.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, front.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.corners.size() / 3));
        glCullFace(GL_FRONT);
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, back.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.corners.size() / 3));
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

void ambientPass(const LabScene& scene)
{
    loadLabCamera(scene);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    // Counting may have left front faces culled and the stencil test on.
    glCullFace(GL_BACK);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // No light is enabled: the ambient term alone, and the depth buffer every later pass
    // tests against.
    drawLabScene(scene);
}
} // namespace

void loadLabCamera(const LabScene& scene)
{
    glViewport(0, 0, scene.width, scene.height);

    glMatrixMode(GL_PROJECTION);
    const Matrix4 projection = infiniteProjection(double(scene.width) / double(scene.height));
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

LabScene makeLabScene(const Mesh& mesh, Orientation orientation, const LabOptions& options)
{
    LabScene scene;
    scene.mesh = makeShadowMesh(mesh, orientation);
    scene.box = meshBounds(mesh);
    const ShadowMesh& m = scene.mesh;
    scene.corners.reserve(m.triangles.size() * 3);
    scene.normals.reserve(m.triangles.size() * 3);
    for (int f = 0; f < m.faceCount(); f++)
    {
        const float* plane = &m.planes[std::size_t(f) * 4];
        for (int t = m.firstTriangle[std::size_t(f)]; t < m.firstTriangle[std::size_t(f) + 1]; t++)
        {
            for (int k = 0; k < 3; k++)
            {
                const Vec3& p = m.positions[std::size_t(m.triangles[std::size_t(3 * t + k)])];
                scene.corners.insert(scene.corners.end(), {p.x, p.y, p.z});
                scene.normals.insert(scene.normals.end(), {plane[0], plane[1], plane[2]});
            }
        }
    }
    scene.lights = options.lights;
    scene.lightOn.assign(scene.lights.size(), true);
    scene.camera = options.camera;
    scene.width = options.width;
    scene.height = options.height;
    scene.choice = options.choice;
    scene.volumes.resize(scene.lights.size());
    scene.countedWith.assign(scene.lights.size(), Counting{});
    scene.buffers.lights.resize(scene.lights.size());
    return scene;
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

void drawLabScene(const LabScene& scene)
{
    drawFloor();

    if (!scene.buffered)
    {
        glVertexPointer(3, GL_FLOAT, 0, scene.corners.data());
        glNormalPointer(GL_FLOAT, 0, scene.normals.data());
    }
    else
    {
        uploadMesh(scene.buffers, scene.corners, scene.normals);
        // The pointers are taken as offsets into the buffer bound while they are given; it is
        // unbound after, so later client pointers stay pointers.
        glBindBuffer(GL_ARRAY_BUFFER, scene.buffers.mesh);
        glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
        glNormalPointer(GL_FLOAT, 0, bufferOffset(scene.buffers.normalOffset));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (scene.mesh.closed)
    {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.corners.size() / 3));
        return;
    }
    // Sheets are seen from either side, each side lit by its own normal.
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.corners.size() / 3));
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_CULL_FACE);
}

void renderLabFrame(LabScene& scene, int passes, const PassHook& hook)
{
    ambientPass(scene);
    int left = passes - 1;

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
        const int draws = scene.choice.twoSided ? 1 : 2;
        note(LabPass::counting, true);
        countLight(scene, i, left);
        note(LabPass::counting, false);
        left -= draws;
        if (left < 0 || left-- == 0)
        {
            // Stopped at or inside the counting: the state the lit pass would have left, the
            // counts kept in the stencil.
            glDisable(GL_STENCIL_TEST);
            glCullFace(GL_BACK);
            glDepthFunc(GL_LEQUAL);
            break;
        }
        note(LabPass::lit, true);
        litPass(i, scene.lights[std::size_t(i)], [&] { drawLabScene(scene); });
        note(LabPass::lit, false);
    }

    glDisable(GL_BLEND);
}

void renderLightCounts(LabScene& scene, int light)
{
    ambientPass(scene);
    countLight(scene, light);
    scene.countedLight = light;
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
    std::vector<unsigned char> away;
    markFacingAway(scene, scene.lights[std::size_t(scene.countedLight)], away);
    for (std::size_t p = 0; p < pixels; p++)
    {
        // Nothing drawn leaves the cleared depth of 1. A side facing away from the light is
        // dark whatever its count.
        const bool lit = counts[p] == 0 && (away.empty() || away[p] == 0);
        mask[p] = depth[p] >= 1.0f ? 128 : lit ? 255 : 0;
    }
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
