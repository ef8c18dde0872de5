// What the lab's keys and pointer do to the scene and the views, and the line each one prints:
// pure state changes, so every case can be checked without a display.
#pragma once

#include "lab/core/panes.h"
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
    bool moved = false; // a motion away from the start came since: no click
    Camera start{};
};

// The window's state beside the scene's: the selection, the views and what the GL offers.
struct LabControl
{
    Camera startCamera{}; // where r puts the camera back
    float scale = 1.0f;   // LabSource::scale: the step of a light move is a quarter of it
    bool twoSidedAvailable = true;
    bool shadersAvailable = true; // F2 can bring the shader pipeline: a core context is made

    std::vector<Vec3> startLights; // where o puts the lights back

    int selected = 0; // the light the arrows move and the per-light views show
    // The scene object ] and [ select, Shift + arrows move and , . turn, outlined; -1: none.
    int selectedObject = -1;
    WindowViews windowViews;
    bool volumesOfSelected = false; // the volume of the selected light alone
    bool frameRate = false;
    int step = 0; // n: the frame after its first step passes (frame_passes.h); 0 live frames
    bool jumping = false; // j pressed: digits are a pass number until Enter
    std::string jumpTo;   // the digits typed since j
    bool markers = true;  // the lights' markers
    bool hud = true;      // the heads-up line
    int magnifier = 0;    // Tab: the truth view's k-th pixel off the boundaries magnified; 0 none

    std::vector<Pane> panes;  // what w splits the frame into
    bool panesShown = false;  // the frame split into panes
    bool lightsEye = false;   // y put the eye at the selected light
    Camera beforeLightsEye{}; // where y puts the camera back
    bool animating = false;   // the lights moving (space)
    float turntable = 0.0f;   // z: degrees the eye turns each frame, drawing continuously; 0 still
    float turntableStep = 1.0f; // what z turns it on at: --turntable's degrees, else 1

    Drag drag;

    // The inspector: a left click without a drag picks a window pixel (from the bottom left),
    // whose story is shown and, the frame after the click (storyDue), printed; x clears it.
    bool picked = false;
    int pickX = 0, pickY = 0;
    bool storyDue = false;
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
constexpr int specialKeyF2 = 0x0002; // the pipeline, fixed or shaders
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
    stepBack,
    jump,
    frameRate,
    panes,
    lightsEye,
    animate,
    magnifier,
    pipeline, // F2: no typed character
    turntable,
    quit,
    selectObject, // a scene's objects: ] next, [ previous
    moveObject,   // Shift + arrows, through pressShiftSpecialKey
    turnObject,   // , and .
    pick,         // no key: a left click without a drag
    clearPick,    // x: the inspector off
    truthLine,    // no key: the truth view's own line
    other,        // no key: every key the table does not name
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
// After j, digits, Backspace (the last digit off) and Enter (the jump) type a pass number and
// Escape gives it up; any other key gives it up and does what it does.
// p names a new file in the working folder after the local time, umbrascope-lab-YYYYMMDD-HHMMSS
// (with -2, -3, ... when taken), as its screenshot.
KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key);

// The screenshot's file name for a local time: umbrascope-lab-YYYYMMDD-HHMMSS.png, with "-N"
// before the extension for N > 1.
std::string screenshotName(const std::tm& local, int n);

// One frame's turn of the turntable: the camera turned by control.turntable degrees about its
// target (turnCamera), unless a drag is in progress, which sets the camera itself. True when
// it moved.
bool turnTurntable(LabControl& control, LabScene& scene);

// A key as GLUT's special callback gives it (specialKey*): the arrows and Page Up / Page Down
// move the selected light, F1 turns the help on or off as h does, F2 switches the pipeline
// (the scene's shadow map keeps it on shaders), F3 turns the far plane from infinite to clamp
// and back, F4 the volumes from the silhouette to every polygon and back; Shift, Control, Alt
// and Super alone do nothing and print nothing.
KeyResult pressSpecialKey(LabControl& control, LabScene& scene, int key);

// A special key typed with Shift: in a scene of objects the arrows move the selected object
// on the floor by a quarter of the scene's unit (left -x, right +x, up -z, down +z); any other
// key, or any key without objects, as pressSpecialKey.
KeyResult pressShiftSpecialKey(LabControl& control, LabScene& scene, int key);

// "object N at (x, y, z) turned D": its box's bottom centre and its turn in degrees.
std::string objectLine(int object, const SceneObject& placed);

// A button going down or up at (x, y). Left begins an orbit, right or shift + left a pan, each
// until that button comes up, which moves the camera to (x, y) and gives the camera line. A
// left orbit that comes up where it went down with no motion between is a click besides: it
// picks the pixel under it (y counted from the top, as GLUT gives it) for the inspector, its
// story due. A wheel button going down zooms one step and gives the camera line. Anything
// else: no line.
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

// How many of the pixels that differ off the boundaries firstDifferencesLine names.
constexpr int namedDifferences = 5;

// "first off the boundaries at (x, y), (x, y), ...": the first namedDifferences of pixels
// (TruthComparison::offBoundaryPixels of an image width wide), x and y from the bottom left;
// "" for none. After "truth: " in the window, after "diff: " for a snapshot.
std::string firstDifferencesLine(const std::vector<int>& pixels, int width);

// The pixel the magnifier shows at its k-th step (k from 1): the k-th of pixels
// (TruthComparison::offBoundaryPixels), going round from the first after the last; -1 for none.
int magnifiedPixel(const std::vector<int>& pixels, int k);

// "magnifier at (x, y), K of N off the boundaries" for magnifiedPixel(pixels, k) in an image
// width wide, K its place among the N; "magnifier: no pixel differs off the boundaries" for
// none.
std::string magnifierLine(const std::vector<int>& pixels, int width, int k);

// The window's first line: "lab: NAME, N polygons, closed|open, method M, N lights".
std::string startLine(const std::string& name, int polygons, bool closed, Method method,
                      int lights);

// "infinite" or "clamped".
const char* reachName(VolumeReach reach);
