// The lab's window: GLUT's callbacks, a frame drawn whenever something changes, and one line
// on standard output for every key press and every end of a drag.
#include "lab/window.h"

#include "lab/gpu_timer.h"
#include "lab/hud.h"
#include "lab/input.h"
#include "lab/markers.h"
#include "lab/views.h"
#include "png_rgb.h"
#include "truth/truth.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;

LabScene* shown = nullptr;
const LabSource* source = nullptr;
LabControl control;
std::string baseTitle;

// The selected light's stencil result, read back in the frames that need it.
std::vector<unsigned char> mask;
std::vector<unsigned char> counts;

// The selected light's volume when that light is off, for its silhouette.
LightVolume offLightVolume;
std::vector<int> open;

// Ray-cast truth: the mesh once, an image each time what it depends on changes.
TruthScenePtr rays;
struct TruthKey
{
    Camera camera{};
    int width = 0;
    int height = 0;
    Vec3 light{};
};
TruthKey castFor;
TruthImage truth;
long printedTruth = -1; // the count last printed since the view went on, -1 for none

std::string screenshotPath; // written at the end of the next frame

double lastFrameMs = -1.0;
int framesInPeriod = 0;
Clock::time_point periodStart;

bool sameVec(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameKey(const TruthKey& a, const TruthKey& b)
{
    return sameVec(a.camera.eye, b.camera.eye) && sameVec(a.camera.target, b.camera.target) &&
           a.width == b.width && a.height == b.height && sameVec(a.light, b.light);
}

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

const LightVolume& selectedVolume(LabScene& scene)
{
    const std::size_t i = std::size_t(control.selected);
    if (scene.lightOn[i])
    {
        // renderLabFrame has just built it.
        return scene.volumes[i];
    }
    buildLightVolume(scene.mesh, scene.lights[i], false, offLightVolume);
    return offLightVolume;
}

// The truth view of this frame: the cast brought up to date, the comparison drawn, and its
// line printed when the count is new.
TruthComparison truthView(LabScene& scene)
{
    TruthComparison comparison;
    if (!rays)
    {
        return comparison;
    }
    const TruthKey key = {scene.camera, scene.width, scene.height,
                          scene.lights[std::size_t(control.selected)]};
    if (truth.lit.empty() || !sameKey(key, castFor))
    {
        truth = castTruth(*rays, key.camera, key.width, key.height, key.light);
        castFor = key;
    }
    comparison = compareWithTruth(mask, truth);
    drawTruthOverlay(scene, comparison);
    return comparison;
}

HudFacts hudFacts(const LabScene& scene, const TruthComparison& comparison)
{
    HudFacts facts;
    const std::size_t slash = source->name.find_last_of('/');
    facts.mesh =
        fontText(slash == std::string::npos ? source->name : source->name.substr(slash + 1));
    facts.polygons = source->report.polygons;
    facts.method = scene.method;
    facts.twoSided = scene.twoSided;
    for (std::size_t i = 0; i < scene.lights.size(); i++)
    {
        facts.lights.push_back({bool(scene.lightOn[i]), scene.countedWith[i],
                                int(scene.volumes[i].silhouette.size() / 2)});
    }
    facts.selected = control.selected;
    facts.frameMs = lastFrameMs;
    const PassTimes times = lastPassTimes();
    facts.countingMs = times.countingMs;
    facts.litMs = times.litMs;
    facts.truth = control.truth;
    facts.truthAvailable = bool(rays);
    facts.truthOffBoundary = comparison.offBoundary;
    facts.truthDiffer = comparison.differ;
    return facts;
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

// The frame just drawn, as the window will show it, to the file p named.
void writeScreenshot(const LabScene& scene)
{
    std::vector<unsigned char> rgb(std::size_t(scene.width) * std::size_t(scene.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, scene.width, scene.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (!writePngRgb(screenshotPath, scene.width, scene.height, rgb))
    {
        std::fprintf(stderr, "umbrascope-lab: cannot write %s\n", screenshotPath.c_str());
    }
    screenshotPath.clear();
}

void display()
{
    const auto start = Clock::now();
    LabScene& scene = *shown;

    // The selected light counted alone first: the shaded frame then replaces its colour and
    // leaves the very same depths for the views drawn over it.
    if (control.counts || control.truth)
    {
        renderLightCounts(scene, control.selected);
        readLightMask(scene, mask, counts);

        // Depth-pass counting leaves front faces culled, and the ambient pass draws under the
        // cull face it finds: back to the one renderLabFrame itself leaves.
        glCullFace(GL_BACK);
        glDisable(GL_STENCIL_TEST);
    }

    beginTimedFrame();
    renderLabFrame(scene);
    endTimedFrame();

    if (control.counts)
    {
        drawCountImage(scene, mask, counts);
    }
    drawVolumes(scene, control.volumes, control.volumesOfSelected ? control.selected : -1);
    if (control.silhouettes)
    {
        drawSilhouettes(scene, selectedVolume(scene), open);
    }
    TruthComparison comparison;
    if (control.truth)
    {
        comparison = truthView(scene);
    }
    if (control.counts)
    {
        drawMeshOutline(scene);
        drawCountLegend(scene.width, scene.height);
    }
    else if (control.markers)
    {
        drawLightMarkers(scene, control.selected);
    }
    if (control.hud)
    {
        const int font = hudFontSize(scene.width);
        const TextWidth measure = [font](const std::string& s) { return bitmapTextWidth(s, font); };
        drawHud(fitHudText(hudFacts(scene, comparison), scene.width, measure), scene.width,
                scene.height);
    }
    if (control.help)
    {
        drawHelp(scene.width, scene.height);
    }
    if (!screenshotPath.empty())
    {
        writeScreenshot(scene);
    }

    glutSwapBuffers();
    lastFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    if (control.truth && rays && comparison.offBoundary != printedTruth)
    {
        say(truthLine(comparison.offBoundary, long(scene.width) * long(scene.height)));
        printedTruth = comparison.offBoundary;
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
    // What a view that went off read back or cast can be a 4096 x 4096 window's worth.
    if (!control.truth && before.truth)
    {
        truth = TruthImage{};
        releaseTruthOverlay();
    }
    if (!control.counts && before.counts)
    {
        releaseCountImage();
    }
    if (!control.counts && !control.truth && (before.counts || before.truth))
    {
        std::vector<unsigned char>().swap(mask);
        std::vector<unsigned char>().swap(counts);
    }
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
    if (!result.screenshot.empty())
    {
        screenshotPath = result.screenshot;
    }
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
    open = openEdges(scene.mesh);
    rays = makeTruthScene(labSource.mesh, labSource.report.orientation);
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
