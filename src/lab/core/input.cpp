// The lab's keys and pointer as state changes and status lines, apart from GLUT's callbacks.
#include "lab/core/input.h"

#include "lab/core/camera_control.h"
#include "lab/core/frame_passes.h"
#include "lab/core/objects.h"
#include "lab/core/pixel_story.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string onOff(const char* what, bool on) { return std::string(what) + (on ? " on" : " off"); }

// F1 and the help row's other keys step the help view, as h does.
std::string toggleHelp(LabControl& control)
{
    // The lookup's result is used without a null check, so the window view table must keep a row
    // for h.
    return stepWindowView(control.windowViews, *windowViewForKey('h'));
}

std::string lightLine(int light, const char* what)
{
    return "light " + std::to_string(light) + " " + what;
}

// A zoom or reset in the middle of a drag: the drag goes on from the new camera.
void rebaseDrag(LabControl& control, const Camera& camera)
{
    // draggedCamera works from the drag's start, not from the last camera. Without moving that
    // start, the next motion event would compute from the old camera and undo the zoom or reset.
    Drag& drag = control.drag;
    drag.start = camera;
    drag.startX = drag.lastX;
    drag.startY = drag.lastY;
}

// The way in for camera changes that come from a key or the wheel, which may happen while a button
// is held. It keeps a drag in progress in step and returns the status line to print.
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
    // The offset is the whole way from the drag's start, so each event's camera is computed afresh
    // from drag.start and rounding does not build up over a long drag.
    const int dx = x - drag.startX;
    const int dy = y - drag.startY;
    return drag.mode == Drag::orbit ? orbitCamera(drag.start, dx, dy)
                                    : panCamera(drag.start, dx, dy);
}

// ] and [ select, , and . turn the selected object, in a scene of objects.
std::string objectKey(LabControl& control, LabScene& scene, unsigned char key)
{
    // Serves four keys: the two that select return early, the two that turn go on below. The scene
    // without objects is settled first, because the selection takes a remainder by their number.
    const int objects = int(scene.mesh->parts.size());
    if (objects == 0)
    {
        return "no scene objects";
    }
    int& selected = control.selectedObject;
    if (key == ']' || key == '[')
    {
        // A negative selection means none. Among three objects, ] goes from -1 to (-1 + 1) % 3 = 0
        // and [ goes from -1 to 2, so the first press of either picks an end of the list; both
        // wrap round after that.
        selected = key == ']'      ? (selected + 1) % objects
                   : selected <= 0 ? objects - 1
                                   : selected - 1;
        return objectLine(selected, scene.mesh->parts[std::size_t(selected)].placed);
    }
    if (selected < 0)
    {
        return "no object selected";
    }
    // The turn is made on a copy, which placeSceneObject then takes to place the object again; the
    // part's own entry is not written here.
    SceneObject placed = scene.mesh->parts[std::size_t(selected)].placed;
    // Kept within a turn, so many presses never grow the number.
    placed.turn = std::fmod(placed.turn + (key == '.' ? 15.0f : -15.0f), 360.0f);
    // fmod keeps the sign, so the turn stays between -360 and 360, both excluded: 350 + 15 gives
    // 5, and -350 - 15 gives -5.
    placeSceneObject(scene, selected, placed);
    return objectLine(selected, placed);
}

// The row whose chars hold key, or null.
const KeyRow* rowForKey(unsigned char key)
{
    // Zero ends each chars string, so it can never stand for a key in one.
    if (key == 0)
    {
        return nullptr;
    }
    for (const KeyRow& row : keyTable())
    {
        for (const char* c = row.chars; *c; c++)
        {
            // The cast matters where char is signed: a byte above 127 would otherwise compare as a
            // negative number and never equal key. The first row that holds the character wins, so
            // a character should stand in one row only.
            if (static_cast<unsigned char>(*c) == key)
            {
                return &row;
            }
        }
    }
    return nullptr;
}

// Anything stat can reach counts as taken, a folder too. A stat that fails for whatever reason
// counts as no file.
bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A name no file in the working folder has yet, as an absolute path when the folder is known.
std::string newScreenshotPath()
{
    // The time is read once, before the search, so the names tried differ only in their number.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char folder[4096];
    // When getcwd fails, for instance because the path is longer than the buffer, the prefix is
    // empty and the name stays relative to the working folder.
    const std::string prefix = getcwd(folder, sizeof folder) ? std::string(folder) + "/" : "";
    // Tries the plain name first, then -2, -3 and so on until one is free. It only finds the name:
    // no file is made here.
    for (int n = 1;; n++)
    {
        const std::string path = prefix + screenshotName(local, n);
        if (!fileExists(path))
        {
            return path;
        }
    }
}

// A key typed after j: true when it belonged to the pass number, with its line in line; false
// when it gave the number up and is a key of its own.
bool typeJump(LabControl& control, const LabScene& scene, unsigned char key, std::string& line)
{
    // The digits live in control.jumpTo between key presses. A digit or Backspace leaves
    // control.jumping on, so the next key comes here again; every other key turns it off below.
    std::string& digits = control.jumpTo;
    if (key >= '0' && key <= '9')
    {
        // Four digits are more passes than any frame has: the rest would only overflow.
        if (digits.size() < 4)
        {
            digits += char(key);
        }
        line = "jump to " + digits;
        return true;
    }
    // Backspace may arrive as code 8 or as 127. While a number is being typed it edits that number
    // and so does not reach the step-back key. With no digits left it stays in the jump.
    if (key == '\b' || key == 127)
    {
        if (!digits.empty())
        {
            digits.pop_back();
        }
        line = digits.empty() ? "jump to" : "jump to " + digits;
        return true;
    }
    // The number ends here whatever the key is. The passes are counted now, not when j was
    // pressed, so the range matches the scene as it stands.
    control.jumping = false;
    const int passes = int(framePasses(scene).size());
    if (key == '\r' || key == '\n')
    {
        // stoi cannot throw here: digits holds one to four decimal digits, and the empty string is
        // turned to 0 first, which the range check then refuses.
        const int k = digits.empty() ? 0 : std::stoi(digits);
        if (k >= 1 && k <= passes)
        {
            control.step = k;
            line = stepLine(scene, k);
        }
        else
        {
            // The step shown stays as it was. In a frame of 7 passes, 12 gives "no pass 12 of 7",
            // and Enter with nothing typed gives "no pass given of 7".
            line = "no pass " + (digits.empty() ? std::string("given") : digits) + " of " +
                   std::to_string(passes);
        }
        digits.clear();
        return true;
    }
    digits.clear();
    if (key == 0x1b)
    {
        // Escape gives the number up rather than ending the program half-way through typing it.
        line = "jump given up";
        return true;
    }
    // The number is dropped and line left alone, and pressKey goes on to treat the key as usual:
    // j, 3, m changes the method and jumps nowhere.
    return false;
}

// The cells are written as they are, so a | inside either text would start another column.
std::string markdownRow(const std::string& a, const std::string& b)
{
    return "| " + a + " | " + b + " |\n";
}
} // namespace

// The one source for what a typed key does, the help view and both Markdown tables, so a changed
// row changes all of them. An empty chars keeps a row from being found for a typed key, an empty
// help keeps it out of helpLines, and an empty does out of keysMarkdown.
const std::vector<KeyRow>& keyTable()
{
    // The m key's lines name every method, in the order it steps through them.
    static const std::string methodHelp = "m: " + methodNameList("", "", ", ", ", ");
    // These strings are static because the method row keeps their c_str() pointers. They must be
    // built before rows, live as long as it does and never change afterwards.
    static const std::string methodDoes =
        "method: " + methodNameList("`", "`", ", ", ", ") + " in turn";
    static const std::string methodPrints = methodNameList("`method ", "`", ", ", " or ");
    // A row gives, in order, the action, the characters that trigger it, the keys as the documents
    // write them, the help view's line, what it does and what it prints. The order of the rows is
    // the order in the help and the tables.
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
         "dotted sides for depth-fail, with its caps striped (filled) or its dark cap's rim "
         "dash-dot in a darker colour through the scene (lines: on the clamp plane for a clamped "
         "volume), and hatched where the near plane lies inside its volume",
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
        {KeyAction::view, ";", "`;`", ";: shadows in their lights' colours",
         "each light's shadow tinted halfway to its light's colour (its marker's), a pixel in "
         "several lights' shadows to the mean of theirs",
         "`tint on` or `tint off`"},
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
         "its stencil counts in the count view's colours over the mesh's outline (with `c`, "
         "every pass: the counts as they stand after it), the list of the frame's passes at the "
         "top left with the current one marked, each with the fragments it drew that passed the "
         "depth test and its GPU time, the pass named on the bottom line; past the last pass, "
         "live frames again",
         "`step K of N: <pass>`, for example `step 3 of 7: light 0: back faces, depth-pass, count "
         "down`, then `steps off`"},
        {KeyAction::stepBack, "\b", "Backspace", "Backspace: one pass back",
         "steps back through the frame as `n` steps forward: one pass fewer, from live frames "
         "the last pass, from the first pass live frames again",
         "the step line, as `n` prints it"},
        {KeyAction::jump, "j", "`j`, digits, Enter", "j, digits, Enter: go to a pass",
         "goes to the pass numbered by the digits typed after it once Enter is pressed (Backspace "
         "takes the last digit off, Escape or any other key gives up)",
         "`jump to` and the digits so far, then the step line, `no pass K of N` or `jump given "
         "up`"},
        {KeyAction::view, "d", "`d`", "d: what the pass changed",
         "while stepping, the pixels whose count the pass changed: up in orange, down in blue, "
         "the mesh's outline in white over them",
         "`delta on` or `delta off`"},
        {KeyAction::panes, "w", "`w`", "w: methods side by side",
         "the frame split into panes side by side, each labelled, of the same camera and lights: "
         "those of `--panes` (on at start), else `zpass`, `zfail` and `truth`; a method's pane "
         "is the frame with the views on, `count` and `diff` the frame with `c` or `g`, `truth` "
         "and `mask` the selected light's result in grey; no heads-up line",
         "`panes on: A, B, ...` or `panes off`"},
        {KeyAction::lightsEye, "y", "`y`", "y: the eye at the light, and back",
         "puts the eye at the selected light looking at the mesh's centre (its silhouette edges "
         "then lie on the mesh's outline), and again back where it was",
         "the camera line, or `light N is at the mesh's centre`"},
        {KeyAction::animate, " ", "space", "space: lights moving or paused",
         "the lights moving as `umbrascope`'s do, or paused: light 0 up and down between y = 4 "
         "and 10, light 1 round the y axis, a step at most every 11 ms",
         "`lights moving` or `lights paused`"},
        {KeyAction::view, "h?", "`h`, `?`, F1", "h, ?, F1: this help", "these keys in the window",
         "`help on` or `help off`"},
        {KeyAction::frameRate, "f", "`f`", "f: frame rate in the title",
         "drawing continuously, the frame rate in the title",
         "`frame rate on` or `frame rate off`"},
        {KeyAction::magnifier, "\t", "Tab", "Tab: magnify the next difference",
         "with the truth view (`g`) on, a magnifier at the right shows the next pixel that "
         "differs from truth off the boundaries (bottom row first, round to the first after the "
         "last), 8 times over with its neighbours, ringed in cyan there and in the frame",
         "once the frame is drawn, `magnifier at (x, y), K of N off the boundaries` (or "
         "`magnifier: "
         "no pixel differs off the boundaries`); without the truth view, `magnifier needs the "
         "truth view (g)`"},
        {KeyAction::pipeline, "", "F2", "F2: pipeline fixed or shaders",
         "the pipeline: fixed-function GL, or shaders in an OpenGL 3.3 core profile context with "
         "the volumes extruded on the GPU (with `--method shadowmap`, shaders alone)",
         "`pipeline fixed`, `pipeline shaders`, or `pipeline shaders unavailable`"},
        {KeyAction::selectObject, "][", "`]`, `[`", "], [: select an object",
         "selects the next object of a scene (`[` the previous), outlined in cyan over "
         "everything; none at start",
         "`object N at (x, y, z) turned D` (its box's bottom centre, its turn in degrees), or "
         "`no scene objects` without `--scene`"},
        {KeyAction::moveObject, "", "Shift + arrows", "Shift + arrows: move it on the floor",
         "move the selected object on the floor along x (left -x, right +x) and z (up -z, down "
         "+z) by a quarter of the scene's unit; without `--scene`, as the arrows alone",
         "the object's line, or `no object selected`"},
        {KeyAction::turnObject, ",.", "`,` `.`", ", .: turn it",
         "turn the selected object by 15 degrees about the vertical axis through its box's "
         "centre: `.` counter-clockwise seen from above (+x towards -z), `,` clockwise",
         "the object's line, `no object selected`, or `no scene objects`"},
        {KeyAction::turntable, "z", "`z`", "z: turntable",
         "the turntable on or off: drawing continuously, the eye turns about the target by "
         "`--turntable`'s degrees each frame (1 when not given), moving to the left",
         "`turntable D degrees a frame` or `turntable off`"},
        {KeyAction::quit, "q\x1b", "`q`, Escape", "q, Esc: quit",
         "ends the program with status 0, as closing the window does", "nothing"},
        {KeyAction::pick, "", "left click", "click: a pixel's story",
         "picks the pixel under the pointer and marks it: its story for each light that is on "
         "(what the eye sees, every volume face its ray crosses, the pass that counts it and "
         "whether its depth test lets it, the counts, truth's verdict) over the frame, the crossed "
         "faces outlined, truth's shadow ray in white",
         "the camera line, then one JSON line per light that is on (as `--inspect` prints)"},
        {KeyAction::clearPick, "x", "`x`", "x: clear the picked pixel",
         "clears the picked pixel and its story", "`inspector cleared`"},
        {KeyAction::truthLine, "",
         "the truth view's first frame, and each later one whose "
         "count changed",
         "", "",
         "`truth: N pixels differ (P%)`, P the share of the window's "
         "pixels; then, when some differ off the boundaries, `truth: first off the boundaries at "
         "(x, y), ...`, the first five from the bottom row up (x, y from the bottom left)"},
        {KeyAction::other, "", "any other key", "", "",
         "`key <code> does nothing`, or `special key <code> does nothing` (GLUT's codes); a "
         "letter is the same key in either case"},
    };
    return rows;
}

// Rows with an empty does are left out: they describe lines the lab prints without a key of their
// own, and belong to keyLinesMarkdown.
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

// Takes the rows without exception, also those keysMarkdown skips. For such a row the keys field
// tells the occasion on which the line appears instead of a key.
std::string keyLinesMarkdown()
{
    std::string table = markdownRow("what", "prints") + "| --- | --- |\n";
    for (const KeyRow& row : keyTable())
    {
        table += markdownRow(row.keys, row.prints);
    }
    return table;
}

// The first line explains the shorthand the rows use. Rows without a help text add no line, so the
// result may be shorter than the table.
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

// Folds ASCII letters only: R is 82 - 65 + 97 = 114, r. Digits, punctuation, control codes and
// bytes above 127 come back unchanged.
unsigned char foldKey(unsigned char key)
{
    return key >= 'A' && key <= 'Z' ? static_cast<unsigned char>(key - 'A' + 'a') : key;
}

// tm_year counts from 1900 and tm_mon from 0, hence the two sums: January's 0 prints as 01. n = 1
// adds nothing to the name and n = 3 ends it in -3.png.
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

// Copies the camera and lights as they are at this moment, and these copies are what r and o go
// back to. Call it once the scene is set up, since later changes to the scene do not reach them.
LabControl makeLabControl(const LabScene& scene, float scale, bool twoSidedAvailable)
{
    LabControl control;
    control.startCamera = scene.camera;
    control.scale = scale;
    control.twoSidedAvailable = twoSidedAvailable;
    control.startLights = scene.lights;
    std::string unused;
    // The panes begin as the default list, so w has something to show. The text parsePanes leaves
    // in its last argument is not used.
    parsePanes(defaultPanes, control.panes, unused);
    return control;
}

// Applies one typed key: the state changes go into control and scene at once, and what is left for
// the caller comes back in the result, as a line to print, a path to write a screenshot to, or the
// wish to quit. Nothing is drawn here.
KeyResult pressKey(LabControl& control, LabScene& scene, unsigned char key)
{
    KeyResult result;
    // A number being typed comes first, or the digits 1 to 4 would switch lights. When typeJump
    // gives the key back, jumping is already off and the key goes through the table like any
    // other.
    if (control.jumping && typeJump(control, scene, key, result.line))
    {
        return result;
    }
    // Only the lookup uses the folded key. The cases below compare the typed one, which works
    // because they look at digits and punctuation, which have no case.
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
        // The row holds only 1 to 4, so light is 0 to 3 and needs no lower check. With two lights,
        // 3 gives light 2, which is reported absent.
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
    case KeyAction::selectObject:
    case KeyAction::turnObject:
        result.line = objectKey(control, scene, key);
        break;
    case KeyAction::selectLight:
        // Lights that are off are selected too, so they can be moved before they are switched on.
        // The scene must have at least one light, as the remainder by zero is undefined.
        control.selected = (control.selected + 1) % int(scene.lights.size());
        result.line = "selected light " + std::to_string(control.selected);
        break;
    case KeyAction::resetLights:
        // Only positions come back; lightOn is not touched. If the number of lights has changed
        // since the start, they stay where they are, and the line below tells their places either
        // way.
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
        // Only the path is chosen here; the caller writes the window to it after this returns.
        result.screenshot = newScreenshotPath();
        result.line = "screenshot " + result.screenshot;
        break;
    case KeyAction::step:
    {
        // One pass more each press; past the last, live frames again.
        const int passes = int(framePasses(scene).size());
        // Step 0 means live frames. With 7 passes the presses run 1 to 7 and then 0. If switching
        // a light off has left fewer passes than the current step, the next press also goes to 0.
        control.step = control.step < passes ? control.step + 1 : 0;
        result.line = stepLine(scene, control.step);
        break;
    }
    case KeyAction::stepBack:
    {
        const int passes = int(framePasses(scene).size());
        // The step is first brought down to the passes there are now: at step 7 with only 5 left,
        // it goes to 4. From live frames it goes to the last pass, and from pass 1 to 0, live
        // again.
        control.step = control.step > 0 ? std::min(control.step, passes) - 1 : passes;
        result.line = stepLine(scene, control.step);
        break;
    }
    case KeyAction::jump:
        // From now on pressKey hands each key to typeJump first. A second j in the middle of a
        // number ends up here as well, since typeJump gives it back, and starts with no digits.
        control.jumping = true;
        control.jumpTo.clear();
        result.line = "jump to";
        break;
    case KeyAction::magnifier:
        // The line, which names the pixel, comes with the frame that finds it.
        if (!control.windowViews.truth)
        {
            result.line = "magnifier needs the truth view (g)";
            break;
        }
        // Only counts the presses. magnifiedPixel turns the count into a place in the frame's list
        // of differing pixels, whose length is not known here.
        control.magnifier++;
        break;
    case KeyAction::frameRate:
        control.frameRate = !control.frameRate;
        result.line = onOff("frame rate", control.frameRate);
        break;
    case KeyAction::panes:
    {
        control.panesShown = !control.panesShown;
        result.line = control.panesShown ? "panes on: " : "panes off";
        // The loop's condition tests panesShown too, so turning the panes off prints no names.
        for (std::size_t k = 0; control.panesShown && k < control.panes.size(); k++)
        {
            result.line += (k ? ", " : "") + control.panes[k].name;
        }
        break;
    }
    case KeyAction::lightsEye:
    {
        const int light = control.selected;
        Camera atLight{};
        // The way back needs no light: it restores the saved camera even if another light was
        // selected in between.
        if (control.lightsEye)
        {
            control.lightsEye = false;
            result.line = setCamera(control, scene, control.beforeLightsEye);
        }
        else if (lightsEyeCamera(scene.lights[std::size_t(light)], scene.mesh->box, atLight))
        {
            control.lightsEye = true;
            // Saved before setCamera, which overwrites scene.camera. In the other order y would
            // save the light's view and have nothing to go back to.
            control.beforeLightsEye = scene.camera;
            result.line = setCamera(control, scene, atLight);
        }
        else
        {
            // With the light at the centre there is no direction to look in. The camera and
            // lightsEye stay as they were, so the next press tries again.
            result.line = lightLine(light, "is at the mesh's centre");
        }
        break;
    }
    case KeyAction::animate:
        control.animating = !control.animating;
        result.line = control.animating ? "lights moving" : "lights paused";
        break;
    case KeyAction::turntable:
        // A turntable of 0 means off. The angle is kept apart in turntableStep, so turning it on
        // again brings back the same speed.
        control.turntable = control.turntable == 0.0f ? control.turntableStep : 0.0f;
        result.line = control.turntable == 0.0f
                          ? "turntable off"
                          : "turntable " + formatNumber(control.turntable) + " degrees a frame";
        break;
    case KeyAction::zoom:
        // The row holds +, = and -, so whatever is not - zooms in.
        result.line = setCamera(control, scene, zoomCamera(scene.camera, key != '-'));
        break;
    case KeyAction::resetCamera:
        result.line = setCamera(control, scene, control.startCamera);
        break;
    case KeyAction::quit:
        result.quit = true;
        break;
    case KeyAction::clearPick:
        // storyDue goes with the pick, or a story still waiting to be told would be told for a
        // pixel that is no longer picked.
        control.picked = false;
        control.storyDue = false;
        result.line = clearedLine();
        break;
    // Listed one by one instead of under a default, so that a compiler that checks switches over
    // an enum can point out an action added without a case.
    case KeyAction::orbit:
    case KeyAction::pan:
    case KeyAction::pick:
    case KeyAction::moveLight:
    case KeyAction::moveObject:
    case KeyAction::farPlane:
    case KeyAction::volumesFrom:
    case KeyAction::truthLine:
    case KeyAction::other:
    case KeyAction::pipeline:
        // Rows without typed characters: never found for a key.
        break;
    }
    return result;
}

// Call once per frame; returns whether the camera changed. It waits while a button is held,
// because a drag computes the camera from its own start and would overwrite each turn at the next
// motion event.
bool turnTurntable(LabControl& control, LabScene& scene)
{
    if (control.turntable == 0.0f || control.drag.mode != Drag::none)
    {
        return false;
    }
    scene.camera = turnCamera(scene.camera, control.turntable);
    return true;
}

// Handles the keys that have no character: F1 to F4 act and return early, and what remains moves
// the selected light or is reported as doing nothing.
KeyResult pressSpecialKey(LabControl& control, LabScene& scene, int key)
{
    KeyResult result;
    // The test takes the whole range of codes between the two names, so it relies on the modifier
    // keys' codes lying together. The empty result prints no line.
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
    if (key == specialKeyF2)
    {
        // A shadow map has no fixed-function form: it keeps the shaders.
        if (control.shadersAvailable && !scene.shadowMap)
        {
            scene.pipeline =
                scene.pipeline == Pipeline::fixed ? Pipeline::shaders : Pipeline::fixed;
        }
        // Names the pipeline in force after the press, changed or not. Unavailable is said only
        // when the fixed one is in use and there are no shaders to change to; with a shadow map
        // the line keeps saying shaders.
        result.line = scene.pipeline == Pipeline::fixed && !control.shadersAvailable
                          ? "pipeline shaders unavailable"
                      : scene.pipeline == Pipeline::shaders ? "pipeline shaders"
                                                            : "pipeline fixed";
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
    // A reference into the scene, so the cases below move the light itself. control.selected must
    // be a valid index into scene.lights.
    Vec3& light = scene.lights[std::size_t(control.selected)];
    // A quarter of the scene's unit: 0.25 at scale 1, and 1 at scale 4, so a press looks about as
    // large in a big scene as in a small one.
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
        // Returns before the line about the light, which has not moved.
        result.line = "special key " + std::to_string(key) + " does nothing";
        return result;
    }
    result.line = "light " + std::to_string(control.selected) + " at ";
    result.line += formatPoint(light);
    return result;
}

// Shift changes the meaning of the four arrows only, and only in a scene with objects. The rest,
// Page Up and the function keys among them, act as they do without it.
KeyResult pressShiftSpecialKey(LabControl& control, LabScene& scene, int key)
{
    const bool arrow = key == specialKeyLeft || key == specialKeyRight || key == specialKeyUp ||
                       key == specialKeyDown;
    if (!arrow || scene.mesh->parts.empty())
    {
        return pressSpecialKey(control, scene, key);
    }
    KeyResult result;
    const int selected = control.selectedObject;
    if (selected < 0)
    {
        result.line = "no object selected";
        return result;
    }
    SceneObject placed = scene.mesh->parts[std::size_t(selected)].placed;
    const float step = 0.25f * control.scale;
    // Each arrow changes one axis and adds 0 to the other. The height is left alone, so the object
    // stays on the level it stands on.
    placed.position.x += key == specialKeyLeft ? -step : key == specialKeyRight ? step : 0.0f;
    placed.position.z += key == specialKeyUp ? -step : key == specialKeyDown ? step : 0.0f;
    placeSceneObject(scene, selected, placed);
    result.line = objectLine(selected, placed);
    return result;
}

std::string objectLine(int object, const SceneObject& placed)
{
    return "object " + std::to_string(object) + " at " + formatPoint(placed.position) + " turned " +
           formatNumber(placed.turn);
}

// Takes presses and releases alike. A press starts a drag, movePointer follows it, and the release
// here ends it and may turn it into a pick. The line is empty when there is nothing to print, as
// at the start of a drag.
std::string pressButton(LabControl& control, LabScene& scene, int button, bool down, int x, int y,
                        bool shift)
{
    Drag& drag = control.drag;
    // Handled before the drag's own tests, so the wheel also zooms while a button is held;
    // setCamera then lets the drag go on from the zoomed view.
    if (button == buttonWheelUp || button == buttonWheelDown)
    {
        // A wheel click comes as a press and a release: the press is the click.
        return down ? setCamera(control, scene, zoomCamera(scene.camera, button == buttonWheelUp))
                    : std::string();
    }
    // The first button down owns the drag. A second one pressed meanwhile is ignored, and so is
    // its release, because it is not drag.button.
    if (down && drag.mode == Drag::none && (button == buttonLeft || button == buttonRight))
    {
        // Shift is read at the press alone: letting go of it in the middle of a drag does not turn
        // a pan into an orbit.
        drag.mode = button == buttonRight || shift ? Drag::pan : Drag::orbit;
        drag.button = button;
        drag.startX = drag.lastX = x;
        drag.startY = drag.lastY = y;
        // The camera at the press is what draggedCamera adds the pointer's offset to, for every
        // event until the release.
        drag.start = scene.camera;
        return std::string();
    }
    if (!down && drag.mode != Drag::none && button == drag.button)
    {
        // The release's own position ends the drag, whatever motion events came before it.
        scene.camera = draggedCamera(drag, x, y);
        // A click is a press and release on one spot with no motion elsewhere in between. A drag
        // that wanders off and comes back to its start has moved set and picks nothing.
        const bool still = x == drag.startX && y == drag.startY && !drag.moved;
        // Only an orbit can be a click, so the right button and shift + left never pick. The
        // bounds matter because a button held down can be released outside the window.
        if (drag.mode == Drag::orbit && still && x >= 0 && y >= 0 && x < scene.width &&
            y < scene.height)
        {
            // picked marks the pixel until x clears it; storyDue asks for its story to be told.
            control.picked = control.storyDue = true;
            control.pickX = x;
            // The pointer's y counts from the top and the picked pixel's from the bottom: in a
            // window 600 high, y = 0 gives 599 and y = 599 gives 0.
            control.pickY = scene.height - 1 - y;
        }
        // Cleared last, since the camera and the click test above still read it. drag refers to
        // control.drag, so this is what ends the drag and lets the turntable turn again.
        drag = Drag{};
        return cameraLine(scene.camera);
    }
    return std::string();
}

// Returns whether the camera was set and a new frame is wanted; without a button held, motion
// changes nothing.
bool movePointer(LabControl& control, LabScene& scene, int x, int y)
{
    Drag& drag = control.drag;
    if (drag.mode == Drag::none)
    {
        return false;
    }
    // rebaseDrag takes this position as the new start when a zoom or reset comes in the middle of
    // the drag.
    drag.lastX = x;
    drag.lastY = y;
    // Once set it stays set until the drag ends, which is how pressButton tells a click from a
    // drag that returned to its start.
    drag.moved = drag.moved || x != drag.startX || y != drag.startY;
    scene.camera = draggedCamera(drag, x, y);
    return true;
}

// Two decimals for the status lines and the heads-up text alike. A small negative value such as
// -0.001 rounds to "-0.00", which is printed as "0.00" so that a value at zero does not flicker
// between two spellings.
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

// Only exactly 1 takes the singular: "1 polygon", "0 polygons", "12 polygons".
std::string countOf(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each pixel is a number y * width + x, with rows counted from the bottom. At a width of 600,
// pixel 1205 prints as (5, 2). A width below 1 gives the empty line instead of a division by zero.
std::string firstDifferencesLine(const std::vector<int>& pixels, int width)
{
    if (pixels.empty() || width < 1)
    {
        return "";
    }
    std::string line = "first off the boundaries at ";
    // Names the first namedDifferences pixels in the list's own order, so it is the caller's order
    // that decides which ones are told.
    for (std::size_t k = 0; k < pixels.size() && k < std::size_t(namedDifferences); k++)
    {
        line += (k ? ", (" : "(") + std::to_string(pixels[k] % width) + ", " +
                std::to_string(pixels[k] / width) + ")";
    }
    return line;
}

// k is the number of Tab presses, counted from 1. It wraps round the list: with 3 pixels, k = 4
// gives the first again. The list may shrink or grow between frames without k being reset. -1
// means there is nothing to magnify.
int magnifiedPixel(const std::vector<int>& pixels, int k)
{
    if (pixels.empty() || k < 1)
    {
        return -1;
    }
    return pixels[std::size_t(k - 1) % pixels.size()];
}

std::string magnifierLine(const std::vector<int>& pixels, int width, int k)
{
    const int p = magnifiedPixel(pixels, k);
    if (p < 0 || width < 1)
    {
        return "magnifier: no pixel differs off the boundaries";
    }
    // The place in the list uses the same remainder as magnifiedPixel, plus 1 to count from 1, so
    // the number and the pixel agree: k = 4 of 3 pixels reads "1 of 3".
    return "magnifier at (" + std::to_string(p % width) + ", " + std::to_string(p / width) + "), " +
           std::to_string(std::size_t(k - 1) % pixels.size() + 1) + " of " +
           std::to_string(pixels.size()) + " off the boundaries";
}

// The share is of all the window's pixels: 36 of 360000 gives "36 pixels differ (0.01%)". With no
// pixels it is 0 and nothing is divided.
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
