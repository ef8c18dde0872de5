// The lab's window: GLUT's callbacks, a frame drawn whenever something changes, and one line
// on standard output for every key press and every end of a drag.
#include "lab/gl/window.h"

#include "image/png.h"
#include "lab/core/hud_text.h"
#include "lab/core/input.h"
#include "lab/gl/frame.h"
#include "lab/gl/gpu_timer.h"
#include "lab/gl/panes.h"
#include "lab/gl/pixel_stories.h"
#include "lab/gl/shader_window.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// pressSpecialKey is handed GLUT's codes as they come: its names for them must be GLUT's.
static_assert(specialKeyLeft == GLUT_KEY_LEFT && specialKeyUp == GLUT_KEY_UP &&
              specialKeyRight == GLUT_KEY_RIGHT && specialKeyDown == GLUT_KEY_DOWN &&
              specialKeyPageUp == GLUT_KEY_PAGE_UP && specialKeyPageDown == GLUT_KEY_PAGE_DOWN);
static_assert(specialKeyShiftLeft == GLUT_KEY_SHIFT_L && specialKeySuperRight == GLUT_KEY_SUPER_R);
static_assert(specialKeyF1 == GLUT_KEY_F1 && specialKeyF2 == GLUT_KEY_F2 &&
              specialKeyF3 == GLUT_KEY_F3 && specialKeyF4 == GLUT_KEY_F4);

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

    WindowPanes panes;            // the split frame's, while w shows it
    Clock::time_point lastMotion; // the lights' last step while they move

    double lastFrameMs = -1.0;
    long printedTruth = -1; // the count last printed since the view went on, -1 for none
    // The picked pixel's stories, told again only after an event that may change them, so
    // frames drawn continuously count no light twice.
    std::vector<PixelStory> stories;
    bool storiesStale = true;
    std::string screenshotPath; // written at the end of the next frame
    int printedMagnifier = 0;   // the magnifier's step whose line was printed last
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
    // The picked pixel's stories, counted light by light before the frame, which then
    // draws over what they left.
    const PixelPos pick = {lab.control.pickX, lab.control.pickY};
    const bool inWindow = pick.x < lab.shown->width && pick.y < lab.shown->height;
    if (lab.control.picked && lab.control.storyDue && lab.shown->pipeline == Pipeline::shaders)
    {
        // The stories are read from the fixed pipeline's counts, which the shaders' frame has not.
        say("inspector: the fixed pipeline's alone (F2)");
    }
    if (!lab.control.picked || !inWindow || lab.control.panesShown ||
        lab.shown->pipeline == Pipeline::shaders)
    {
        // Over panes of several methods the pixel is marked, its stories not told.
        lab.stories.clear();
        lab.control.storyDue = false;
    }
    else if (lab.storiesStale || lab.control.storyDue)
    {
        lab.stories =
            inspectPixels(lab.views.gl, *lab.shown, frameRays(lab.views, *lab.shown), {pick});
        lab.storiesStale = false;
        if (lab.control.storyDue)
        {
            for (const PixelStory& story : lab.stories)
            {
                say(storyJson(story));
            }
            lab.control.storyDue = false;
        }
    }
    FrameResult frame;
    if (lab.control.panesShown)
    {
        // The picked pixel marked in every pane, at its place in the pane it lies in.
        PanePixel mark;
        if (lab.control.picked && inWindow)
        {
            mark = paneAt(layoutPanes(lab.shown->width, int(lab.control.panes.size())), pick.x,
                          pick.y);
        }
        drawWindowPanes(lab.panes, *lab.shown, lab.control, *lab.source,
                        mark.pane >= 0 ? &mark : nullptr);
    }
    else if (lab.shown->pipeline == Pipeline::shaders)
    {
        frame = drawShaderWindowFrame(lab.views, *lab.shown, lab.control, lab.lastFrameMs);
    }
    else
    {
        // The stories' lines laid out with the frame's other overlays, drawn over it after.
        lab.views.story.clear();
        for (const PixelStory& story : lab.stories)
        {
            const std::vector<std::string> lines = storyLines(story);
            lab.views.story.insert(lab.views.story.end(), lines.begin(), lines.end());
        }
        frame = drawLabFrame(lab.views, *lab.shown, lab.control, lab.lastFrameMs, &lab.timer);
        if (lab.control.picked && inWindow)
        {
            drawInspector(*lab.shown, pick, lab.stories, frame.overlays.story);
        }
    }
    if (!lab.screenshotPath.empty())
    {
        writeScreenshot(*lab.shown);
    }
    glutSwapBuffers();
    lab.lastFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    if (frame.truthShown && frame.truthOffBoundary != lab.printedTruth)
    {
        say(truthLine(frame.truthOffBoundary, long(lab.shown->width) * long(lab.shown->height)));
        const std::string first =
            firstDifferencesLine(frame.truthOffBoundaryPixels, lab.shown->width);
        say(first.empty() ? first : "truth: " + first);
        lab.printedTruth = frame.truthOffBoundary;
    }
    // Once per step of the magnifier, when its frame has found the pixel.
    if (!frame.magnifierLine.empty() && lab.control.magnifier != lab.printedMagnifier)
    {
        say(frame.magnifierLine);
        lab.printedMagnifier = lab.control.magnifier;
    }
    countFrame();

    // The next frame's view; the idle callback asks for it. The picked pixel's stories then
    // change with it (told again on screen, not printed).
    if (turnTurntable(lab.control, *lab.shown))
    {
        lab.storiesStale = true;
    }
}

void reshape(int width, int height)
{
    lab.storiesStale = true;
    lab.shown->width = width > 0 ? width : 1;
    lab.shown->height = height > 0 ? height : 1;
    glutPostRedisplay();
}

void idle()
{
    // As umbrascope steps its lights: once more than 10 ms have passed since the last step.
    const auto now = Clock::now();
    if (lab.control.animating && now - lab.lastMotion > std::chrono::milliseconds(10))
    {
        stepLightMotion(lab.shown->motion, lab.shown->lights, lab.control.scale);
        lab.lastMotion = now;
        lab.storiesStale = true;
    }
    glutPostRedisplay();
}

// The core profile context for the shaders, made once, at the first call; false when it could
// not be, then and after.
bool openShaders(std::string& reason)
{
    static int made = -1;
    static std::string why;
    if (made < 0)
    {
        made = openCoreBesideWindow(why) ? 1 : 0;
    }
    reason = why;
    return made == 1;
}

// What a key changed beyond the frame: the title, the idle drawing, the truth line.
void followUp(const LabControl& before, Method methodBefore)
{
    if (lab.shown->choice.method != methodBefore)
    {
        lab.baseTitle = labTitle(lab.source->name, lab.shown->choice.method, *lab.shown);
    }
    if (lab.control.animating != before.animating)
    {
        lab.lastMotion = Clock::now();
    }
    const bool continuous =
        lab.control.frameRate || lab.control.animating || lab.control.turntable != 0.0f;
    if (continuous != (before.frameRate || before.animating || before.turntable != 0.0f))
    {
        glutIdleFunc(continuous ? idle : nullptr);
    }
    if (lab.control.frameRate != before.frameRate)
    {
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
        lab.printedMagnifier = 0;
    }
    releaseFrameViews(lab.views, before, lab.control);
    if (before.panesShown && !lab.control.panesShown)
    {
        releaseWindowPanes(lab.panes);
    }
}

void keyboard(unsigned char key, int, int)
{
    lab.storiesStale = true;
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
    lab.storiesStale = true;
    std::string reason;
    if (key == GLUT_KEY_F2 && !openShaders(reason))
    {
        // F2 then says so, and nothing changes.
        lab.control.shadersAvailable = false;
    }
    const Pipeline pipelineBefore = lab.shown->pipeline;
    // Shift + arrows move a scene's selected object.
    const bool shift = (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
    const KeyResult result = shift ? pressShiftSpecialKey(lab.control, *lab.shown, key)
                                   : pressSpecialKey(lab.control, *lab.shown, key);
    if (lab.shown->pipeline != pipelineBefore)
    {
        lab.baseTitle = labTitle(lab.source->name, lab.shown->choice.method, *lab.shown);
        glutSetWindowTitle(lab.baseTitle.c_str());
    }
    if (!result.line.empty())
    {
        say(result.line);
        glutPostRedisplay();
    }
}

void mouse(int button, int state, int x, int y)
{
    lab.storiesStale = true;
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
    lab.storiesStale = true;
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

std::string labTitle(const std::string& meshName, Method method, const LabSession& session)
{
    if (session.pipeline == Pipeline::fixed)
    {
        return labTitle(meshName, method);
    }
    return "Umbrascope lab - " + meshName + " - " +
           (session.shadowMap ? "shadowmap" : methodName(method)) + " - shaders";
}

int runWindow(LabScene& scene, const LabSource& labSource, const std::string& panes,
              float turntable)
{
    lab.shown = &scene;
    lab.source = &labSource;
    // Settings away from the defaults end the line.
    say(startLine(labSource.name, labSource.report.polygons, labSource.report.closed,
                  scene.choice.method, int(scene.lights.size())) +
        (scene.farPlane == FarPlane::clamp ? ", far clamp" : "") +
        (scene.volumesFrom == VolumeSource::polygons ? ", volumes from polygons" : "") +
        (scene.pipeline == Pipeline::fixed ? ""
         : scene.shadowMap                 ? ", pipeline shaders, shadow map"
                                           : ", pipeline shaders"));
    // A scene's objects, each as drawn: after winding, where the scene file places it.
    for (std::size_t k = 0; k < labSource.objects.size(); k++)
    {
        const LabObject& o = labSource.objects[k];
        say(objectLine(int(k), o.placed) + ": " + o.name + ", " +
            countOf(o.report.polygons, "polygon", "polygons") + ", " +
            (o.report.orientation != Orientation::none ? "closed" : "open"));
    }

    lab.control = makeLabControl(scene, labSource.scale, hasTwoSidedStencil());
    std::string unused;
    if (!panes.empty() && parsePanes(panes, lab.control.panes, unused))
    {
        lab.control.panesShown = true;
    }
    // The shaders' context beside the window's, made when they are first asked for.
    std::string reason;
    if (scene.pipeline == Pipeline::shaders && !openShaders(reason))
    {
        std::fprintf(stderr, "umbrascope-lab: no shader pipeline in the window: %s\n",
                     reason.c_str());
        return 1;
    }
    lab.baseTitle = labTitle(labSource.name, scene.choice.method, scene);
    if (turntable != 0.0f)
    {
        lab.control.turntable = lab.control.turntableStep = turntable;
        glutIdleFunc(idle);
    }
    // The ray caster once the truth view is first shown.
    lab.views = makeFrameViews(labSource, scene, false);
    lab.views.raysLater = true;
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
