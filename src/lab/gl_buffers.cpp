// The lab's GL buffer objects: made on first use, refilled only when what they hold is stale.
#include "lab/gl_buffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <utility>

namespace
{
// Deletes the names that were made, and only those: a scene that never drew makes no GL call,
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
    }
    buffers.meshFilled = false;
    buffers.lights.clear();
}

void bitsOf(const Vec3& p, unsigned bits[3])
{
    static_assert(sizeof(float) == sizeof(unsigned));
    std::memcpy(&bits[0], &p.x, sizeof(float));
    std::memcpy(&bits[1], &p.y, sizeof(float));
    std::memcpy(&bits[2], &p.z, sizeof(float));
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

LabBuffers::LabBuffers(const LabBuffers&) {}

LabBuffers& LabBuffers::operator=(const LabBuffers& other)
{
    if (this != &other)
    {
        deleteAll(*this);
    }
    return *this;
}

LabBuffers::LabBuffers(LabBuffers&& other) noexcept
    : mesh(std::exchange(other.mesh, 0u)), normalOffset(other.normalOffset),
      meshFilled(std::exchange(other.meshFilled, false)), lights(std::move(other.lights))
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
        meshFilled = std::exchange(other.meshFilled, false);
        lights = std::move(other.lights);
        other.lights.clear();
    }
    return *this;
}

LabBuffers::~LabBuffers() { deleteAll(*this); }

void uploadMesh(LabBuffers& buffers, const std::vector<float>& corners,
                const std::vector<float>& normals)
{
    if (buffers.meshFilled)
    {
        return;
    }
    fillPair(GL_ARRAY_BUFFER, buffers.mesh, corners, normals);
    buffers.normalOffset = bytesOf(corners);
    buffers.meshFilled = true;
}

bool volumeIsCurrent(const LightBuffers& light, const Vec3& position, bool withCaps)
{
    unsigned bits[3];
    bitsOf(position, bits);
    return light.filled && (light.withCaps || !withCaps) && bits[0] == light.lightBits[0] &&
           bits[1] == light.lightBits[1] && bits[2] == light.lightBits[2];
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
    bitsOf(position, light.lightBits);
    light.withCaps = withCaps;
}
