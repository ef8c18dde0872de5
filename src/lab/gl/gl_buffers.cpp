// The lab's GL buffer objects: made on first use, refilled only when what they hold is stale;
// and the volumes' draws from them, or from client memory when the benchmark asks.
#include "lab/gl/gl_buffers.h"

#include "lab/core/objects.h"
#include "lab/core/view_bits.h"
#include "shadow/polygon_volume.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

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
        deleteName(light.litCut.vertices);
        deleteName(light.capCut.indices);
    }
    deleteName(buffers.eyeCut.indices);
    deleteName(buffers.eyeCut.vertices);
    buffers.eyeCut = CutBuffer();
    SeenGroups& seen = buffers.seen;
    if (!seen.queries.empty())
    {
        glDeleteQueries(GLsizei(seen.queries.size()), seen.queries.data());
    }
    deleteName(seen.groupCut.indices);
    deleteName(seen.ambientCut.indices);
    seen = SeenGroups();
    deleteName(buffers.sideSplit);
    buffers.sideSplitQuads = 0;
    buffers.sideSplitCorners.clear();
    buffers.eyeCorners.clear();
    buffers.meshSerial = 0;
    buffers.lights.clear();
}

// A sheet's light cap for a polygon that faces away from the light, drawn in the scene's own
// corner order at its exact depths: the front face turned makes it face the light.
void drawTurned(GLsizei count, const void* indices)
{
    glFrontFace(GL_CW);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
    glFrontFace(GL_CCW);
}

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

LabBuffers::LabBuffers(LabBuffers&& other) noexcept
    : mesh(std::exchange(other.mesh, 0u)), normalOffset(other.normalOffset),
      meshSerial(std::exchange(other.meshSerial, 0ul)), lights(std::move(other.lights)),
      eyeCorners(std::move(other.eyeCorners)), eyeCut(std::exchange(other.eyeCut, CutBuffer())),
      seen(std::exchange(other.seen, SeenGroups())), groups(std::move(other.groups)),
      sideSplit(std::exchange(other.sideSplit, 0u)),
      sideSplitQuads(std::exchange(other.sideSplitQuads, std::size_t(0))),
      sideSplitCorners(std::move(other.sideSplitCorners))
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
        groups = std::move(other.groups);
        sideSplit = std::exchange(other.sideSplit, 0u);
        sideSplitQuads = std::exchange(other.sideSplitQuads, std::size_t(0));
        sideSplitCorners = std::move(other.sideSplitCorners);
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
    light.turnedSideQuads = int(volume.turnedSides);

    light.filled = true;
    light.capCut.filled = false;
    bitsOf(position, light.lightBits);
    light.withCaps = withCaps;
    light.reach = volume.reach;
    light.source = volume.source;
}

namespace
{
// Light i's kept volumes of a scene's objects.
std::vector<LabPartVolume>* partVolumes(LabScene& scene, int i)
{
    if (scene.partVolumes.size() < scene.lights.size())
    {
        scene.partVolumes.resize(scene.lights.size());
    }
    return &scene.partVolumes[std::size_t(i)];
}
} // namespace

void prepareVolume(LabGl& gl, LabScene& scene, int i, bool withCaps, VolumeReach reach)
{
    const LabMesh& mesh = *scene.mesh;
    const Vec3& light = scene.lights[std::size_t(i)];
    LightVolume& volume = scene.volumes[std::size_t(i)];
    if (!gl.buffered)
    {
        buildLabVolume(mesh, light, withCaps, volume, 0, reach, scene.volumesFrom);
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
    const bool sameAsHeld = volume.reach == held.reach && volume.source == held.source &&
                            volume.source == scene.volumesFrom &&
                            sameBits(held.lightBits, volume.light) &&
                            volume.lightCap.size() == std::size_t(held.lightCapIndices) &&
                            volume.darkCap.size() == std::size_t(held.darkCapIndices);
    if (!sameAsHeld || !volumeIsCurrent(held, light, withCaps, reach))
    {
        buildLabVolume(mesh, light, withCaps, volume, 0, reach, scene.volumesFrom,
                       partVolumes(scene, i));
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
// How sides are drawn: as GL_QUADS, or (triangles) as sideTriangleCorners' triangles, their
// corners at corners: an offset into the bound element buffer, or client memory.
struct SideSplit
{
    bool triangles = false;
    const unsigned* corners = nullptr;
};

// Quads first .. last - 1 of the sides, under the vertex pointer given: all of them but those
// in thin, or (only) just those, as split says. One draw of the whole range when thin holds
// none of it.
void drawQuadRange(int first, int last, const std::vector<int>& thin, bool only,
                   const SideSplit& split)
{
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    int start = first;
    for (const int q : thin)
    {
        if (q < first || q >= last)
        {
            continue;
        }
        if (only)
        {
            firsts.push_back(q);
            counts.push_back(1);
        }
        else if (q > start)
        {
            firsts.push_back(start);
            counts.push_back(q - start);
        }
        start = q + 1;
    }
    if (!only && start < last)
    {
        firsts.push_back(start);
        counts.push_back(last - start);
    }
    if (!split.triangles)
    {
        if (!only && firsts.size() == 1 && firsts[0] == first && counts[0] == last - first)
        {
            glDrawArrays(GL_QUADS, 4 * first, 4 * (last - first));
            return;
        }
        for (std::size_t k = 0; k < firsts.size(); k++)
        {
            firsts[k] *= 4;
            counts[k] *= 4;
        }
        glMultiDrawArrays(GL_QUADS, firsts.data(), counts.data(), GLsizei(firsts.size()));
        return;
    }
    std::vector<const void*> starts(firsts.size());
    for (std::size_t k = 0; k < firsts.size(); k++)
    {
        starts[k] = split.corners + 6 * firsts[k];
        counts[k] *= 6;
    }
    glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, starts.data(),
                        GLsizei(starts.size()));
}

// The sides' quads as drawQuadRange draws them, the last turned of them with the front face
// turned: they are stored wound the other way (LightVolume::turnedSides).
void drawSides(int quads, int turned, const std::vector<int>& thin, bool only,
               const SideSplit& split)
{
    if (thin.empty() && !split.triangles && turned == 0)
    {
        if (!only)
        {
            glDrawArrays(GL_QUADS, 0, 4 * quads);
        }
        return;
    }
    drawQuadRange(0, quads - turned, thin, only, split);
    if (turned > 0)
    {
        glFrontFace(GL_CW);
        drawQuadRange(quads - turned, quads, thin, only, split);
        glFrontFace(GL_CCW);
    }
}

// For a volume formed from polygons, sideTriangleCorners' corners for at least quads quads:
// buffered, in buffers.sideSplit, bound to GL_ELEMENT_ARRAY_BUFFER, as offset 0; else in client
// memory. Quads (and nothing bound) for a volume formed from silhouettes.
SideSplit sideSplitFor(LabGl& gl, const LightVolume& volume, std::size_t quads)
{
    if (volume.source != VolumeSource::polygons)
    {
        return SideSplit();
    }
    LabBuffers& buffers = gl.buffers;
    sideTriangleCorners(quads, buffers.sideSplitCorners);
    if (!gl.buffered)
    {
        return {true, buffers.sideSplitCorners.data()};
    }
    if (buffers.sideSplit == 0)
    {
        glGenBuffers(1, &buffers.sideSplit);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.sideSplit);
    if (buffers.sideSplitQuads < quads)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytesOf(buffers.sideSplitCorners)),
                     buffers.sideSplitCorners.data(), GL_STATIC_DRAW);
        buffers.sideSplitQuads = buffers.sideSplitCorners.size() / 6;
    }
    return {true, static_cast<const unsigned*>(bufferOffset(0))};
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
        const std::size_t quads = volume.sides.size() / 16;
        drawSides(int(quads), int(volume.turnedSides), thin, false,
                  sideSplitFor(gl, volume, quads));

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
    const SideSplit split =
        held.source == VolumeSource::polygons
            ? sideSplitFor(gl, scene.volumes[std::size_t(i)], std::size_t(held.sideVertices / 4))
            : SideSplit();
    drawSides(held.sideVertices / 4, held.turnedSideQuads, thin, false, split);
    if (split.triangles)
    {
        // The caps bind their own below, or none is bound after.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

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

void drawCornerTriangles(LabGl& gl, const LabScene& scene, const std::vector<unsigned>& corners,
                         const std::vector<float>& pieces)
{
    glDisableClientState(GL_NORMAL_ARRAY);
    if (!corners.empty())
    {
        // From the very corners the scene is drawn from; the indices from client memory.
        if (gl.buffered)
        {
            uploadMesh(gl.buffers, *scene.mesh);
            glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.mesh);
            glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
        }
        else
        {
            glVertexPointer(3, GL_FLOAT, 0, scene.mesh->corners.data());
        }
        glDrawElements(GL_TRIANGLES, GLsizei(corners.size()), GL_UNSIGNED_INT, corners.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (!pieces.empty())
    {
        glVertexPointer(3, GL_FLOAT, 0, pieces.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(pieces.size() / 3));
    }
    glEnableClientState(GL_NORMAL_ARRAY);
}

void drawThinSides(LabGl& gl, const LabScene& scene, int i, const std::vector<int>& thin)
{
    glDisableClientState(GL_NORMAL_ARRAY);
    const LightVolume& volume = scene.volumes[std::size_t(i)];
    const std::size_t quads = volume.sides.size() / 16;
    if (gl.buffered)
    {
        glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.lights[std::size_t(i)].vertices);
        glVertexPointer(4, GL_FLOAT, 0, bufferOffset(0));
    }
    else
    {
        glVertexPointer(4, GL_FLOAT, 0, volume.sides.data());
    }
    const SideSplit split = sideSplitFor(gl, volume, quads);
    drawSides(int(quads), int(volume.turnedSides), thin, true, split);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (split.triangles && gl.buffered)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glEnableClientState(GL_NORMAL_ARRAY);
}
