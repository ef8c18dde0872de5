// The lit pass: adds a light where the counting methods (counting.cpp) left a count of 0.
#include "shadow/stencil.h"

#include <GL/gl.h>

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
