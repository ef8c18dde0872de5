// The cuts' element buffers: made on first use, refilled only when the view, the light or the
// mesh they were cut for changes.
#include "lab/gl/cut_buffers.h"

#include "lab/core/cuts.h"
#include "lab/gl/gl_buffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
bool cutIsCurrent(const CutBuffer& cut, const ViewBits& view, const Vec3& light)
{
    return cut.filled && cut.viewBits == view && sameBits(cut.lightBits, light);
}
} // namespace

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
    cut.verticesHeld = false;
    cut.drawn = false;
    cut.viewBits = view;
    bitsOf(light, cut.lightBits);
}

namespace
{
// The cut's corners' positions, then their normals, copied out into its own vertex buffer: the
// corners read back from its element buffer. Leaves GL_ELEMENT_ARRAY_BUFFER unbound.
void fillCutVertices(CutBuffer& cut, const LabMesh& mesh)
{
    std::vector<unsigned> corners(std::size_t(cut.count));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut.indices);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytesOf(corners)), corners.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    std::vector<float> copied(corners.size() * 6);
    float* normals = copied.data() + corners.size() * 3;
    for (std::size_t k = 0; k < corners.size(); k++)
    {
        const std::size_t c = 3 * std::size_t(corners[k]);
        std::copy(&mesh.corners[c], &mesh.corners[c] + 3, &copied[3 * k]);
        std::copy(&mesh.normals[c], &mesh.normals[c] + 3, normals + 3 * k);
    }
    if (cut.vertices == 0)
    {
        glGenBuffers(1, &cut.vertices);
    }
    glBindBuffer(GL_ARRAY_BUFFER, cut.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytesOf(copied)), copied.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    cut.verticesHeld = true;
}

} // namespace

void forgetLitCuts(LabBuffers& buffers)
{
    for (LightBuffers& light : buffers.lights)
    {
        light.litCut.filled = false;
    }
}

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
        // From the second view of a closed mesh on, a group at a time: the grouping's sort is
        // left out of the first frame.
        if (!sheets && held.groups.meshSerial != mesh.serial && held.eyeCut.filled)
        {
            groupTriangles(mesh, held.groups);
        }
        if (!sheets && held.groups.meshSerial == mesh.serial)
        {
            trianglesFacingEye(mesh, held.groups, eye, held.eyeCorners);
            keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height,
                                        held.eyeCorners);
        }
        else
        {
            inView(held.eyeCorners);
        }
        fillCut(held.eyeCut, held.eyeCorners, view, eye);
    }
    CutBuffer* cut = &held.eyeCut;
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
            // A new view for a light that stayed: which sides of each triangle it may light
            // are known from before, or made once for the views to come.
            LightBuffers& at = held.lights[std::size_t(light)];
            if (lit.indices != 0 && sameBits(lit.lightBits, position))
            {
                if (at.sidesMesh != mesh.serial || !sameBits(at.sidesBits, position))
                {
                    trianglesMayBeLit(mesh, position, at.sides);
                    bitsOf(position, at.sidesBits);
                    at.sidesMesh = mesh.serial;
                }
                if (sheets)
                {
                    sheetTrianglesLitFrom(mesh, at.sides, eye, gl.litCorners);
                    keepTrianglesOnPixelCentres(mesh, scene.camera, scene.width, scene.height,
                                                gl.litCorners);
                }
                else
                {
                    trianglesLitFrom(at.sides, held.eyeCorners, gl.litCorners);
                }
            }
            else
            {
                litFrom(held.eyeCorners, position, gl.litCorners);
            }
            if (sheets && held.seen.known)
            {
                keepSeenTriangles(held.seen.seen, gl.litCorners);
            }
            fillCut(lit, gl.litCorners, view, position);
        }
        cut = &lit;
    }
    // llvmpipe runs through every corner between the least and the greatest index drawn: a
    // small cut of a dense mesh is drawn faster from its own copy of its corners.
    CutBuffer& drawn = *cut;
    if (gl.cutVertices && !drawn.verticesHeld && drawn.drawn &&
        std::size_t(drawn.count) * 4 <= mesh.corners.size() / 3)
    {
        fillCutVertices(drawn, mesh);
    }
    drawn.drawn = true;
    if (gl.cutVertices && drawn.verticesHeld)
    {
        glBindBuffer(GL_ARRAY_BUFFER, drawn.vertices);
        glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
        glNormalPointer(GL_FLOAT, 0, bufferOffset(std::size_t(drawn.count) * 3 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, drawn.count);
        pointAtMesh(gl, mesh);
        return;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut->indices);
    glDrawElements(GL_TRIANGLES, cut->count, GL_UNSIGNED_INT, bufferOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
