// The lab's window: GLUT's callbacks, a frame drawn whenever something changes, and one line
// on standard output for every key press and every end of a drag.
#include "lab/window.h"

#include "lab/frame.h"
#include "lab/gpu_timer.h"
#include "lab/input.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;

LabScene* shown = nullptr;
const LabSource* source = nullptr;
LabControl control;
FrameViews views;
std::string baseTitle;
long printedTruth = -1; // the count last printed since the view went on, -1 for none

double lastFrameMs = -1.0;
int framesInPeriod = 0;
Clock::time_point periodStart;

bool hasTwoSidedStencil()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::atoi(version) >= 2;
}

void say(const std::string& line)
{
    if (!line.empty())
    {
        std::printf("%s\n", line.c_str());
    }
}

void countFrame()
{
    if (!control.frameRate)
    {
        return;
    }
    framesInPeriod++;
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - periodStart).count();
    if (ms >= 1000.0)
    {
        const long fps = long(framesInPeriod * 1000.0 / ms + 0.5);
        glutSetWindowTitle((baseTitle + " - " + std::to_string(fps) + " fps").c_str());
        framesInPeriod = 0;
        periodStart = now;
    }
}

void display()
{
    const auto start = Clock::now();
    const FrameResult frame = drawLabFrame(views, *shown, control, lastFrameMs);
    glutSwapBuffers();
    lastFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    if (frame.truthShown && frame.truthOffBoundary != printedTruth)
    {
        say(truthLine(frame.truthOffBoundary, long(shown->width) * long(shown->height)));
        printedTruth = frame.truthOffBoundary;
    }
    countFrame();
}

void reshape(int width, int height)
{
    shown->width = width > 0 ? width : 1;
    shown->height = height > 0 ? height : 1;
    glutPostRedisplay();
}

void idle() { glutPostRedisplay(); }

// What a key changed beyond the frame: the title, the idle drawing, the truth line.
void followUp(const LabControl& before, Method methodBefore)
{
    if (shown->method != methodBefore)
    {
        baseTitle = labTitle(source->name, shown->method);
    }
    if (control.frameRate != before.frameRate)
    {
        glutIdleFunc(control.frameRate ? idle : nullptr);
        framesInPeriod = 0;
        periodStart = Clock::now();
    }
    if (shown->method != methodBefore || control.frameRate != before.frameRate)
    {
        // The frame rate comes back in the title at the end of the first period.
        glutSetWindowTitle(baseTitle.c_str());
    }
    if (control.truth && !before.truth)
    {
        printedTruth = -1;
    }
    releaseFrameViews(views, before, control);
}

void keyboard(unsigned char key, int, int)
{
    const LabControl before = control;
    const Method methodBefore = shown->method;
    const KeyResult result = pressKey(control, *shown, key);
    if (result.quit)
    {
        std::exit(0);
    }
    say(result.line);
    followUp(before, methodBefore);
    glutPostRedisplay();
}

void special(int key, int, int)
{
    const KeyResult result = pressSpecialKey(control, *shown, key);
    if (!result.line.empty())
    {
        say(result.line);
        glutPostRedisplay();
    }
}

void mouse(int button, int state, int x, int y)
{
    const bool shift = (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
    const std::string line = pressButton(control, *shown, button, state == GLUT_DOWN, x, y, shift);
    if (!line.empty())
    {
        say(line);
        glutPostRedisplay();
    }
}

void motion(int x, int y)
{
    if (movePointer(control, *shown, x, y))
    {
        glutPostRedisplay();
    }
}
} // namespace

static_assert(buttonLeft == GLUT_LEFT_BUTTON && buttonMiddle == GLUT_MIDDLE_BUTTON &&
                  buttonRight == GLUT_RIGHT_BUTTON,
              "the lab's button numbers are GLUT's");

std::string labTitle(const std::string& meshName, Method method)
{
    return "Umbrascope lab - " + meshName + " - " + methodName(method);
}

int runWindow(LabScene& scene, const LabSource& labSource)
{
    shown = &scene;
    source = &labSource;
    std::printf("lab: %s, %d polygons, %s, method %s, %d lights\n", labSource.name.c_str(),
                labSource.report.polygons, labSource.report.closed ? "closed" : "open",
                methodName(scene.method), int(scene.lights.size()));

    control = makeLabControl(scene, labSource.scale, hasTwoSidedStencil());
    baseTitle = labTitle(labSource.name, scene.method);
    views = makeFrameViews(labSource, scene, true);
    openPassTimers();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    // Closing the window ends the process through exit(0).
    glutMainLoop();
    return 0;
}
