// The lab's window: draws the scene when something changes.
#include "lab/window.h"

#include <GL/glut.h>

#include <cstdio>

namespace
{
LabScene* shown = nullptr;

void display()
{
    renderLabFrame(*shown);
    glutSwapBuffers();
}

void reshape(int width, int height)
{
    shown->width = width > 0 ? width : 1;
    shown->height = height > 0 ? height : 1;
    glutPostRedisplay();
}
} // namespace

std::string labTitle(const std::string& meshName, Method method)
{
    return "Umbrascope lab - " + meshName + " - " + methodName(method);
}

int runWindow(LabScene& scene, const LabSource& source)
{
    shown = &scene;
    std::printf("lab: %s, %d polygons, %s, method %s, %d lights\n", source.name.c_str(),
                source.report.polygons, source.report.closed ? "closed" : "open",
                methodName(scene.method), int(scene.lights.size()));

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    // Closing the window ends the process through exit(0).
    glutMainLoop();
    return 0;
}
