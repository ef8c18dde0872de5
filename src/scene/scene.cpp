// The one drawing of the scene, which every pass of a frame repeats exactly.
#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

void drawScene()
{
    // Built from the identity every time, so each pass lands on the same depths.
    glLoadIdentity();
    gluLookAt(0.0, 3.0, -3.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0);
    glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);

    // No colour material is enabled, so this colour takes no part in the lit shading.
    glColor3f(0.4f, 0.4f, 0.4f);

    // The floor and the cube list their corners clockwise as seen from outside.
    glFrontFace(GL_CW);

    glBegin(GL_QUADS);
    {
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(-50.0f, -1.5f, -50.0f);
        glVertex3f(50.0f, -1.5f, -50.0f);
        glVertex3f(50.0f, -1.5f, 50.0f);
        glVertex3f(-50.0f, -1.5f, 50.0f);
    }
    glEnd();

    glBegin(GL_QUADS);
    {
        for (int i = 0; i < 6; i++)
        {
            const Vec3& n = cubeNormals[i];
            glNormal3f(n.x, n.y, n.z);
            for (int j = 0; j < 4; j++)
            {
                const Vec3& v = cubeVertices[cubeFaces[i][j]];
                glVertex3f(v.x, v.y, v.z);
            }
        }
    }
    glEnd();

    // The shadow volumes are wound counter-clockwise, OpenGL's initial front face.
    glFrontFace(GL_CCW);
}
