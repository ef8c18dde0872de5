// What the lab's keys and pointer do to the scene and the views, and the line each one prints:
// pure state changes, so every case can be checked without a display.
#pragma once

#include "lab/core/scene_state.h"
#include "lab/core/window_views.h"

#include <ctime>
#include <string>
#include <vector>

// A drag in progress: the camera and pointer when it began (or when a zoom or reset in the
// middle of it moved the camera), so the camera always follows the whole motion since then.
struct Drag
{
    enum Mode
    {
        none,
        orbit,
        pan,
    } mode = none;
    int button = -1;
    int startX = 0, startY = 0;
    int lastX = 0, lastY = 0;
    Camera start{};
};

// The window's state beside the scene's: the selection, the views and what the GL offers.
struct LabControl
{
    Camera startCamera{}; // where r puts the camera back
    float scale = 1.0f;   // LabSource::scale: the step of a light move is a quarter of it
    bool twoSidedAvailable = true;

    std::vector<Vec3> startLights; // where o puts the lights back

    int selected = 0; // the light the arrows move and the per-light views show
    WindowViews windowViews;
    bool volumesOfSelected = false; // the volume of the selected light alone
    bool frameRate = false;
    int step = 0;        // n: the frame after its first step passes (frame_passes.h); 0 live frames
    bool markers = true; // the lights' markers
    bool hud = true;     // the heads-up line

    Drag drag;
};

// The control state of a scene at start: light 0 selected, every view off but the markers and
// the heads-up line.
LabControl makeLabControl(const LabScene& scene, float scale, bool twoSidedAvailable);

// The buttons as GLUT numbers them: X's wheel buttons 4 and 5 arrive as 3 and 4.
constexpr int buttonLeft = 0;
constexpr int buttonMiddle = 1;
constexpr int buttonRight = 2;
constexpr int buttonWheelUp = 3;
constexpr int buttonWheelDown = 4;

// The special keys as GLUT numbers them (GLUT_KEY_*), named here so this code needs no GLUT
// header; window.cpp holds them against GLUT's own at compile time.
constexpr int specialKeyF1 = 0x0001; // the help, as h and ? are
constexpr int specialKeyF3 = 0x0003; // the far plane: infinite or clamped
constexpr int specialKeyF4 = 0x0004; // volumes from the silhouette or from every polygon
constexpr int specialKeyLeft = 0x0064;
constexpr int specialKeyUp = 0x0065;
constexpr int specialKeyRight = 0x0066;
constexpr int specialKeyDown = 0x0067;
constexpr int specialKeyPageUp = 0x0068;
constexpr int specialKeyPageDown = 0x0069;
constexpr int specialKeyShiftLeft = 0x0070;  // the first of freeglut's modifier keys
constexpr int specialKeySuperRight = 0x0077; // the last of them

// What a key did: the line to print (empty for none), whether the program is to end, and the
// file the window is to be written to once the frame is drawn (empty for none).
struct KeyResult
{
    std::string line;
    bool quit = false;
    std::string screenshot;
};

// What a row of the key table does.
enum class KeyAction
{
    orbit,
    pan,
    zoom,
    resetCamera,
    switchLight,
    selectLight,
    moveLight,
    resetLights,
    method,
    twoSided,
    view, // a row of windowViewTable, by its key
    volumesOfSelected,
    volumeReach,
    farPlane,
    volumesFrom,
    markers,
    hud,
    screenshot,
    step,
    frameRate,
    quit,
    truthLine, // no key: the truth view's own line
    other,     // no key: every key the table does not name
};

// One row of the lab's key table: the keys, the help overlay and the README's two key tables
// all come from it.
struct KeyRow
{
    KeyAction action;
    const char* chars;  // the typed characters that do it (letters in lower case); "" for none
    const char* keys;   // the keys as the README names them, Markdown
    const char* help;   // the help overlay's line for it; "" for none
    const char* does;   // the README's "does" column; "" for a row only of the "prints" table
    const char* prints; // the README's "prints" column
};

// The rows in the order the help and the README show them.
const std::vector<KeyRow>& keyTable();

// The README's two tables made of keyTable(): what each key does, and what each prints.
std::string keysMarkdown();
std::string keyLinesMarkdown();

// The help overlay's lines made of keyTable(), heading first.
std::vector<std::string> helpLines();

// The typed character a key stands for: letters in either case are the same key, whatever
// Shift or Caps Lock say.
unsigned char foldKey(unsigned char key);

// A key as GLUT's keyboard callback gives it. Changes the scene (method, two-sided, lights,
// camera) or the control state as the lab's keys say; every key but q and Escape has a line.
// p names a new file in the working folder after the local time, umbrascope-lab-YYYYMMDD-HHMMSS
// (with -2, -3, ... when taken), as its screenshot.
KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key);

// The screenshot's file name for a local time: umbrascope-lab-YYYYMMDD-HHMMSS.png, with "-N"
// before the extension for N > 1.
std::string screenshotName(const std::tm& local, int n);

// A key as GLUT's special callback gives it (specialKey*): the arrows and Page Up / Page Down
// move the selected light, F1 turns the help on or off as h does, F3 turns the far plane from
// infinite to clamp and back, F4 the volumes from the silhouette to every polygon and back;
// Shift, Control, Alt and Super alone do nothing and print nothing.
KeyResult pressSpecialKey(LabControl& control, LabScene& scene, int key);

// A button going down or up at (x, y). Left begins an orbit, right or shift + left a pan, each
// until that button comes up, which moves the camera to (x, y) and gives the camera line. A
// wheel button going down zooms one step and gives the camera line. Anything else: no line.
std::string pressButton(LabControl& control, LabScene& scene, int button, bool down, int x, int y,
                        bool shift);

// The pointer at (x, y) with a button held: true when a drag moved the camera there.
bool movePointer(LabControl& control, LabScene& scene, int x, int y);

// Two decimals, "0.00" for any value that would print as "-0.00".
std::string formatNumber(double value);

// "(x, y, z)" with formatNumber's numbers.
std::string formatPoint(const Vec3& p);

// "camera eye (x, y, z) target (x, y, z)".
std::string cameraLine(const Camera& camera);

// n and its noun: one for exactly 1, many for any other count ("1 pixel", "0 pixels").
std::string countOf(long n, const char* one, const char* many);

// "truth: N pixels differ (P%)" ("1 pixel differs"), P the share of pixels, two decimals.
std::string truthLine(long differ, long pixels);

// The window's first line: "lab: NAME, N polygons, closed|open, method M, N lights".
std::string startLine(const std::string& name, int polygons, bool closed, Method method,
                      int lights);

// "infinite" or "clamped".
const char* reachName(VolumeReach reach);
