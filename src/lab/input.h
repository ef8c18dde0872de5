// What the lab's keys and pointer do to the scene and the views, and the line each one prints:
// pure state changes, so every case can be checked without a display.
#pragma once

#include "lab/render.h"

#include <string>

enum class VolumeView
{
    off,
    lines,  // the sides as lines, hidden where the scene is in front
    filled, // the sides translucent
};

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

    int selected = 0; // the light the arrows move and the per-light views show
    VolumeView volumes = VolumeView::off;
    bool silhouettes = false;
    bool counts = false;
    bool truth = false;
    bool help = false;
    bool frameRate = false;
    int step = 0; // n: the frame after its first step passes (frame_passes.h); 0 live frames

    Drag drag;
};

// The control state of a scene at start: light 0 selected, every view off.
LabControl makeLabControl(const LabScene& scene, float scale, bool twoSidedAvailable);

// The buttons as GLUT numbers them: X's wheel buttons 4 and 5 arrive as 3 and 4.
constexpr int buttonLeft = 0;
constexpr int buttonMiddle = 1;
constexpr int buttonRight = 2;
constexpr int buttonWheelUp = 3;
constexpr int buttonWheelDown = 4;

// What a key did: the line to print (empty for none), and whether the program is to end.
struct KeyResult
{
    std::string line;
    bool quit = false;
};

// A key as GLUT's keyboard callback gives it. Changes the scene (method, two-sided, lights,
// camera) or the control state as the lab's keys say; every key but q and Escape has a line.
KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key);

// A key as GLUT's special callback gives it (GLUT_KEY_*): the arrows and Page Up / Page Down
// move the selected light; Shift, Control, Alt and Super alone do nothing and print nothing.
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

// "truth: N pixels differ (P%)", P the share of pixels, two decimals.
std::string truthLine(long differ, long pixels);

// "off", "lines" or "filled".
const char* volumeViewName(VolumeView view);
