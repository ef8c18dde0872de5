// The seen triangles' occlusion queries: issued after an ambient pass, read back once every
// answer is in, so no frame waits for them.
#include "lab/gl/seen_queries.h"

#include "lab/core/cuts.h"
#include "lab/gl/gl_buffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

// Steps through one state per frame: the first call in a new view only records it, the second sets
// queryNow, and later calls poll until the answers are in. While the eye keeps moving, each call
// takes the first branch, so no queries are issued.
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
        // Results still in flight belong to the old view and are never read; the same query names
        // are begun again for the new one.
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
        // The last group may be short, so its end stops at the number of triangles.
        const std::size_t end = std::min(seen.grouped.size(), (g + 1) * seenGroupTriangles);
        for (std::size_t k = g * seenGroupTriangles; k < end; k++)
        {
            // One answer serves the whole group. grouped turns the place k into the triangle's own
            // number, which is how seen is indexed.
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
    // The grouping depends on the mesh alone, so a change of view reuses it and its index buffer.
    if (seen.groupedSerial != scene.mesh->serial)
    {
        groupTrianglesByPlace(*scene.mesh, seen.grouped);
        std::vector<unsigned> corners;
        corners.reserve(3 * seen.grouped.size());
        for (unsigned t : seen.grouped)
        {
            // Triangle 5 has corners 15, 16 and 17. Written in grouped order, each group becomes
            // one unbroken run of indices that a single draw can cover.
            corners.insert(corners.end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
        fillCut(seen.groupCut, corners, viewBitsOf(scene), scene.camera.eye);
        seen.groupedSerial = scene.mesh->serial;
    }
    const std::size_t triangles = seen.grouped.size();
    // Rounded up: in groups of 4, 10 triangles would make 3 queries, the last over 2 triangles.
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
        // The last argument is a byte offset into the bound index buffer: in groups of 4, group 2
        // would start at index 24, byte 96.
        glDrawElements(GL_TRIANGLES, GLsizei(3 * size), GL_UNSIGNED_INT,
                       bufferOffset(3 * first * sizeof(unsigned)));
        glEndQuery(GL_SAMPLES_PASSED);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The view is not recorded here: the answers count for the one seenTrianglesKnown last stored,
    // so scene must not change between the two calls.
    seen.pending = true;
}

// Needs seenTrianglesKnown to have returned true for this view, since ambientCut is filled only
// there.
void drawSeenTriangles(LabGl& gl)
{
    const CutBuffer& cut = gl.buffers.seen.ambientCut;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cut.indices);
    glDrawElements(GL_TRIANGLES, cut.count, GL_UNSIGNED_INT, bufferOffset(0));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
