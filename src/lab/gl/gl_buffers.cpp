// The lab's GL buffer objects: made on first use, refilled only when what they hold is stale;
// and the draws from them, or from client memory when the benchmark asks.
#include "lab/gl/gl_buffers.h"

#include "lab/core/cuts.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Deletes the names that were made, and only those: buffers that never drew make no GL call,
// with or without a context.
void deleteName(unsigned& name)
{
    if (name != 0)
    {
        glDeleteBuffers(1, &name);
        name = 0;
    }
}

void deleteAll(LabBuffers& buffers)
{
    deleteName(buffers.mesh);
    for (LightBuffers& light : buffers.lights)
    {
        deleteName(light.vertices);
        deleteName(light.indices);
        deleteName(light.litCut.indices);
        deleteName(light.capCut.indices);
    }
    deleteName(buffers.eyeCut.indices);
    buffers.eyeCut = CutBuffer();
    SeenGroups& seen = buffers.seen;
    if (!seen.queries.empty())
    {
        glDeleteQueries(GLsizei(seen.queries.size()), seen.queries.data());
    }
    deleteName(seen.groupCut.indices);
    deleteName(seen.ambientCut.indices);
    seen = SeenGroups();
    buffers.eyeCorners.clear();
    buffers.meshSerial = 0;
    buffers.lights.clear();
}

void bitsOf(const Vec3& p, unsigned bits[3])
{
    static_assert(sizeof(float) == sizeof(unsigned));
    std::memcpy(&bits[0], &p.x, sizeof(float));
    std::memcpy(&bits[1], &p.y, sizeof(float));
    std::memcpy(&bits[2], &p.z, sizeof(float));
}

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

bool sameBits(const unsigned bits[3], const Vec3& p)
{
    unsigned now[3];
    bitsOf(p, now);
    return bits[0] == now[0] && bits[1] == now[1] && bits[2] == now[2];
}

// Every light's lit cut to be made again: the triangles seen, which it keeps to, changed.
void forgetLitCuts(LabBuffers& buffers)
{
    for (LightBuffers& light : buffers.lights)
    {
        light.litCut.filled = false;
    }
}

bool cutIsCurrent(const CutBuffer& cut, const ViewBits& view, const Vec3& light)
{
    return cut.filled && cut.viewBits == view && sameBits(cut.lightBits, light);
}

// Fresh storage of corners in cut's element buffer, made if it has none yet.
void fillCut(CutBuffer& cut, const std::vector<unsigned>& corners, const ViewBits& view,
             const Vec3& light)
{
    if (cut.indices == 0)
    {
        glGenBuffers(1, &cut.indices);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(unsigned)),
                 corners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    cut.count = int(corners.size());
    cut.filled = true;
    cut.viewBits = view;
    bitsOf(light, cut.lightBits);
}

template <class T> std::size_t bytesOf(const std::vector<T>& v) { return v.size() * sizeof(T); }

// Fresh storage of first's and then second's bytes in buffer name, made if it is 0, bound to
// target and left unbound.
template <class T>
void fillPair(GLenum target, unsigned& name, const std::vector<T>& first,
              const std::vector<T>& second)
{
    if (name == 0)
    {
        glGenBuffers(1, &name);
    }
    glBindBuffer(target, name);

    // Storage given no data first: the old storage may still be read by a draw the GL has
    // queued, and is let go of instead of waited for.
    glBufferData(target, GLsizeiptr(bytesOf(first) + bytesOf(second)), nullptr, GL_STATIC_DRAW);
    glBufferSubData(target, 0, GLsizeiptr(bytesOf(first)), first.data());
    glBufferSubData(target, GLintptr(bytesOf(first)), GLsizeiptr(bytesOf(second)), second.data());

    glBindBuffer(target, 0);
}
} // namespace

ViewBits viewBitsOf(const LabScene& scene)
{
    ViewBits view;
    bitsOf(scene.camera.eye, view.data());
    bitsOf(scene.camera.target, view.data() + 3);
    view[6] = unsigned(scene.width);
    view[7] = unsigned(scene.height);
    return view;
}

LabBuffers::LabBuffers(LabBuffers&& other) noexcept
    : mesh(std::exchange(other.mesh, 0u)), normalOffset(other.normalOffset),
      meshSerial(std::exchange(other.meshSerial, 0ul)), lights(std::move(other.lights)),
      eyeCorners(std::move(other.eyeCorners)), eyeCut(std::exchange(other.eyeCut, CutBuffer())),
      seen(std::exchange(other.seen, SeenGroups()))
{
    other.lights.clear();
}

LabBuffers& LabBuffers::operator=(LabBuffers&& other) noexcept
{
    if (this != &other)
    {
        deleteAll(*this);
        mesh = std::exchange(other.mesh, 0u);
        normalOffset = other.normalOffset;
        meshSerial = std::exchange(other.meshSerial, 0ul);
        lights = std::move(other.lights);
        other.lights.clear();
        eyeCorners = std::move(other.eyeCorners);
        eyeCut = std::exchange(other.eyeCut, CutBuffer());
        seen = std::exchange(other.seen, SeenGroups());
    }
    return *this;
}

LabBuffers::~LabBuffers() { deleteAll(*this); }

void uploadMesh(LabBuffers& buffers, const LabMesh& mesh)
{
    if (buffers.meshSerial == mesh.serial)
    {
        return;
    }
    fillPair(GL_ARRAY_BUFFER, buffers.mesh, mesh.corners, mesh.normals);
    buffers.normalOffset = bytesOf(mesh.corners);
    buffers.meshSerial = mesh.serial;
    // The volumes held were built from the mesh before.
    for (LightBuffers& light : buffers.lights)
    {
        light.filled = false;
        light.litCut.filled = false;
    }
    buffers.eyeCut.filled = false;
}

bool volumeIsCurrent(const LightBuffers& light, const Vec3& position, bool withCaps,
                     VolumeReach reach)
{
    unsigned bits[3];
    bitsOf(position, bits);
    return light.filled && (light.withCaps || !withCaps) && light.reach == reach &&
           bits[0] == light.lightBits[0] && bits[1] == light.lightBits[1] &&
           bits[2] == light.lightBits[2];
}

void uploadVolume(LightBuffers& light, const LightVolume& volume, const Vec3& position,
                  bool withCaps)
{
    fillPair(GL_ARRAY_BUFFER, light.vertices, volume.sides, volume.farPositions);
    fillPair(GL_ELEMENT_ARRAY_BUFFER, light.indices, volume.lightCap, volume.darkCap);
    light.sideVertices = int(volume.sides.size() / 4);
    light.farOffset = bytesOf(volume.sides);
    light.lightCapIndices = int(volume.lightCap.size());
    light.turnedLightCapIndices = int(volume.turnedLightCap);
    light.darkCapIndices = int(volume.darkCap.size());

    light.filled = true;
    light.capCut.filled = false;
    bitsOf(position, light.lightBits);
    light.withCaps = withCaps;
    light.reach = volume.reach;
}

void prepareVolume(LabGl& gl, LabScene& scene, int i, bool withCaps, VolumeReach reach)
{
    const LabMesh& mesh = *scene.mesh;
    const Vec3& light = scene.lights[std::size_t(i)];
    LightVolume& volume = scene.volumes[std::size_t(i)];
    if (!gl.buffered)
    {
        buildLightVolume(mesh.shadow, light, withCaps, volume, 0, reach);
        return;
    }
    // The light cap is drawn from the mesh's buffer.
    uploadMesh(gl.buffers, mesh);
    if (gl.buffers.lights.size() < scene.lights.size())
    {
        gl.buffers.lights.resize(scene.lights.size());
    }
    LightBuffers& held = gl.buffers.lights[std::size_t(i)];
    // The caps' cut and the edge-on sides are found from the scene's volume, so it must be the
    // one the buffers hold. Rebuilt meanwhile from client memory (here or by another gl), it
    // shows by the light or the reach it was built for, or by caps it lacks.
    const bool sameAsHeld = volume.reach == held.reach && sameBits(held.lightBits, volume.light) &&
                            volume.lightCap.size() == std::size_t(held.lightCapIndices) &&
                            volume.darkCap.size() == std::size_t(held.darkCapIndices);
    if (!sameAsHeld || !volumeIsCurrent(held, light, withCaps, reach))
    {
        buildLightVolume(mesh.shadow, light, withCaps, volume, 0, reach);
        uploadVolume(held, volume, light, withCaps);
    }
}

void pointAtMesh(LabGl& gl, const LabMesh& mesh)
{
    if (!gl.buffered)
    {
        glVertexPointer(3, GL_FLOAT, 0, mesh.corners.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        return;
    }
    uploadMesh(gl.buffers, mesh);
    // The pointers are taken as offsets into the buffer bound while they are given; it is
    // unbound after, so later client pointers stay pointers.
    glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.mesh);
    glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
    glNormalPointer(GL_FLOAT, 0, bufferOffset(gl.buffers.normalOffset));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

namespace
{
// Light i's caps as the scene's view sees them, from the scene's volume, which prepareVolume
// left the one its buffers hold: made again when the view or the volume changed.
const CapCut& capsInView(LabGl& gl, const LabScene& scene, int i)
{
    CapCut& cut = gl.buffers.lights[std::size_t(i)].capCut;
    const LightVolume& volume = scene.volumes[std::size_t(i)];
    const ViewBits view = viewBitsOf(scene);
    if (cut.filled && cut.viewBits == view)
    {
        return cut;
    }
    const LabMesh& mesh = *scene.mesh;
    const auto turnedFrom = volume.lightCap.end() - long(volume.turnedLightCap);
    std::vector<unsigned> facing(volume.lightCap.begin(), turnedFrom);
    std::vector<unsigned> turned(turnedFrom, volume.lightCap.end());
    std::vector<unsigned> dark = volume.darkCap;
    keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height, facing);
    keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height, turned);
    keepHomogeneousTrianglesOnPixelCentres(volume.farPositions, scene.camera, scene.width,
                                           scene.height, dark);
    cut.facing = int(facing.size());
    cut.turned = int(turned.size());
    cut.dark = int(dark.size());
    if (cut.indices == 0)
    {
        glGenBuffers(1, &cut.indices);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 GLsizeiptr(bytesOf(facing) + bytesOf(turned) + bytesOf(dark)), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytesOf(facing)), facing.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(bytesOf(facing)), GLsizeiptr(bytesOf(turned)),
                    turned.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(bytesOf(facing) + bytesOf(turned)),
                    GLsizeiptr(bytesOf(dark)), dark.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    cut.viewBits = view;
    cut.filled = true;
    return cut;
}

// The sides' quads, under the vertex pointer given: all of them but those in thin, or (only)
// just those. One draw of every quad when thin is empty.
void drawSides(int quads, const std::vector<int>& thin, bool only)
{
    if (thin.empty())
    {
        if (!only)
        {
            glDrawArrays(GL_QUADS, 0, 4 * quads);
        }
        return;
    }
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    int start = 0;
    for (const int q : thin)
    {
        if (only)
        {
            firsts.push_back(4 * q);
            counts.push_back(4);
        }
        else if (q > start)
        {
            firsts.push_back(4 * start);
            counts.push_back(4 * (q - start));
        }
        start = q + 1;
    }
    if (!only && start < quads)
    {
        firsts.push_back(4 * start);
        counts.push_back(4 * (quads - start));
    }
    glMultiDrawArrays(GL_QUADS, firsts.data(), counts.data(), GLsizei(firsts.size()));
}
} // namespace

void drawVolume(LabGl& gl, const LabScene& scene, int i, bool withCaps,
                const std::vector<int>& thin)
{
    glDisableClientState(GL_NORMAL_ARRAY);

    if (!gl.buffered)
    {
        const LightVolume& volume = scene.volumes[std::size_t(i)];
        glVertexPointer(4, GL_FLOAT, 0, volume.sides.data());
        drawSides(int(volume.sides.size() / 16), thin, false);

        if (withCaps)
        {
            // The light cap: the lit polygons from the scene's own corners, at its exact depths.
            glVertexPointer(3, GL_FLOAT, 0, scene.mesh->corners.data());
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
    const LightBuffers& held = gl.buffers.lights[std::size_t(i)];
    glBindBuffer(GL_ARRAY_BUFFER, held.vertices);
    glVertexPointer(4, GL_FLOAT, 0, bufferOffset(0));
    drawSides(held.sideVertices / 4, thin, false);

    if (withCaps)
    {
        // Both caps' triangles, or with the cuts on only those the view may see a pixel of.
        const CapCut* cut = gl.cuts ? &capsInView(gl, scene, i) : nullptr;
        const int facing = cut ? cut->facing : held.lightCapIndices - held.turnedLightCapIndices;
        const int turned = cut ? cut->turned : held.turnedLightCapIndices;
        const int dark = cut ? cut->dark : held.darkCapIndices;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut ? cut->indices : held.indices);

        // The light cap: from the very buffer of corners the scene is drawn from, so it covers
        // exactly the scene's pixels at exactly its depths.
        glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.mesh);
        glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
        glDrawElements(GL_TRIANGLES, facing, GL_UNSIGNED_INT, bufferOffset(0));
        if (turned > 0)
        {
            drawTurned(turned, bufferOffset(sizeof(unsigned) * std::size_t(facing)));
        }

        // The dark cap: farPositions, after the sides in the light's buffer.
        glBindBuffer(GL_ARRAY_BUFFER, held.vertices);
        glVertexPointer(4, GL_FLOAT, 0, bufferOffset(held.farOffset));
        glDrawElements(GL_TRIANGLES, dark, GL_UNSIGNED_INT,
                       bufferOffset(sizeof(unsigned) * std::size_t(facing + turned)));

        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_NORMAL_ARRAY);
}

void drawThinSides(LabGl& gl, const LabScene& scene, int i, const std::vector<int>& thin)
{
    glDisableClientState(GL_NORMAL_ARRAY);
    if (gl.buffered)
    {
        glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.lights[std::size_t(i)].vertices);
        glVertexPointer(4, GL_FLOAT, 0, bufferOffset(0));
    }
    else
    {
        glVertexPointer(4, GL_FLOAT, 0, scene.volumes[std::size_t(i)].sides.data());
    }
    drawSides(0, thin, true);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_NORMAL_ARRAY);
}

void drawMeshCut(LabGl& gl, const LabScene& scene, int light)
{
    const LabMesh& mesh = *scene.mesh;
    const Vec3& eye = scene.camera.eye;
    const bool sheets = !mesh.shadow.closed;
    // The triangles that may face the eye, or on sheets every one, of those that may hold a
    // pixel centre.
    const auto inView = [&](std::vector<unsigned>& corners)
    {
        if (sheets)
        {
            corners.resize(mesh.corners.size() / 3);
            for (std::size_t k = 0; k < corners.size(); k++)
            {
                corners[k] = unsigned(k);
            }
        }
        else
        {
            trianglesFacingEye(mesh, eye, corners);
        }
        keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height, corners);
    };
    // Of those, the ones light may add colour to.
    const auto litFrom = [&](const std::vector<unsigned>& inSight, const Vec3& position,
                             std::vector<unsigned>& corners)
    {
        if (sheets)
        {
            sheetTrianglesLitFrom(mesh, eye, position, corners);
            keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height, corners);
        }
        else
        {
            trianglesLitFrom(mesh, inSight, position, corners);
        }
    };
    if (!gl.buffered)
    {
        inView(gl.eyeCorners);
        const std::vector<unsigned>* corners = &gl.eyeCorners;
        if (light >= 0)
        {
            litFrom(gl.eyeCorners, scene.lights[std::size_t(light)], gl.litCorners);
            corners = &gl.litCorners;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(corners->size()), GL_UNSIGNED_INT, corners->data());
        return;
    }

    // The mesh's buffer is up to date (pointAtMesh), so a cut of another mesh is marked stale.
    LabBuffers& held = gl.buffers;
    const ViewBits view = viewBitsOf(scene);
    if (!cutIsCurrent(held.eyeCut, view, eye))
    {
        inView(held.eyeCorners);
        fillCut(held.eyeCut, held.eyeCorners, view, eye);
    }
    const CutBuffer* cut = &held.eyeCut;
    if (light >= 0)
    {
        if (held.lights.size() < scene.lights.size())
        {
            held.lights.resize(scene.lights.size());
        }
        const Vec3& position = scene.lights[std::size_t(light)];
        CutBuffer& lit = held.lights[std::size_t(light)].litCut;
        if (!cutIsCurrent(lit, view, position))
        {
            litFrom(held.eyeCorners, position, gl.litCorners);
            if (sheets && held.seen.known)
            {
                keepSeenTriangles(held.seen.seen, gl.litCorners);
            }
            fillCut(lit, gl.litCorners, view, position);
        }
        cut = &lit;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut->indices);
    glDrawElements(GL_TRIANGLES, cut->count, GL_UNSIGNED_INT, bufferOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool seenTrianglesKnown(LabGl& gl, const LabScene& scene, bool& queryNow)
{
    queryNow = false;
    SeenGroups& seen = gl.buffers.seen;
    const ViewBits view = viewBitsOf(scene);
    if (seen.meshSerial != scene.mesh->serial || view != seen.viewBits)
    {
        seen.viewBits = view;
        seen.meshSerial = scene.mesh->serial;
        if (seen.known)
        {
            forgetLitCuts(gl.buffers);
        }
        seen.known = false;
        seen.pending = false;
        return false;
    }
    if (seen.known)
    {
        return true;
    }
    if (!seen.pending)
    {
        queryNow = true;
        return false;
    }

    // Read only once every result is in: no frame waits for them.
    for (unsigned query : seen.queries)
    {
        GLuint done = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &done);
        if (!done)
        {
            return false;
        }
    }
    seen.seen.assign(seen.grouped.size(), 0);
    for (std::size_t g = 0; g < seen.queries.size(); g++)
    {
        GLuint samples = 0;
        glGetQueryObjectuiv(seen.queries[g], GL_QUERY_RESULT, &samples);
        const std::size_t end = std::min(seen.grouped.size(), (g + 1) * seenGroupTriangles);
        for (std::size_t k = g * seenGroupTriangles; k < end; k++)
        {
            seen.seen[seen.grouped[k]] = samples > 0;
        }
    }
    seen.pending = false;
    seen.known = true;
    seenCorners(seen.seen, seen.corners);
    keepTrianglesOnPixelCentres(*scene.mesh, scene.camera, scene.width, scene.height, seen.corners);
    fillCut(seen.ambientCut, seen.corners, view, scene.camera.eye);
    forgetLitCuts(gl.buffers);
    return true;
}

void querySeenTriangles(LabGl& gl, const LabScene& scene)
{
    SeenGroups& seen = gl.buffers.seen;
    if (seen.groupedSerial != scene.mesh->serial)
    {
        groupTrianglesByPlace(*scene.mesh, seen.grouped);
        std::vector<unsigned> corners;
        corners.reserve(3 * seen.grouped.size());
        for (unsigned t : seen.grouped)
        {
            corners.insert(corners.end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
        fillCut(seen.groupCut, corners, viewBitsOf(scene), scene.camera.eye);
        seen.groupedSerial = scene.mesh->serial;
    }
    const std::size_t triangles = seen.grouped.size();
    const std::size_t count = (triangles + seenGroupTriangles - 1) / seenGroupTriangles;
    if (seen.queries.size() != count)
    {
        if (!seen.queries.empty())
        {
            glDeleteQueries(GLsizei(seen.queries.size()), seen.queries.data());
        }
        seen.queries.assign(count, 0);
        glGenQueries(GLsizei(count), seen.queries.data());
    }

    // Nothing written: only the fragments at the very depth the ambient pass left are counted.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, seen.groupCut.indices);
    for (std::size_t g = 0; g < count; g++)
    {
        const std::size_t first = g * seenGroupTriangles;
        const std::size_t size = std::min(seenGroupTriangles, triangles - first);
        glBeginQuery(GL_SAMPLES_PASSED, seen.queries[g]);
        glDrawElements(GL_TRIANGLES, GLsizei(3 * size), GL_UNSIGNED_INT,
                       bufferOffset(3 * first * sizeof(unsigned)));
        glEndQuery(GL_SAMPLES_PASSED);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    seen.pending = true;
}

void drawSeenTriangles(LabGl& gl)
{
    const CutBuffer& cut = gl.buffers.seen.ambientCut;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut.indices);
    glDrawElements(GL_TRIANGLES, cut.count, GL_UNSIGNED_INT, bufferOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
