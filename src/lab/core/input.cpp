// The lab's keys and pointer as state changes and status lines, apart from GLUT's callbacks.
#include "lab/core/input.h"

#include "lab/core/camera_control.h"
#include "lab/core/frame_passes.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string onOff(const char* what, bool on) { return std::string(what) + (on ? " on" : " off"); }

// F1 and the help row's other keys step the help view, as h does.
std::string toggleHelp(LabControl& control)
{
    return stepWindowView(control.windowViews, *windowViewForKey('h'));
}

std::string lightLine(int light, const char* what)
{
    return "light " + std::to_string(light) + " " + what;
}

// A zoom or reset in the middle of a drag: the drag goes on from the new camera.
void rebaseDrag(LabControl& control, const Camera& camera)
{
    Drag& drag = control.drag;
    drag.start = camera;
    drag.startX = drag.lastX;
    drag.startY = drag.lastY;
}

std::string setCamera(LabControl& control, LabScene& scene, const Camera& camera)
{
    scene.camera = camera;
    if (control.drag.mode != Drag::none)
    {
        rebaseDrag(control, camera);
    }
    return cameraLine(camera);
}

// Where the drag in progress puts the camera with the pointer at (x, y).
Camera draggedCamera(const Drag& drag, int x, int y)
{
    const int dx = x - drag.startX;
    const int dy = y - drag.startY;
    return drag.mode == Drag::orbit ? orbitCamera(drag.start, dx, dy)
                                    : panCamera(drag.start, dx, dy);
}

// The row whose chars hold key, or null.
const KeyRow* rowForKey(unsigned char key)
{
    if (key == 0)
    {
        return nullptr;
    }
    for (const KeyRow& row : keyTable())
    {
        for (const char* c = row.chars; *c; c++)
        {
            if (static_cast<unsigned char>(*c) == key)
            {
                return &row;
            }
        }
    }
    return nullptr;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A name no file in the working folder has yet, as an absolute path when the folder is known.
std::string newScreenshotPath()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char folder[4096];
    const std::string prefix = getcwd(folder, sizeof folder) ? std::string(folder) + "/" : "";
    for (int n = 1;; n++)
    {
        const std::string path = prefix + screenshotName(local, n);
        if (!fileExists(path))
        {
            return path;
        }
    }
}

std::string markdownRow(const std::string& a, const std::string& b)
{
    return "| " + a + " | " + b + " |\n";
}
} // namespace

const std::vector<KeyRow>& keyTable()
{
    // The m key's lines name every method, in the order it steps through them.
    static const std::string methodHelp = "m: " + methodNameList("", "", ", ", ", ");
    static const std::string methodDoes =
        "method: " + methodNameList("`", "`", ", ", ", ") + " in turn";
    static const std::string methodPrints = methodNameList("`method ", "`", ", ", " or ");
    static const std::vector<KeyRow> rows = {
        {KeyAction::orbit, "", "left drag", "left drag: orbit",
         "orbits the eye about the target, 0.5 degrees per pixel: a drag to the right moves the "
         "eye to the left (the scene turns with the pointer), up and down change the elevation, "
         "held within \u00b189 degrees",
         "at its end, `camera eye (x, y, z) target (x, y, z)`"},
        {KeyAction::pan, "", "right drag, or shift + left drag", "right / shift + left drag: pan",
         "pans eye and target together in the view plane, 0.002 times the eye's distance per "
         "pixel",
         "at its end, the camera line"},
        {KeyAction::zoom, "+=-", "wheel, `+` or `=`, `-`", "wheel, + or =, -: zoom",
         "zoom: wheel up, `+` and `=` multiply the eye's distance to the target by 0.9, wheel "
         "down and `-` divide it by 0.9",
         "each click or press, the camera line"},
        {KeyAction::resetCamera, "r", "`r`", "r: camera back",
         "the camera back to where it started", "the camera line"},
        {KeyAction::switchLight, "1234", "`1` - `4`", "1 - 4: light 0 - 3 on or off",
         "light 0 - 3 on or off",
         "`light N on`, `light N off`, or `light N absent` beyond the lights given"},
        {KeyAction::selectLight, "l", "`l`", "l: select the next light",
         "selects the next light (0, 1, 0, ... with two), on or off; light 0 at start",
         "`selected light N`"},
        {KeyAction::moveLight, "", "arrows, Page Up, Page Down", "arrows, PgUp, PgDn: move it",
         "move the selected light along x (left -x, right +x), z (up -z, down +z) and y (Page Up "
         "+y) by a quarter of the scene's unit (1 for a fitted mesh; half the largest side of its "
         "box with `--no-fit`)",
         "`light N at (x, y, z)`"},
        {KeyAction::resetLights, "o", "`o`", "o: lights back",
         "puts every light back where it started (on or off as it is)",
         "`lights at (x, y, z), (x, y, z)`, one point per light"},
        {KeyAction::method, "m", "`m`", methodHelp.c_str(), methodDoes.c_str(),
         methodPrints.c_str()},
        {KeyAction::twoSided, "t", "`t`", "t: two-sided stencil",
         "two-sided stencil on or off (OpenGL 2.0 and later)",
         "`two-sided on`, `two-sided off`, or `two-sided unavailable`"},
        {KeyAction::view, "v", "`v`", "v: volumes (dashed: zfail)",
         "volumes: off, as lines (the silhouette and the sides' outline edges, hidden behind the "
         "scene), filled translucent (lines over the counts, whose colours a side would blend); "
         "each light's in its colour, solid for a light counted by depth-pass, dashed lines or "
         "dotted sides for depth-fail",
         "`volumes off`, `volumes lines` or `volumes filled`"},
        {KeyAction::volumesOfSelected, "a", "`a`", "a: volumes: all or selected",
         "`v` shows the volumes of every light that is on, or the selected light's alone",
         "`volumes of every light` or `volumes of the selected light`"},
        {KeyAction::volumeReach, "e", "`e`", "e: volumes clamped or infinite",
         "volumes clamped (at start: ended just under the floor, far less to fill, for each light "
         "they count the same for; infinite for the others) or infinite (to infinity)",
         "`volumes clamped` or `volumes infinite`"},
        {KeyAction::farPlane, "", "F3", "F3: far plane infinite or clamp",
         "the far plane: at infinity, or (`clamp`) just beyond the scene with depth clamping "
         "while depth-fail counts, as `--far` says",
         "`far clamp` or `far infinite`"},
        {KeyAction::volumesFrom, "", "F4", "F4: volumes from silhouette or polygons",
         "the volumes: from the silhouette, or one from every polygon that casts, as "
         "`--volumes-from` says",
         "`volumes from polygons` or `volumes from silhouette`"},
        {KeyAction::view, "s", "`s`", "s: silhouette (red: open)",
         "the selected light's silhouette edges as thick yellow lines outlined in black over "
         "everything, open edges (one polygon) in red",
         "`silhouettes on` or `silhouettes off`"},
        {KeyAction::view, "c", "`c`", "c: stencil counts",
         "the selected light's stencil counts as colours, with a legend and the mesh's outline "
         "in white",
         "`counts on` or `counts off`"},
        {KeyAction::view, "g", "`g`", "g: differences from truth",
         "magenta where the selected light's stencil result differs from ray-cast truth (dim "
         "magenta on a boundary), and the count",
         "`truth on` or `truth off`"},
        {KeyAction::view, "i", "`i`", "i: fill: volume fragments",
         "the selected light's volume fragments per pixel, as its method draws them (scissored, "
         "clamped or not): every one rasterised, then those passing the depth test, then off; "
         "each pass's totals of both in the top left corner",
         "`fill rasterised`, `fill passing` or `fill off`"},
        {KeyAction::markers, "k", "`k`", "k: light markers",
         "the lights' markers on or off: a square in each light's colour where it is (hollow "
         "while it is off), the selected light's ringed in white, over everything (on at start; "
         "never over the counts)",
         "`markers on` or `markers off`"},
        {KeyAction::hud, "b", "`b`", "b: the bottom line",
         "the heads-up line along the bottom on or off (on at start)",
         "`heads-up on` or `heads-up off`"},
        {KeyAction::screenshot, "p", "`p`", "p: window to a PNG",
         "writes the window as it shows to a PNG in the working folder, named after the local "
         "time: `umbrascope-lab-YYYYMMDD-HHMMSS.png` (`-2`, `-3`, ... added when taken)",
         "`screenshot PATH`, the file's absolute path"},
        {KeyAction::step, "n", "`n`", "n: the frame pass by pass",
         "steps through the frame: each press shows it as it stands after one pass more (the "
         "ambient pass, then for each light that is on its two counting passes, one when two-"
         "sided, after its near-plane start under `zpplus`, and its lit pass), a counting pass as "
         "its stencil counts in the count view's "
         "colours, the pass named on the bottom line; past the last pass, live frames again",
         "`step K of N: <pass>`, for example `step 3 of 7: light 0: back faces, depth-pass, count "
         "down`, then `steps off`"},
        {KeyAction::view, "h?", "`h`, `?`, F1", "h, ?, F1: this help", "these keys in the window",
         "`help on` or `help off`"},
        {KeyAction::frameRate, "f", "`f`", "f: frame rate in the title",
         "drawing continuously, the frame rate in the title",
         "`frame rate on` or `frame rate off`"},
        {KeyAction::quit, "q\x1b", "`q`, Escape", "q, Esc: quit",
         "ends the program with status 0, as closing the window does", "nothing"},
        {KeyAction::truthLine, "",
         "the truth view's first frame, and each later one whose "
         "count changed",
         "", "",
         "`truth: N pixels differ (P%)`, P the share of the window's "
         "pixels"},
        {KeyAction::other, "", "any other key", "", "",
         "`key <code> does nothing`, or `special key <code> does nothing` (GLUT's codes); a "
         "letter is the same key in either case"},
    };
    return rows;
}

std::string keysMarkdown()
{
    std::string table = markdownRow("key", "does") + "| --- | --- |\n";
    for (const KeyRow& row : keyTable())
    {
        if (*row.does)
        {
            table += markdownRow(row.keys, row.does);
        }
    }
    return table;
}

std::string keyLinesMarkdown()
{
    std::string table = markdownRow("what", "prints") + "| --- | --- |\n";
    for (const KeyRow& row : keyTable())
    {
        table += markdownRow(row.keys, row.prints);
    }
    return table;
}

std::vector<std::string> helpLines()
{
    std::vector<std::string> lines = {"keys (L0 is light 0; it: the selected light)"};
    for (const KeyRow& row : keyTable())
    {
        if (*row.help)
        {
            lines.push_back(row.help);
        }
    }
    return lines;
}

unsigned char foldKey(unsigned char key)
{
    return key >= 'A' && key <= 'Z' ? static_cast<unsigned char>(key - 'A' + 'a') : key;
}

std::string screenshotName(const std::tm& local, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "umbrascope-lab-%04d%02d%02d-%02d%02d%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    std::string name = text;
    if (n > 1)
    {
        name += '-';
        name += std::to_string(n);
    }
    return name + ".png";
}

LabControl makeLabControl(const LabScene& scene, float scale, bool twoSidedAvailable)
{
    LabControl control;
    control.startCamera = scene.camera;
    control.scale = scale;
    control.twoSidedAvailable = twoSidedAvailable;
    control.startLights = scene.lights;
    return control;
}

KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key)
{
    KeyResult result;
    const KeyRow* row = rowForKey(foldKey(key));
    if (!row)
    {
        result.line = "key " + std::to_string(int(key)) + " does nothing";
        return result;
    }
    switch (row->action)
    {
    case KeyAction::method:
        scene.choice.method = nextMethod(scene.choice.method);
        result.line = std::string("method ") + methodName(scene.choice.method);
        break;
    case KeyAction::twoSided:
        if (!control.twoSidedAvailable)
        {
            result.line = "two-sided unavailable";
            break;
        }
        scene.choice.twoSided = !scene.choice.twoSided;
        result.line = onOff("two-sided", scene.choice.twoSided);
        break;
    case KeyAction::switchLight:
    {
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
    case KeyAction::selectLight:
        control.selected = (control.selected + 1) % int(scene.lights.size());
        result.line = "selected light " + std::to_string(control.selected);
        break;
    case KeyAction::resetLights:
        if (control.startLights.size() == scene.lights.size())
        {
            scene.lights = control.startLights;
        }
        result.line = "lights at ";
        for (std::size_t i = 0; i < scene.lights.size(); i++)
        {
            result.line += (i ? ", " : "") + formatPoint(scene.lights[i]);
        }
        break;
    case KeyAction::view:
        // By the row's first key, so each of its keys steps the same view.
        if (const WindowViewRow* view = windowViewForKey(row->chars[0]))
        {
            result.line = stepWindowView(control.windowViews, *view);
        }
        break;
    case KeyAction::volumesOfSelected:
        control.volumesOfSelected = !control.volumesOfSelected;
        result.line =
            control.volumesOfSelected ? "volumes of the selected light" : "volumes of every light";
        break;
    case KeyAction::volumeReach:
        scene.volumeReach = scene.volumeReach == VolumeReach::clamped ? VolumeReach::infinite
                                                                      : VolumeReach::clamped;
        result.line = std::string("volumes ") + reachName(scene.volumeReach);
        break;
    case KeyAction::markers:
        control.markers = !control.markers;
        result.line = onOff("markers", control.markers);
        break;
    case KeyAction::hud:
        control.hud = !control.hud;
        result.line = onOff("heads-up", control.hud);
        break;
    case KeyAction::screenshot:
        result.screenshot = newScreenshotPath();
        result.line = "screenshot " + result.screenshot;
        break;
    case KeyAction::step:
    {
        // One pass more each press; past the last, live frames again.
        const int passes = int(framePasses(scene).size());
        control.step = control.step < passes ? control.step + 1 : 0;
        result.line = stepLine(scene, control.step);
        break;
    }
    case KeyAction::frameRate:
        control.frameRate = !control.frameRate;
        result.line = onOff("frame rate", control.frameRate);
        break;
    case KeyAction::zoom:
        result.line = setCamera(control, scene, zoomCamera(scene.camera, key != '-'));
        break;
    case KeyAction::resetCamera:
        result.line = setCamera(control, scene, control.startCamera);
        break;
    case KeyAction::quit:
        result.quit = true;
        break;
    case KeyAction::orbit:
    case KeyAction::pan:
    case KeyAction::moveLight:
    case KeyAction::farPlane:
    case KeyAction::volumesFrom:
    case KeyAction::truthLine:
    case KeyAction::other:
        // Rows without typed characters: never found for a key.
        break;
    }
    return result;
}

KeyResult pressSpecialKey(LabControl& control, LabScene& scene, int key)
{
    KeyResult result;
    if (key >= specialKeyShiftLeft && key <= specialKeySuperRight)
    {
        // Held for shift + drag or typed with another key: a key of its own only to GLUT.
        return result;
    }
    if (key == specialKeyF1)
    {
        result.line = toggleHelp(control);
        return result;
    }
    if (key == specialKeyF3)
    {
        scene.farPlane = scene.farPlane == FarPlane::clamp ? FarPlane::infinite : FarPlane::clamp;
        result.line = scene.farPlane == FarPlane::clamp ? "far clamp" : "far infinite";
        return result;
    }
    if (key == specialKeyF4)
    {
        scene.volumesFrom = scene.volumesFrom == VolumeSource::polygons ? VolumeSource::silhouette
                                                                        : VolumeSource::polygons;
        result.line = scene.volumesFrom == VolumeSource::polygons ? "volumes from polygons"
                                                                  : "volumes from silhouette";
        return result;
    }
    Vec3& light = scene.lights[std::size_t(control.selected)];
    const float step = 0.25f * control.scale;
    switch (key)
    {
    case specialKeyLeft:
        light.x -= step;
        break;
    case specialKeyRight:
        light.x += step;
        break;
    case specialKeyUp:
        light.z -= step;
        break;
    case specialKeyDown:
        light.z += step;
        break;
    case specialKeyPageUp:
        light.y += step;
        break;
    case specialKeyPageDown:
        light.y -= step;
        break;
    default:
        result.line = "special key " + std::to_string(key) + " does nothing";
        return result;
    }
    result.line = "light " + std::to_string(control.selected) + " at ";
    result.line += formatPoint(light);
    return result;
}

std::string pressButton(LabControl& control, LabScene& scene, int button, bool down, int x, int y,
                        bool shift)
{
    Drag& drag = control.drag;
    if (button == buttonWheelUp || button == buttonWheelDown)
    {
        // A wheel click comes as a press and a release: the press is the click.
        return down ? setCamera(control, scene, zoomCamera(scene.camera, button == buttonWheelUp))
                    : std::string();
    }
    if (down && drag.mode == Drag::none && (button == buttonLeft || button == buttonRight))
    {
        drag.mode = button == buttonRight || shift ? Drag::pan : Drag::orbit;
        drag.button = button;
        drag.startX = drag.lastX = x;
        drag.startY = drag.lastY = y;
        drag.start = scene.camera;
        return std::string();
    }
    if (!down && drag.mode != Drag::none && button == drag.button)
    {
        // The release's own position ends the drag, whatever motion events came before it.
        scene.camera = draggedCamera(drag, x, y);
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
    drag.lastX = x;
    drag.lastY = y;
    scene.camera = draggedCamera(drag, x, y);
    return true;
}

std::string formatNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string s = text;
    return s == "-0.00" ? "0.00" : s;
}

std::string formatPoint(const Vec3& p)
{
    // Appended piece by piece: GCC 12 at -O2 takes "(" + a temporary string for an overlapping
    // copy (-Wrestrict), where there is none.
    std::string text = "(";
    text += formatNumber(p.x);
    text += ", ";
    text += formatNumber(p.y);
    text += ", ";
    text += formatNumber(p.z);
    text += ")";
    return text;
}

std::string cameraLine(const Camera& camera)
{
    return "camera eye " + formatPoint(camera.eye) + " target " + formatPoint(camera.target);
}

std::string countOf(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string truthLine(long differ, long pixels)
{
    const double share = pixels > 0 ? 100.0 * double(differ) / double(pixels) : 0.0;
    return "truth: " + countOf(differ, "pixel differs", "pixels differ") + " (" +
           formatNumber(share) + "%)";
}

std::string startLine(const std::string& name, int polygons, bool closed, Method method, int lights)
{
    return "lab: " + name + ", " + countOf(polygons, "polygon", "polygons") + ", " +
           (closed ? "closed" : "open") + ", method " + methodName(method) + ", " +
           countOf(lights, "light", "lights");
}

const char* reachName(VolumeReach reach)
{
    return reach == VolumeReach::clamped ? "clamped" : "infinite";
}
