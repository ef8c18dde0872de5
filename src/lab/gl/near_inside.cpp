// The near plane's part inside a light's volume, counted in the stencil and hatched over.
#include "lab/gl/near_inside.h"

#include "lab/gl/markers.h"

#include <GL/gl.h>

bool nearPlaneInsideShown(const LabScene& scene, int i)
{
    const std::size_t k = std::size_t(i);
    return k < scene.volumes.size() && scene.lightOn[k] &&
           scene.countedWith[k].depth == Depth::fail && scene.mesh->shadow.closed &&
           scene.volumesFrom == VolumeSource::silhouette && !scene.volumes[k].darkCap.empty();
}

void countNearPlaneInside(LabGl& gl, const LabScene& scene, int i)
{
    loadLabCamera(scene);
    glClear(GL_STENCIL_BUFFER_BIT);

    // Every fragment counts: a ray from outside enters as often as it leaves, whatever lies in
    // the depth buffer; the near plane clips away the entry of a ray that starts inside.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    // With a finite far plane the far ends lie beyond it: clamped, as counting draws them.
    if (scene.farPlane == FarPlane::clamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    drawVolume(gl, scene, i, true);

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume(gl, scene, i, true);

    glCullFace(GL_BACK);
    glDisable(GL_DEPTH_CLAMP);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void drawNearPlaneInside(LabGl& gl, const LabScene& scene, int i)
{
    countNearPlaneInside(gl, scene, i);

    loadWindowSpace(scene.width, scene.height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);

    // Diagonal lines 8 pixels apart: a hatch no other view draws.
    GLubyte hatch[128];
    for (int row = 0; row < 32; row++)
    {
        const unsigned bits = 0x01010101u << (row % 8);
        for (int k = 0; k < 4; k++)
        {
            hatch[row * 4 + k] = GLubyte(bits >> (8 * (3 - k)));
        }
    }
    glPolygonStipple(hatch);
    glEnable(GL_POLYGON_STIPPLE);
    const Rgb& c = lightViewColours[i];
    glColor3ub(c.r, c.g, c.b);
    glRecti(0, 0, scene.width, scene.height);
    glDisable(GL_POLYGON_STIPPLE);

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
