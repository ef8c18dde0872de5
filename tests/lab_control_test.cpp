// The lab window's pure parts: the camera's orbit, pan and zoom, the status lines, what each key
// and button does to the scene, and the truth comparison behind the truth view's count.
#include "lab/core/camera_control.h"
#include "lab/core/hud_text.h"
#include "lab/core/input.h"
#include "lab/core/screen_fit.h"
#include "lab/core/truth_compare.h"
#include "lab/core/volume_outline.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double pi = 3.14159265358979323846;

double distance(const Camera& c)
{
    return std::sqrt(std::pow(double(c.eye.x) - c.target.x, 2) +
                     std::pow(double(c.eye.y) - c.target.y, 2) +
                     std::pow(double(c.eye.z) - c.target.z, 2));
}

void expectNear(const Vec3& got, const Vec3& want, double tolerance = 1e-5)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Five units in front of the target on +z: the view's side vector is +x, its up vector +y.
const Camera front = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}};

TEST(OrbitCamera, HalfADegreePerPixelAboutTheTargetsVerticalAndInElevation)
{
    const double s89 = 5.0 * std::sin(89.0 * pi / 180.0);
    const double c89 = 5.0 * std::cos(89.0 * pi / 180.0);
    struct Case
    {
        const char* what;
        int dx, dy;
        Vec3 eye;
    };
    const Case cases[] = {
        // The scene turns with the pointer: dragged right, the eye goes round to the left (-x).
        {"right by 90 degrees", 180, 0, {-5.0f, 0.0f, 0.0f}},
        {"left by 90 degrees", -180, 0, {5.0f, 0.0f, 0.0f}},
        {"half a turn", 360, 0, {0.0f, 0.0f, -5.0f}},
        // Dragged down, the near side of the scene goes down: the eye rises.
        {"down by 30 degrees", 0, 60, {0.0f, 2.5f, float(5.0 * std::sqrt(3.0) / 2.0)}},
        {"up by 30 degrees", 0, -60, {0.0f, -2.5f, float(5.0 * std::sqrt(3.0) / 2.0)}},
        {"held at 89 degrees up", 0, 1000, {0.0f, float(s89), float(c89)}},
        {"held at 89 degrees down", 0, -1000, {0.0f, float(-s89), float(c89)}},
        // 45 degrees round to +x and 45 up: 5 cos 45 = 3.5355 across, half of it on x and z.
        {"both at once", -90, 90, {2.5f, float(5.0 * std::sqrt(0.5)), 2.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Camera got = orbitCamera(front, c.dx, c.dy);
        expectNear(got.eye, c.eye);
        expectNear(got.target, front.target, 0.0);
    }
}

TEST(OrbitCamera, KeepsTheDistanceAboutAnOffsetTarget)
{
    const Camera start = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    for (const auto& [dx, dy] : {std::pair{37, -12}, {-500, 400}, {3, 3}, {0, 0}})
    {
        const Camera got = orbitCamera(start, dx, dy);
        EXPECT_NEAR(distance(got), distance(start), 1e-5);
        expectNear(got.target, start.target, 0.0);
    }
    // No drag is no move, to float precision.
    expectNear(orbitCamera(start, 0, 0).eye, start.eye, 1e-6);
}

TEST(OrbitCamera, EyeStraightAboveIsPulledBackTo89DegreesAndEyeOnTargetStays)
{
    const Camera above = {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Camera got = orbitCamera(above, 0, 0);
    EXPECT_NEAR(std::atan2(got.eye.y, std::hypot(got.eye.x, got.eye.z)) * 180.0 / pi, 89.0, 1e-4);

    const Camera onTarget = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}};
    expectNear(orbitCamera(onTarget, 50, 50).eye, onTarget.eye, 0.0);
}

TEST(PanCamera, MovesEyeAndTargetTogetherSoTheSceneFollowsThePointer)
{
    struct Case
    {
        const char* what;
        int dx, dy;
        Vec3 move; // 0.002 x distance 5 = 0.01 per pixel
    };
    const Case cases[] = {
        {"right: the camera goes left", 100, 0, {-1.0f, 0.0f, 0.0f}},
        {"down: the camera goes up", 0, 100, {0.0f, 1.0f, 0.0f}},
        {"both", -50, -20, {0.5f, -0.2f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Camera got = panCamera(front, c.dx, c.dy);
        expectNear(got.eye,
                   {front.eye.x + c.move.x, front.eye.y + c.move.y, front.eye.z + c.move.z});
        expectNear(got.target, c.move);
    }

    // Looking straight down there is no side: sideways motion moves nothing, and nothing is NaN.
    const Camera down = {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Camera got = panCamera(down, 100, 0);
    expectNear(got.eye, down.eye, 0.0);
    expectNear(got.target, down.target, 0.0);
}

TEST(ZoomCamera, InMultipliesTheDistanceBy0_9AndOutDividesByIt)
{
    const Camera start = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    const Camera in = zoomCamera(start, true);
    EXPECT_NEAR(distance(in), distance(start) * 0.9, 1e-5);
    expectNear(in.target, start.target, 0.0);
    // Along the line to the target: the same direction.
    EXPECT_NEAR((in.eye.y - 1.5) / in.eye.z, 2.5 / 8.0, 1e-6);

    EXPECT_NEAR(distance(zoomCamera(start, false)), distance(start) / 0.9, 1e-5);
    expectNear(zoomCamera(in, false).eye, start.eye, 1e-5);

    // A step out past float's range would make the eye infinite: the camera stays.
    const Camera far = {{FLT_MAX, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    expectNear(zoomCamera(far, false).eye, far.eye, 0.0);
}

TEST(StatusLines, TwoDecimalsAndNeverMinusZero)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.00"},          {-0.0, "0.00"},    {-0.004, "0.00"},  {-0.0049999, "0.00"},
        {0.004, "0.00"},        {-0.006, "-0.01"}, {2.5, "2.50"},     {-2.75, "-2.75"},
        {1234.5678, "1234.57"}, {1e-300, "0.00"},  {-1e-300, "0.00"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(formatNumber(value), text) << value;
    }
    EXPECT_EQ(cameraLine({{-0.001f, 4.0f, 8.0f}, {0.0f, -0.0f, 1.5f}}),
              "camera eye (0.00, 4.00, 8.00) target (0.00, 0.00, 1.50)");
    EXPECT_EQ(truthLine(45379, 160000), "truth: 45379 pixels differ (28.36%)");
    EXPECT_EQ(truthLine(0, 1), "truth: 0 pixels differ (0.00%)");
}

// Two lights, the options' defaults, light 0 selected.
LabScene twoLights()
{
    LabScene scene;
    scene.lights = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}};
    scene.lightOn = {true, true};
    scene.camera = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    scene.choice.method = Method::autoSelect;
    return scene;
}

TEST(PressKey, EachKeyPrintsItsLineAndChangesWhatItNames)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    // In order, from the start state: each press and the line it prints.
    const std::pair<unsigned char, const char*> presses[] = {
        {'m', "method zpass"},
        {'m', "method zfail"},
        {'m', "method auto"},
        {'t', "two-sided on"},
        {'t', "two-sided off"},
        {'1', "light 0 off"},
        {'2', "light 1 off"},
        {'1', "light 0 on"},
        {'3', "light 2 absent"},
        {'4', "light 3 absent"},
        {'l', "selected light 1"},
        {'l', "selected light 0"},
        {'v', "volumes lines"},
        {'v', "volumes filled"},
        {'v', "volumes off"},
        {'e', "volumes infinite"},
        {'e', "volumes clamped"},
        {'s', "silhouettes on"},
        {'c', "counts on"},
        {'g', "truth on"},
        {'h', "help on"},
        {'f', "frame rate on"},
        {'s', "silhouettes off"},
        {'c', "counts off"},
        {'g', "truth off"},
        {'h', "help off"},
        {'f', "frame rate off"},
        {'+', "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"},
        {'+', "camera eye (0.00, 3.53, 6.48) target (0.00, 1.50, 0.00)"},
        {'-', "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"},
        {'r', "camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"},
        {'x', "key 120 does nothing"},
        {'@', "key 64 does nothing"},
        {0, "key 0 does nothing"},
        {13, "key 13 does nothing"},
        {255, "key 255 does nothing"},
    };
    for (const auto& [key, line] : presses)
    {
        const KeyResult result = pressKey(control, scene, key);
        EXPECT_EQ(result.line, line) << "key " << int(key);
        EXPECT_FALSE(result.quit);
    }
    EXPECT_EQ(scene.lightOn, (std::vector<bool>{true, false}));
    EXPECT_EQ(scene.choice.method, Method::autoSelect);
    EXPECT_FALSE(scene.choice.twoSided);
    EXPECT_EQ(control.volumes, VolumeView::off);
    EXPECT_EQ(scene.volumeReach, VolumeReach::clamped);

    // Mid-way states the lines name.
    pressKey(control, scene, 'm');
    EXPECT_EQ(scene.choice.method, Method::zpass);
    pressKey(control, scene, 't');
    EXPECT_TRUE(scene.choice.twoSided);
    pressKey(control, scene, 'l');
    EXPECT_EQ(control.selected, 1);
    pressKey(control, scene, 'g');
    EXPECT_TRUE(control.truth);
    pressKey(control, scene, 'e');
    EXPECT_EQ(scene.volumeReach, VolumeReach::infinite);
}

TEST(PressKey, QuitKeysPrintNothingAndEveryOtherByteHasALine)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    for (int key = 0; key < 256; key++)
    {
        const KeyResult result = pressKey(control, scene, static_cast<unsigned char>(key));
        if (key == 'q' || key == 'Q' || key == 27)
        {
            EXPECT_TRUE(result.quit);
            EXPECT_EQ(result.line, "");
        }
        else
        {
            EXPECT_FALSE(result.quit) << key;
            EXPECT_NE(result.line, "") << key;
        }
    }
}

// The keys the window adds for a learner: each its line and its state, from the start state.
TEST(PressKey, MarkersHeadsUpVolumesOfOneLightAndLightsBack)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    EXPECT_TRUE(control.markers);
    EXPECT_TRUE(control.hud);
    EXPECT_FALSE(control.volumesOfSelected);

    EXPECT_EQ(pressKey(control, scene, 'k').line, "markers off");
    EXPECT_FALSE(control.markers);
    EXPECT_EQ(pressKey(control, scene, 'b').line, "heads-up off");
    EXPECT_FALSE(control.hud);
    EXPECT_EQ(pressKey(control, scene, 'a').line, "volumes of the selected light");
    EXPECT_TRUE(control.volumesOfSelected);
    EXPECT_EQ(pressKey(control, scene, 'a').line, "volumes of every light");
    EXPECT_FALSE(control.volumesOfSelected);

    // Moved, one switched off and the other selected: o puts both back and changes nothing else.
    pressSpecialKey(control, scene, GLUT_KEY_LEFT);
    pressKey(control, scene, 'l');
    pressSpecialKey(control, scene, GLUT_KEY_PAGE_UP);
    pressKey(control, scene, '1');
    EXPECT_EQ(pressKey(control, scene, 'o').line,
              "lights at (-3.00, 6.00, 2.00), (3.00, 5.00, -2.00)");
    expectNear(scene.lights[0], {-3.0f, 6.0f, 2.0f}, 0.0);
    expectNear(scene.lights[1], {3.0f, 5.0f, -2.0f}, 0.0);
    EXPECT_EQ(scene.lightOn, (std::vector<bool>{false, true}));
    EXPECT_EQ(control.selected, 1);
}

// Caps Lock or Shift: a letter is the same key in either case, and = zooms as + does.
TEST(PressKey, UpperCaseLettersAndEqualsAreTheKeysTheyStandFor)
{
    for (unsigned char lower = 'a'; lower <= 'z'; lower++)
    {
        const unsigned char upper = static_cast<unsigned char>(lower - 'a' + 'A');
        LabScene a = twoLights();
        LabScene b = twoLights();
        LabControl ca = makeLabControl(a, 1.0f, true);
        LabControl cb = makeLabControl(b, 1.0f, true);
        const KeyResult ra = pressKey(ca, a, lower);
        const KeyResult rb = pressKey(cb, b, upper);
        if (lower == 'p')
        {
            // A new name each time: both name a screenshot.
            EXPECT_NE(rb.screenshot, "");
            continue;
        }
        if (ra.line.rfind("key ", 0) == 0)
        {
            // A letter that does nothing says so with its own code.
            EXPECT_EQ(rb.line, "key " + std::to_string(int(upper)) + " does nothing");
            continue;
        }
        EXPECT_EQ(rb.line, ra.line) << lower;
        EXPECT_EQ(rb.quit, ra.quit) << lower;
        EXPECT_EQ(b.choice, a.choice) << lower;
        EXPECT_EQ(b.volumeReach, a.volumeReach) << lower;
        EXPECT_EQ(cb.selected, ca.selected) << lower;
        EXPECT_EQ(cb.volumes, ca.volumes) << lower;
        EXPECT_EQ(cb.counts, ca.counts) << lower;
        EXPECT_EQ(cb.markers, ca.markers) << lower;
    }
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    EXPECT_EQ(pressKey(control, scene, '=').line,
              "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)");
    EXPECT_EQ(pressKey(control, scene, 'M').line, "method zpass");
    EXPECT_EQ(scene.choice.method, Method::zpass);
}

TEST(PressKey, ScreenshotNamesANewFileInTheWorkingFolderAfterTheTime)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 8;
    t.tm_sec = 7;
    EXPECT_EQ(screenshotName(t, 1), "umbrascope-lab-20261205-090807.png");
    EXPECT_EQ(screenshotName(t, 3), "umbrascope-lab-20261205-090807-3.png");

    char folderTemplate[] = "/tmp/lab_control_test.XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    std::set<std::string> taken;
    for (int i = 0; i < 3; i++)
    {
        const KeyResult result = pressKey(control, scene, 'p');
        EXPECT_EQ(result.line, "screenshot " + result.screenshot);
        EXPECT_EQ(result.screenshot.rfind(folder + "/umbrascope-lab-", 0), 0u) << result.screenshot;
        struct stat info;
        EXPECT_NE(stat(result.screenshot.c_str(), &info), 0) << "taken: " << result.screenshot;
        EXPECT_TRUE(taken.insert(result.screenshot).second);
        // The window writes it; here, taking it is enough.
        std::ofstream(result.screenshot) << "x";
    }
    for (const std::string& path : taken)
    {
        std::remove(path.c_str());
    }
    ASSERT_EQ(chdir(before), 0);
    rmdir(folder.c_str());
}

// The one key table: every typed character in one row, each row's keys answered, and the help
// and the README made of it.
TEST(KeyTable, EachCharacterOneRowAndTheHelpAndTheReadmeMadeOfIt)
{
    std::set<char> seen;
    const std::vector<std::string> help = helpLines();
    for (const KeyRow& row : keyTable())
    {
        SCOPED_TRACE(row.keys);
        for (const char* c = row.chars; *c; c++)
        {
            EXPECT_TRUE(seen.insert(*c).second) << "in two rows: " << *c;
            LabScene scene = twoLights();
            LabControl control = makeLabControl(scene, 1.0f, true);
            const KeyResult result = pressKey(control, scene, static_cast<unsigned char>(*c));
            EXPECT_TRUE(result.quit || result.line.rfind("key ", 0) != 0) << *c;
        }
        if (*row.chars)
        {
            EXPECT_NE(std::string(row.help), "");
            EXPECT_NE(std::string(row.does), "");
        }
        if (*row.help)
        {
            EXPECT_NE(std::find(help.begin(), help.end(), row.help), help.end());
        }
    }

    std::ifstream file(UMBRA_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    EXPECT_NE(readme.find(keysMarkdown()), std::string::npos)
        << "the README's key table is not keysMarkdown()'s:\n"
        << keysMarkdown();
    EXPECT_NE(readme.find(keyLinesMarkdown()), std::string::npos)
        << "the README's table of key lines is not keyLinesMarkdown()'s:\n"
        << keyLinesMarkdown();
}

TEST(PressKey, TwoSidedUnavailableAtEveryPressAndChangesNothing)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, false);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(pressKey(control, scene, 't').line, "two-sided unavailable");
        EXPECT_FALSE(scene.choice.twoSided);
    }
}

TEST(PressSpecialKey, ArrowsAndPagesMoveTheSelectedLightByAQuarterOfTheScale)
{
    LabScene scene = twoLights();
    // A mesh kept in its own coordinates: the scale is half its box's largest side.
    LabControl control = makeLabControl(scene, 2.0f, true);
    pressKey(control, scene, 'l');
    const std::pair<int, const char*> presses[] = {
        {GLUT_KEY_LEFT, "light 1 at (2.50, 5.00, -2.00)"},
        {GLUT_KEY_RIGHT, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_UP, "light 1 at (3.00, 5.00, -2.50)"},
        {GLUT_KEY_DOWN, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_PAGE_UP, "light 1 at (3.00, 5.50, -2.00)"},
        {GLUT_KEY_PAGE_DOWN, "light 1 at (3.00, 5.00, -2.00)"},
        {GLUT_KEY_PAGE_DOWN, "light 1 at (3.00, 4.50, -2.00)"},
        {GLUT_KEY_F1, "special key 1 does nothing"},
        {GLUT_KEY_HOME, "special key 106 does nothing"},
        {GLUT_KEY_INSERT, "special key 108 does nothing"},
    };
    for (const auto& [key, line] : presses)
    {
        EXPECT_EQ(pressSpecialKey(control, scene, key).line, line) << key;
    }
    expectNear(scene.lights[1], {3.0f, 4.5f, -2.0f}, 0.0);
    expectNear(scene.lights[0], {-3.0f, 6.0f, 2.0f}, 0.0);

    // Modifiers alone are no key of their own: no line, nothing moved.
    for (int key : {GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R, GLUT_KEY_CTRL_L, GLUT_KEY_ALT_R})
    {
        EXPECT_EQ(pressSpecialKey(control, scene, key).line, "") << key;
    }
    expectNear(scene.lights[1], {3.0f, 4.5f, -2.0f}, 0.0);
}

TEST(PressButton, ADragEndsWhereTheButtonComesUp)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    EXPECT_EQ(pressButton(control, scene, buttonLeft, true, 10, 10, false), "");
    EXPECT_TRUE(movePointer(control, scene, 50, 30));
    expectNear(scene.camera.eye, orbitCamera(start, 40, 20).eye, 0.0);
    // The release's position counts even when no motion event reported it.
    const std::string line = pressButton(control, scene, buttonLeft, false, 70, 40, false);
    expectNear(scene.camera.eye, orbitCamera(start, 60, 30).eye, 0.0);
    EXPECT_EQ(line, cameraLine(scene.camera));
    EXPECT_FALSE(movePointer(control, scene, 90, 90));

    struct Case
    {
        const char* what;
        int button;
        bool shift;
    };
    for (const Case& c :
         {Case{"right", buttonRight, false}, Case{"shift + left", buttonLeft, true}})
    {
        SCOPED_TRACE(c.what);
        const Camera before = scene.camera;
        pressButton(control, scene, c.button, true, 100, 100, c.shift);
        // Shift let go during the drag: still a pan.
        EXPECT_EQ(pressButton(control, scene, c.button, false, 130, 80, false),
                  cameraLine(panCamera(before, 30, -20)));
    }
}

TEST(PressButton, WheelZoomsOnPressOtherButtonsOnlyEndTheirOwnDrag)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    EXPECT_EQ(pressButton(control, scene, buttonWheelUp, true, 5, 5, false),
              cameraLine(zoomCamera(start, true)));
    EXPECT_EQ(pressButton(control, scene, buttonWheelUp, false, 5, 5, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonWheelDown, true, 5, 5, false),
              cameraLine(zoomCamera(zoomCamera(start, true), false)));
    EXPECT_EQ(pressButton(control, scene, buttonMiddle, true, 5, 5, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonMiddle, false, 5, 5, false), "");
    EXPECT_FALSE(movePointer(control, scene, 9, 9));

    // During an orbit, another button neither pans nor ends it.
    const Camera before = scene.camera;
    pressButton(control, scene, buttonLeft, true, 0, 0, false);
    EXPECT_EQ(pressButton(control, scene, buttonRight, true, 0, 0, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonRight, false, 20, 0, false), "");
    EXPECT_EQ(pressButton(control, scene, buttonLeft, false, 20, 0, false),
              cameraLine(orbitCamera(before, 20, 0)));
}

TEST(PressButton, AZoomDuringADragIsKeptAndTheDragGoesOnFromIt)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;

    pressButton(control, scene, buttonLeft, true, 0, 0, false);
    movePointer(control, scene, 40, 0);
    const Camera turned = scene.camera;
    pressKey(control, scene, '+');
    const Camera zoomed = zoomCamera(turned, true);
    expectNear(scene.camera.eye, zoomed.eye, 0.0);

    // Released where the zoom happened: the zoom stays; further on, the orbit goes on from it.
    movePointer(control, scene, 40, 0);
    expectNear(scene.camera.eye, zoomed.eye, 1e-5);
    pressButton(control, scene, buttonLeft, false, 60, 0, false);
    expectNear(scene.camera.eye, orbitCamera(zoomed, 20, 0).eye, 0.0);
    EXPECT_NEAR(distance(scene.camera), distance(start) * 0.9, 1e-5);
}

// A 4 x 3 image: the light reaches the left two columns, not the right two.
//   row 2:  L L S S
//   row 1:  L L S S
//   row 0:  L L S S
// Columns 1 and 2 border the shadow's edge; columns 0 and 3 are off the boundary.
TEST(CompareWithTruth, CountsEveryDisagreementAndThoseOffTheBoundariesApart)
{
    TruthImage truth;
    truth.width = 4;
    truth.height = 3;
    truth.surface.assign(12, surfaceFloor);
    truth.lit.clear();
    for (int row = 0; row < 3; row++)
    {
        truth.lit.insert(truth.lit.end(), {maskLit, maskLit, maskShadow, maskShadow});
    }
    std::vector<unsigned char> mask = truth.lit;
    mask[0] = maskShadow;  // (0, 0): off the boundary
    mask[2] = maskLit;     // (2, 0): on it
    mask[11] = maskUnseen; // (3, 2): off it

    const TruthComparison got = compareWithTruth(mask, truth);
    EXPECT_EQ(got.differ, 3);
    EXPECT_EQ(got.offBoundary, 2);
    EXPECT_EQ(got.offBoundary, disagreements(mask, truth, true));
    ASSERT_EQ(got.overlay.size(), 48u);
    const auto rgba = [&](int p)
    { return std::vector<unsigned char>(&got.overlay[p * 4], &got.overlay[p * 4 + 4]); };
    EXPECT_EQ(rgba(0), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(rgba(2), (std::vector<unsigned char>{150, 0, 150, 255}));
    EXPECT_EQ(rgba(11), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(rgba(1), (std::vector<unsigned char>{0, 0, 0, 0}));

    // A mask of the wrong size compares nothing.
    EXPECT_EQ(compareWithTruth(std::vector<unsigned char>(5), truth).differ, 0);
}

// Six pixels a character: what the fitting sees of a font.
int sixEach(const std::string& s) { return 6 * int(s.size()); }

HudFacts bunnyFacts()
{
    HudFacts f;
    f.mesh = "bunny00.off";
    f.polygons = 75408;
    f.choice.method = Method::zpass;
    f.lights = {{true, {Depth::pass, false}, 2993}, {true, {Depth::pass, false}, 2682}};
    f.frameMs = 94.7;
    f.countingMs = 19.66;
    f.litMs = 15.43;
    f.truth = true;
    f.truthOffBoundary = 8488;
    f.truthDiffer = 9120;
    return f;
}

TEST(FitHudText, FullLinesWhereTheyFitShorterOnesWrappedOrCutWhereTheyDoNot)
{
    const HudFacts f = bunnyFacts();
    const std::array<std::string, 3> full = hudText(f);
    EXPECT_EQ(fitHudText(f, 1200, sixEach), std::vector<std::string>(full.begin(), full.end()));

    for (const int width : {640, 320, 200, 120, 40})
    {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = fitHudText(f, width, sixEach);
        ASSERT_FALSE(lines.empty());
        std::string all;
        for (const std::string& line : lines)
        {
            EXPECT_LE(sixEach(line), width - 12) << line;
            all += line + "\n";
        }
        if (width >= 200)
        {
            // Nothing cut: every figure of the short text is on some line.
            for (const char* figure :
                 {"bunny00.off", "75408", "2993", "2682", "8488/9120", "94.7 ms", "GPU 19.7+15.4"})
            {
                EXPECT_NE(all.find(figure), std::string::npos) << figure << " in\n" << all;
            }
        }
    }
    // The README's worked example: 320 wide, three lines, as the band has room for.
    EXPECT_EQ(fitHudText(f, 320, sixEach).size(), 3u);
    const std::vector<std::string> narrow = fitHudText(f, 120, sixEach);
    EXPECT_NE(narrow[0].find("..."), std::string::npos) << narrow[0];
}

// The session's reach on the first line, what each light was counted with on the second: a
// light the session clamps may still have been counted infinite.
TEST(HudText, TheVolumesReachAsAskedAndAsEachLightWasCounted)
{
    HudFacts f = bunnyFacts();
    f.volumes = VolumeReach::clamped;
    f.lights[0].reach = VolumeReach::clamped;
    f.lights[1].reach = VolumeReach::infinite;
    const std::array<std::string, 3> full = hudText(f);
    EXPECT_EQ(full[0],
              "bunny00.off, 75408 polygons | method zpass, two-sided off, volumes clamped");
    EXPECT_EQ(full[1], "L0: zpass, clamped, 2993 edges | L1: zpass, infinite, 2682 edges");
    f.volumes = VolumeReach::infinite;
    EXPECT_EQ(shortHudText(f)[0], "bunny00.off, 75408 polys | zpass, infinite");
}

TEST(FontText, Latin1AsItsBytesOtherCharactersAndBadBytesEscaped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bunny00.off", "bunny00.off"},
        {"caf\xc3\xa9.off", "caf\xe9.off"},           // e acute: the font has it
        {"\xc2\xa0\xc3\xbf", "\xa0\xff"},             // the ends of Latin-1's upper half
        {"\xe6\x97\xa5.stl", "\\u{65E5}.stl"},        // three bytes, no glyph
        {"\xf0\x9f\x90\x87", "\\u{1F407}"},           // four bytes
        {"\xc2\x85", "\\u{0085}"},                    // a C1 control
        {"a\nb\x7f", "a\\x0Ab\\x7F"},                 // control bytes
        {"\xff.off", "\\xFF.off"},                    // never UTF-8
        {"\xc0\xaf", "\\xC0\\xAF"},                   // an overlong slash
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xe6\x97", "\\xE6\\x97"},                   // cut short
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& [in, out] : cases)
    {
        EXPECT_EQ(fontText(in), out) << in;
    }
}

TEST(FitToScreen, ScaledByOneFactorUntilBothSidesFit)
{
    struct Case
    {
        int w, h, sw, sh, wantW, wantH;
    };
    const Case cases[] = {
        {600, 600, 1280, 1024, 600, 600},     // fits
        {1280, 1024, 1280, 1024, 1280, 1024}, // exactly
        {3000, 500, 1280, 1024, 1280, 213},   // too wide
        {500, 3000, 1280, 1024, 170, 1024},   // too tall
        {8192, 8192, 1280, 1024, 1024, 1024}, // both: the height limits
        {1, 8192, 1280, 1024, 1, 1024},       // never below 1
        {4000, 4000, 0, 0, 4000, 4000},       // no screen known
    };
    for (const Case& c : cases)
    {
        int w = c.w;
        int h = c.h;
        fitToScreen(w, h, c.sw, c.sh);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(DriverNotice, OnlyMesasVblankLine)
{
    EXPECT_TRUE(isDriverNotice(
        "ATTENTION: default value of option vblank_mode overridden by environment.\n"));
    EXPECT_FALSE(isDriverNotice("ATTENTION: default value of option mesa_glthread overridden\n"));
    EXPECT_FALSE(isDriverNotice("umbrascope-lab: the window has no stencil buffer\n"));
    EXPECT_FALSE(isDriverNotice(" ATTENTION: default value of option vblank_mode overridden\n"));
}

// The fitted cube, [-1, 1] x [1, 3] x [-1, 1], and the lab's default lights and eye: which
// lights a clamped session counts clamped, method by method.
TEST(VolumeReach, ClampedForEachLightWhereItCountsAsTheInfiniteVolume)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    LabScene scene = makeLabScene(cube, Orientation::outwardCw, LabOptions());
    const Counting pass = {Depth::pass, false};
    const Counting fail = {Depth::fail, false};
    struct Case
    {
        const char* name;
        Camera camera;
        Vec3 light0;
        VolumeReach session;
        Counting counting;
        VolumeReach want;
    };
    const Camera start = scene.camera;
    // Under the floor, inside light 0's infinite volume, looking up at the cube.
    const Camera under = {{1.5f, -1.0f, -1.0f}, {1.5f, 2.0f, -1.5f}};
    const Camera high = {{0.0f, 40.0f, 0.1f}, {0.0f, 0.0f, 0.0f}};
    const Case cases[] = {
        {"default, depth-pass", start, scene.lights[0], VolumeReach::clamped, pass,
         VolumeReach::clamped},
        {"default, depth-fail", start, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::clamped},
        {"asked infinite", start, scene.lights[0], VolumeReach::infinite, fail,
         VolumeReach::infinite},
        {"light under the top",
         start,
         {-3.0f, 2.9f, 2.0f},
         VolumeReach::clamped,
         fail,
         VolumeReach::infinite},
        {"under the floor, depth-pass", under, scene.lights[0], VolumeReach::clamped, pass,
         VolumeReach::infinite},
        {"under the floor, depth-fail", under, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::clamped},
        {"too high to part floor and plane", high, scene.lights[0], VolumeReach::clamped, fail,
         VolumeReach::infinite},
    };
    for (const Case& c : cases)
    {
        scene.camera = c.camera;
        scene.lights[0] = c.light0;
        scene.volumeReach = c.session;
        EXPECT_EQ(reachForLight(scene, 0, c.counting), c.want) << c.name;
    }
}

// The unit cube's top face lit by a light straight above it, seen from the front: the front side
// faces the eye, the other three face away, so the outline's edges to infinity leave from the
// front two corners only.
TEST(VolumeOutline, TheSilhouetteAndTheSidesEdgesOnlyWhereTheOutlineFolds)
{
    const std::vector<Vec3> positions = {
        {-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f}};
    // The top face runs 0 1 2 3 counter-clockwise from above: each edge a -> b the same way.
    const std::vector<int> silhouette = {0, 1, 1, 2, 2, 3, 3, 0};
    const Vec3 light = {0.0f, 5.0f, 0.0f};
    const std::vector<float> lines =
        volumeOutline(positions, silhouette, light, {0.0f, 0.5f, 10.0f}, VolumeReach::infinite);

    ASSERT_EQ(lines.size(), 8u * 6u);
    for (int k = 0; k < 4; k++)
    {
        const Vec3& a = positions[std::size_t(silhouette[std::size_t(2 * k)])];
        const Vec3& b = positions[std::size_t(silhouette[std::size_t(2 * k + 1)])];
        const std::vector<float> want = {a.x, a.y, a.z, 1.0f, b.x, b.y, b.z, 1.0f};
        EXPECT_EQ(std::vector<float>(lines.begin() + 8 * k, lines.begin() + 8 * k + 8), want) << k;
    }
    const std::vector<float> edges(lines.begin() + 32, lines.end());
    const std::vector<float> want = {-1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -4.0f, 1.0f, 0.0f,
                                     1.0f,  1.0f, 1.0f, 1.0f, 1.0f,  -4.0f, 1.0f, 0.0f};
    EXPECT_EQ(edges, want);

    // Clamped, the same edges end where their rays from the light meet the plane under the
    // floor: 5.05 / 4 of the way from the light through the corner.
    const std::vector<float> clamped =
        volumeOutline(positions, silhouette, light, {0.0f, 0.5f, 10.0f}, VolumeReach::clamped);
    ASSERT_EQ(clamped.size(), lines.size());
    EXPECT_EQ(std::vector<float>(clamped.begin(), clamped.begin() + 32),
              std::vector<float>(lines.begin(), lines.begin() + 32));
    const float y = float(clampedFloorY);
    const std::vector<float> wantClamped = {-1.0f, 1.0f, 1.0f, 1.0f, -1.2625f, y, 1.2625f, 1.0f,
                                            1.0f,  1.0f, 1.0f, 1.0f, 1.2625f,  y, 1.2625f, 1.0f};
    EXPECT_EQ(std::vector<float>(clamped.begin() + 32, clamped.end()), wantClamped);

    // From straight above the light every side faces away: no fold, no edge to infinity.
    EXPECT_EQ(
        volumeOutline(positions, silhouette, light, {0.0f, 50.0f, 0.0f}, VolumeReach::infinite)
            .size(),
        32u);

    // An open chain ends at both its ends; a second end along the same direction from the light
    // (twice as far) adds nothing.
    const std::vector<Vec3> chain = {
        {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, {3.0f, 1.0f, 0.0f}};
    const std::vector<float> open =
        volumeOutline(chain, {0, 1, 2, 3}, light, {0.0f, 1.0f, 10.0f}, VolumeReach::infinite);
    EXPECT_EQ(open.size(), 8u * 5u);
}
} // namespace
