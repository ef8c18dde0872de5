// Depth-pass stencil shadow passes: each light's volume becomes a mask for its lit pass.
#include "app/app.h"
#include "shadow/shadow.h"

#include <GL/gl.h>

void renderShadowedLights()
{
    for (int i = 0; i < 2; i++)
    {
        if (!lightEnabled[i])
        {
            continue;
        }

        // Each light uses the whole stencil buffer in turn, from a count of 0.
        glClear(GL_STENCIL_BUFFER_BIT);

        // The volumes only count: they write neither colour nor depth.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);

        glStencilFunc(GL_ALWAYS, -1, 0);
        glEnable(GL_STENCIL_TEST);

        // Front faces in front of the visible surface count up...
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        drawShadowVolume(i);

        // ...back faces in front of it count down. INCR and DECR saturate, so a count never
        // wraps past 0.
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        drawShadowVolume(i);

        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);

        // Given under the scene's modelview, which the previous drawScene left current, so
        // the light sits in the cube's object space, the space its volume was extruded in.
        const Vec3& p = lightPositions[i];
        const GLfloat position[4] = {p.x, p.y, p.z, 1.0f};
        glLightfv(GL_LIGHT0 + i, GL_POSITION, position);
        glEnable(GL_LIGHT0 + i);

        // The lit pass: only the surfaces the ambient pass left in the depth buffer, and only
        // where the count is 0. The stencil op stays (KEEP, KEEP, DECR): it never fires on a
        // count of 0 that it could change.
        glCullFace(GL_BACK);
        glDepthFunc(GL_EQUAL);
        glStencilFunc(GL_EQUAL, 0, 255);
        drawScene();

        // Only this light's pass may add this light: left on, it would also light the next
        // light's pass inside this light's own shadow.
        glDisable(GL_LIGHT0 + i);

        glDisable(GL_STENCIL_TEST);
        glDepthFunc(GL_LEQUAL);
    }

    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
}
