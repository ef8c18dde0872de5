// Stencil shadow passes: each counting method turns a light's volume into counts, and the lit
// pass adds the light where the count is 0.
#include "shadow/stencil.h"

#include <GL/gl.h>

void beginCounting()
{
    // Each light uses the whole stencil buffer in turn, from a count of 0.
    glClear(GL_STENCIL_BUFFER_BIT);

    // The volumes only count: they write neither colour nor depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);

    glStencilFunc(GL_ALWAYS, -1, 0);
    glEnable(GL_STENCIL_TEST);
}

void endCounting()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

void countDepthPass(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    // Front faces in front of the visible surface count up...
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    drawVolume();
    countThinSides(GL_FRONT, GL_KEEP, GL_INCR, thinSides);

    // ...back faces in front of it count down. INCR and DECR saturate, so a count never
    // wraps past 0.
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    drawVolume();
    countThinSides(GL_BACK, GL_KEEP, GL_DECR, thinSides);

    endCounting();
}

void litPass(int lightIndex, const Vec3& position, const std::function<void()>& drawScene)
{
    // Given under the current modelview, so the light sits in the space its volume was
    // extruded in.
    const GLfloat point[4] = {position.x, position.y, position.z, 1.0f};
    glLightfv(GL_LIGHT0 + lightIndex, GL_POSITION, point);
    glEnable(GL_LIGHT0 + lightIndex);

    // Only the surfaces the ambient pass left in the depth buffer, and only where the count is
    // 0. The stencil op stays as counting left it: it never fires on a count of 0 it could
    // change.
    glCullFace(GL_BACK);
    glDepthFunc(GL_EQUAL);
    glStencilFunc(GL_EQUAL, 0, 255);
    drawScene();

    // Only this light's pass may add this light: left on, it would also light the next
    // light's pass inside this light's own shadow.
    glDisable(GL_LIGHT0 + lightIndex);

    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
}
