// umbrascope's shadow passes over its two lights and its cube.
#include "app/passes.h"

#include "app/state.h"
#include "shadow/stencil.h"

#include <GL/gl.h>

void renderShadowedLights()
{
    for (int i = 0; i < 2; i++)
    {
        if (!lightEnabled[i])
        {
            continue;
        }
        countDepthPass([i] { drawShadowVolume(i); });
        // The previous drawScene left the scene's modelview current: the light's position is
        // in the cube's object space.
        litPass(i, lightPositions[i], drawScene);
    }

    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
}
