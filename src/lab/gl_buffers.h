// GL buffer objects for the lab: the mesh's corners and normals, which every pass draws, and
// each light's volume, kept from frame to frame until its light moves.
#pragma once

#include "scene/vec3.h"
#include "shadow/mesh_volume.h"

#include <cstddef>
#include <vector>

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
    // with its caps or without.
    bool filled = false;
    unsigned lightBits[3] = {0, 0, 0};
    bool withCaps = false;
};

// A scene's buffers. Their names are made in the GL context current when they are first
// filled, and deleted with the struct (that context, or none, must then be current). A copy
// starts with no buffers of its own, so two scenes never draw from one; a move takes them.
struct LabBuffers
{
    unsigned mesh = 0;            // the corners (3 floats each), then the normals
    std::size_t normalOffset = 0; // bytes into mesh where the normals start
    bool meshFilled = false;
    std::vector<LightBuffers> lights;

    LabBuffers() = default;
    LabBuffers(const LabBuffers&);
    LabBuffers& operator=(const LabBuffers&);
    LabBuffers(LabBuffers&& other) noexcept;
    LabBuffers& operator=(LabBuffers&& other) noexcept;
    ~LabBuffers();
};

// Fills buffers.mesh with corners then normals, unless it is filled already: a scene's mesh
// never changes. Leaves GL_ARRAY_BUFFER unbound.
void uploadMesh(LabBuffers& buffers, const std::vector<float>& corners,
                const std::vector<float>& normals);

// True when light holds the volume for a light at exactly position's bits, with caps if
// withCaps asks for them (a volume with caps serves a method that needs none).
bool volumeIsCurrent(const LightBuffers& light, const Vec3& position, bool withCaps);

// Puts volume, built for position with caps when withCaps, into light's buffers, in new
// storage, so no draw still queued from an earlier frame waits on them. Leaves
// GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER unbound.
void uploadVolume(LightBuffers& light, const LightVolume& volume, const Vec3& position,
                  bool withCaps);
