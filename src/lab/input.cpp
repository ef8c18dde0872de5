// The lab's keys and pointer as state changes and status lines, apart from GLUT's callbacks.
#include "lab/input.h"

#include "lab/camera_control.h"
#include "lab/frame_passes.h"

// GLUT's key codes only: nothing here calls GLUT or GL.
#include <GL/freeglut.h>

#include <cstdio>

namespace
{
std::string onOff(const char* what, bool on) { return std::string(what) + (on ? " on" : " off"); }

std::string lightLine(int light, const char* what)
{
    return "light " + std::to_string(light) + " " + what;
}

// A zoom or reset in the middle of a drag: the drag goes on from the new camera.
void rebaseDrag(LabControl& control, const Camera& camera)
{
    // The start camera and start pointer have to move together. If a drag began at x = 100 and has
    // reached 140 when a zoom comes, startX becomes 140, so a next move to 150 turns or pans the
    // zoomed camera by 10 pixels. Keeping 100 would apply the first 40 a second time.
    Drag& drag = control.drag;
    drag.start = camera;
    drag.startX = drag.lastX;
    drag.startY = drag.lastY;
}

// Zoom and reset both go through here. During a drag, storing the camera in the scene is not
// enough: the next motion recomputes it from drag.start and would undo the change.
std::string setCamera(LabControl& control, LabScene& scene, const Camera& camera)
{
    scene.camera = camera;
    if (control.drag.mode != Drag::none)
    {
        rebaseDrag(control, camera);
    }
    return cameraLine(camera);
}

Method nextMethod(Method method)
{
    // zpass, zfail, autoSelect, then zpass again. The last enumerator breaks out to the final
    // return, which also catches a value outside the enum.
    switch (method)
    {
    case Method::zpass:
        return Method::zfail;
    case Method::zfail:
        return Method::autoSelect;
    case Method::autoSelect:
        break;
    }
    return Method::zpass;
}

VolumeView nextVolumeView(VolumeView view)
{
    switch (view)
    {
    case VolumeView::off:
        return VolumeView::lines;
    case VolumeView::lines:
        return VolumeView::filled;
    case VolumeView::filled:
        break;
    }
    return VolumeView::off;
}

// Where the drag in progress puts the camera with the pointer at (x, y).
Camera draggedCamera(const Drag& drag, int x, int y)
{
    // Offsets run from the start of the drag, not from the last event, so motion events that are
    // skipped or merged don't change where the camera ends up.
    const int dx = x - drag.startX;
    const int dy = y - drag.startY;
    return drag.mode == Drag::orbit ? orbitCamera(drag.start, dx, dy)
                                    : panCamera(drag.start, dx, dy);
}
} // namespace

LabControl makeLabControl(const LabScene& scene, float scale, bool twoSidedAvailable)
{
    LabControl control;
    // A copy of the opening camera, so the scene's later moves leave reset's target alone.
    control.startCamera = scene.camera;
    control.scale = scale;
    control.twoSidedAvailable = twoSidedAvailable;
    return control;
}

KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key)
{
    KeyResult result;
    switch (key)
    {
    case 'm':
        scene.choice.method = nextMethod(scene.choice.method);
        result.line = std::string("method ") + methodName(scene.choice.method);
        break;
    case 't':
        // Without two-sided support the choice stays as it was and only the line tells of the key.
        if (!control.twoSidedAvailable)
        {
            result.line = "two-sided unavailable";
            break;
        }
        scene.choice.twoSided = !scene.choice.twoSided;
        result.line = onOff("two-sided", scene.choice.twoSided);
        break;
    case '1':
    case '2':
    case '3':
    case '4':
    {
        // Digit characters are consecutive, so '1' to '4' give indices 0 to 3. The printed line
        // uses the index too: key '1' reports light 0.
        const int light = key - '1';
        if (light >= int(scene.lights.size()))
        {
            result.line = lightLine(light, "absent");
            break;
        }
        const std::size_t i = std::size_t(light);
        scene.lightOn[i] = !scene.lightOn[i];
        result.line = lightLine(light, scene.lightOn[i] ? "on" : "off");
        break;
    }
    case 'l':
        // Wraps after the last light: with three lights the selection runs 0, 1, 2, 0. Lights that
        // are off are selected as well.
        control.selected = (control.selected + 1) % int(scene.lights.size());
        result.line = "selected light " + std::to_string(control.selected);
        break;
    case 'v':
        control.volumes = nextVolumeView(control.volumes);
        result.line = std::string("volumes ") + volumeViewName(control.volumes);
        break;
    case 's':
        control.silhouettes = !control.silhouettes;
        result.line = onOff("silhouettes", control.silhouettes);
        break;
    case 'c':
        control.counts = !control.counts;
        result.line = onOff("counts", control.counts);
        break;
    case 'g':
        control.truth = !control.truth;
        result.line = onOff("truth", control.truth);
        break;
    case 'h':
        control.help = !control.help;
        result.line = onOff("help", control.help);
        break;
    case 'n':
    {
        // One pass more each press; past the last, live frames again.
        const int passes = int(framePasses(scene).size());
        // With three passes the step runs 0, 1, 2, 3, 0. The passes are counted afresh at each
        // press, so a step left beyond a list that has since become shorter also returns to 0.
        control.step = control.step < passes ? control.step + 1 : 0;
        result.line = stepLine(scene, control.step);
        break;
    }
    case 'f':
        control.frameRate = !control.frameRate;
        result.line = onOff("frame rate", control.frameRate);
        break;
    case '+':
        result.line = setCamera(control, scene, zoomCamera(scene.camera, true));
        break;
    case '-':
        result.line = setCamera(control, scene, zoomCamera(scene.camera, false));
        break;
    case 'r':
        result.line = setCamera(control, scene, control.startCamera);
        break;
    case 'q':
    case 27:
        result.quit = true;
        break;
    default:
        // The code is printed as a number because the key may be a control character: 'x' gives
        // "key 120 does nothing".
        result.line = "key " + std::to_string(int(key)) + " does nothing";
        break;
    }
    return result;
}

KeyResult pressSpecialKey(LabControl& control, LabScene& scene, int key)
{
    KeyResult result;
    // One range test is enough because freeglut numbers these modifier keys consecutively.
    if (key >= GLUT_KEY_SHIFT_L && key <= GLUT_KEY_SUPER_R)
    {
        // Held for shift + drag or typed with another key: a key of its own only to GLUT.
        return result;
    }
    // A reference, so the cases below move the scene's own light. control.selected must be a valid
    // index here, even for a key that moves nothing.
    Vec3& light = scene.lights[std::size_t(control.selected)];
    // A scale of 2 gives steps of 0.5.
    const float step = 0.25f * control.scale;
    switch (key)
    {
    case GLUT_KEY_LEFT:
        light.x -= step;
        break;
    case GLUT_KEY_RIGHT:
        light.x += step;
        break;
    case GLUT_KEY_UP:
        light.z -= step;
        break;
    case GLUT_KEY_DOWN:
        light.z += step;
        break;
    case GLUT_KEY_PAGE_UP:
        light.y += step;
        break;
    case GLUT_KEY_PAGE_DOWN:
        light.y -= step;
        break;
    default:
        result.line = "special key " + std::to_string(key) + " does nothing";
        return result;
    }
    result.line = lightLine(control.selected, ("at " + formatPoint(light)).c_str());
    return result;
}

std::string pressButton(LabControl& control, LabScene& scene, int button, bool down, int x, int y,
                        bool shift)
{
    Drag& drag = control.drag;
    // Tested before the drag branches, so the wheel zooms in the middle of a drag and never starts
    // or ends one.
    if (button == buttonWheelUp || button == buttonWheelDown)
    {
        // A wheel click comes as a press and a release: the press is the click.
        return down ? setCamera(control, scene, zoomCamera(scene.camera, button == buttonWheelUp))
                    : std::string();
    }
    // A second button pressed during a drag is ignored; the first keeps control.
    if (down && drag.mode == Drag::none && (button == buttonLeft || button == buttonRight))
    {
        // Reads as (right or shift) ? pan : orbit. Shift counts only at the press, since the mode
        // then holds until release.
        drag.mode = button == buttonRight || shift ? Drag::pan : Drag::orbit;
        drag.button = button;
        // The last position is set as well, so a zoom before any motion rebases the drag to the
        // press point.
        drag.startX = drag.lastX = x;
        drag.startY = drag.lastY = y;
        drag.start = scene.camera;
        return std::string();
    }
    if (!down && drag.mode != Drag::none && button == drag.button)
    {
        // The release's own position ends the drag, whatever motion events came before it.
        scene.camera = draggedCamera(drag, x, y);
        // Cleared only after draggedCamera has used the start values.
        drag = Drag{};
        return cameraLine(scene.camera);
    }
    return std::string();
}

bool movePointer(LabControl& control, LabScene& scene, int x, int y)
{
    Drag& drag = control.drag;
    if (drag.mode == Drag::none)
    {
        return false;
    }
    // Recorded for rebaseDrag, which takes the latest position as the new start.
    drag.lastX = x;
    drag.lastY = y;
    scene.camera = draggedCamera(drag, x, y);
    return true;
}

std::string formatNumber(double value)
{
    // The largest float needs 39 digits, a sign, the point and two decimals, 43 characters in all.
    // Longer text from a huge double is cut to fit.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string s = text;
    // The text is compared, not the value, because rounding makes the sign stray: -0.004 prints as
    // "-0.00", while -0.006 keeps its sign as "-0.01".
    return s == "-0.00" ? "0.00" : s;
}

std::string formatPoint(const Vec3& p)
{
    return "(" + formatNumber(p.x) + ", " + formatNumber(p.y) + ", " + formatNumber(p.z) + ")";
}

std::string cameraLine(const Camera& camera)
{
    return "camera eye " + formatPoint(camera.eye) + " target " + formatPoint(camera.target);
}

std::string truthLine(long differ, long pixels)
{
    // No pixels gives a share of 0 rather than a division by zero. The arithmetic is in double, so
    // 1 of 400 gives 0.25 where integer division would give 0.
    const double share = pixels > 0 ? 100.0 * double(differ) / double(pixels) : 0.0;
    return "truth: " + std::to_string(differ) + " pixels differ (" + formatNumber(share) + "%)";
}

const char* volumeViewName(VolumeView view)
{
    switch (view)
    {
    case VolumeView::off:
        return "off";
    case VolumeView::lines:
        return "lines";
    case VolumeView::filled:
        break;
    }
    return "filled";
}
