// The lab's window: GLUT's callbacks, a frame drawn whenever something changes, and one line
// on standard output for every key press and every end of a drag.
#include "lab/gl/window.h"

#include "image/png.h"
#include "lab/core/input.h"
#include "lab/gl/frame.h"
#include "lab/gl/gpu_timer.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// pressSpecialKey is handed GLUT's codes as they come: its names for them must be GLUT's.
static_assert(specialKeyLeft == GLUT_KEY_LEFT && specialKeyUp == GLUT_KEY_UP &&
              specialKeyRight == GLUT_KEY_RIGHT && specialKeyDown == GLUT_KEY_DOWN &&
              specialKeyPageUp == GLUT_KEY_PAGE_UP && specialKeyPageDown == GLUT_KEY_PAGE_DOWN);
static_assert(specialKeyShiftLeft == GLUT_KEY_SHIFT_L && specialKeySuperRight == GLUT_KEY_SUPER_R);
static_assert(specialKeyF1 == GLUT_KEY_F1 && specialKeyF3 == GLUT_KEY_F3 &&
              specialKeyF4 == GLUT_KEY_F4);

namespace
{
using Clock = std::chrono::steady_clock;

// The window's state, one of it for the process: GLUT's callbacks take no argument.
struct LabWindow
{
    // The session: what is shown and how, changed by the keys and the pointer.
    LabScene* shown = nullptr;
    const LabSource* source = nullptr;
    LabControl control;

    // The window's GL context: what the frame keeps between frames, and the GPU timer.
    FrameViews views;
    PassTimer timer;

    // The title, and the frame rate it shows once a period of a second is over.
    std::string baseTitle;
    int framesInPeriod = 0;
    Clock::time_point periodStart;

    double lastFrameMs = -1.0;
    long printedTruth = -1;     // the count last printed since the view went on, -1 for none
    std::string screenshotPath; // written at the end of the next frame
};
LabWindow lab;

void say(const std::string& line)
{
    if (!line.empty())
    {
        std::printf("%s\n", line.c_str());
    }
}

void countFrame()
{
    if (!lab.control.frameRate)
    {
        return;
    }
    lab.framesInPeriod++;
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lab.periodStart).count();
    if (ms >= 1000.0)
    {
        const long fps = long(lab.framesInPeriod * 1000.0 / ms + 0.5);
        glutSetWindowTitle((lab.baseTitle + " - " + std::to_string(fps) + " fps").c_str());
        lab.framesInPeriod = 0;
        lab.periodStart = now;
    }
}

// The frame just drawn, as the window will show it, to the file p named.
void writeScreenshot(const LabScene& scene)
{
    std::vector<unsigned char> rgb(std::size_t(scene.width) * std::size_t(scene.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, scene.width, scene.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string reason;
    if (!writePngRgb(lab.screenshotPath, scene.width, scene.height, rgb, &reason))
    {
        std::fprintf(stderr, "umbrascope-lab: cannot write %s: %s\n", lab.screenshotPath.c_str(),
                     reason.c_str());
    }
    lab.screenshotPath.clear();
}

void display()
{
    const auto start = Clock::now();
    const FrameResult frame =
        drawLabFrame(lab.views, *lab.shown, lab.control, lab.lastFrameMs, &lab.timer);
    if (!lab.screenshotPath.empty())
    {
        writeScreenshot(*lab.shown);
    }
    glutSwapBuffers();
    lab.lastFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    if (frame.truthShown && frame.truthOffBoundary != lab.printedTruth)
    {
        say(truthLine(frame.truthOffBoundary, long(lab.shown->width) * long(lab.shown->height)));
        lab.printedTruth = frame.truthOffBoundary;
    }
    countFrame();
}

void reshape(int width, int height)
{
    lab.shown->width = width > 0 ? width : 1;
    lab.shown->height = height > 0 ? height : 1;
    glutPostRedisplay();
}

void idle() { glutPostRedisplay(); }

// What a key changed beyond the frame: the title, the idle drawing, the truth line.
void followUp(const LabControl& before, Method methodBefore)
{
    if (lab.shown->choice.method != methodBefore)
    {
        lab.baseTitle = labTitle(lab.source->name, lab.shown->choice.method);
    }
    if (lab.control.frameRate != before.frameRate)
    {
        glutIdleFunc(lab.control.frameRate ? idle : nullptr);
        lab.framesInPeriod = 0;
        lab.periodStart = Clock::now();
    }
    if (lab.shown->choice.method != methodBefore || lab.control.frameRate != before.frameRate)
    {
        // The frame rate comes back in the title at the end of the first period.
        glutSetWindowTitle(lab.baseTitle.c_str());
    }
    if (lab.control.windowViews.truth && !before.windowViews.truth)
    {
        lab.printedTruth = -1;
    }
    releaseFrameViews(lab.views, before, lab.control);
}

void keyboard(unsigned char key, int, int)
{
    const LabControl before = lab.control;
    const Method methodBefore = lab.shown->choice.method;
    const KeyResult result = pressKey(lab.control, *lab.shown, key);
    if (result.quit)
    {
        std::exit(0);
    }
    say(result.line);
    if (!result.screenshot.empty())
    {
        lab.screenshotPath = result.screenshot;
    }
    followUp(before, methodBefore);
    glutPostRedisplay();
}

void special(int key, int, int)
{
    const KeyResult result = pressSpecialKey(lab.control, *lab.shown, key);
    if (!result.line.empty())
    {
        say(result.line);
        glutPostRedisplay();
    }
}

void mouse(int button, int state, int x, int y)
{
    const bool shift = (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
    const std::string line =
        pressButton(lab.control, *lab.shown, button, state == GLUT_DOWN, x, y, shift);
    if (!line.empty())
    {
        say(line);
        glutPostRedisplay();
    }
}

void motion(int x, int y)
{
    if (movePointer(lab.control, *lab.shown, x, y))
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
    lab.shown = &scene;
    lab.source = &labSource;
    // Settings away from the defaults end the line.
    say(startLine(labSource.name, labSource.report.polygons, labSource.report.closed,
                  scene.choice.method, int(scene.lights.size())) +
        (scene.farPlane == FarPlane::clamp ? ", far clamp" : "") +
        (scene.volumesFrom == VolumeSource::polygons ? ", volumes from polygons" : ""));

    lab.control = makeLabControl(scene, labSource.scale, hasTwoSidedStencil());
    lab.baseTitle = labTitle(labSource.name, scene.choice.method);
    lab.views = makeFrameViews(labSource, scene, true);
    lab.timer.open();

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
