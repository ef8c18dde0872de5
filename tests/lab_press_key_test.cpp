// What each typed key does to the scene and the control state, and the line it prints.
#include "lab/core/camera_control.h"
#include "lab/core/input.h"
#include "lab_control_fixture.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// One scene and one control carry through the whole table, so each expected line depends on the
// presses above it. A row inserted or moved changes what later rows must print: the first m gives
// zpplus only because the start method is auto.
TEST(PressKey, EachKeyPrintsItsLineAndChangesWhatItNames)
{
    LabScene scene = twoLights();
    // The second argument is the turntable's step in degrees, the third whether two-sided counting
    // is available; with false, the t rows would print "two-sided unavailable".
    LabControl control = makeLabControl(scene, 1.0f, true);
    // In order, from the start state: each press and the line it prints.
    const std::pair<unsigned char, const char*> presses[] = {
        {'m', "method zpplus"},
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
        {'?', "help on"}, // the help's other key
        {'h', "help off"},
        {'f', "frame rate off"},
        {'+', "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"},
        {'+', "camera eye (0.00, 3.53, 6.48) target (0.00, 1.50, 0.00)"},
        {'-', "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"},
        {'r', "camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"},
        {'x', "inspector cleared"},
        {'u', "key 117 does nothing"},
        {'@', "key 64 does nothing"},
        {0, "key 0 does nothing"},
        {13, "key 13 does nothing"},
        {255, "key 255 does nothing"},
    };
    for (const auto& [key, line] : presses)
    {
        const KeyResult result = pressKey(control, scene, key);
        // The key is cast to int so that a failure names bytes such as 0, 13 and 255 by number
        // rather than as unprintable characters.
        EXPECT_EQ(result.line, line) << "key " << int(key);
        EXPECT_FALSE(result.quit);
    }
    // Key 1 was pressed twice and 2 once, so light 0 is back on and light 1 stays off. Keys 3 and
    // 4 named absent lights and must not lengthen the list.
    EXPECT_EQ(scene.lightOn, (std::vector<bool>{true, false}));
    // Four presses of m go round the whole cycle: zpplus, zpass, zfail and auto again.
    EXPECT_EQ(scene.choice.method, Method::autoSelect);
    EXPECT_FALSE(scene.choice.twoSided);
    EXPECT_EQ(control.windowViews.volumes, VolumeView::off);
    EXPECT_EQ(scene.volumeReach, VolumeReach::clamped);

    // Mid-way states the lines name.
    pressKey(control, scene, 'm');
    EXPECT_EQ(scene.choice.method, Method::zpplus);
    pressKey(control, scene, 't');
    EXPECT_TRUE(scene.choice.twoSided);
    pressKey(control, scene, 'l');
    // Light 1 is still off here: a light can be selected without being on.
    EXPECT_EQ(control.selected, 1);
    pressKey(control, scene, 'g');
    EXPECT_TRUE(control.windowViews.truth);
    pressKey(control, scene, 'e');
    EXPECT_EQ(scene.volumeReach, VolumeReach::infinite);
}

// z turns the turntable on at its step and off; each frame then turns the eye, but not while a
// drag holds the camera.
TEST(PressKey, TurntableTurnsTheEyeEachFrameButNotUnderADrag)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const Camera start = scene.camera;
    // The turntable starts off, and false reports that the eye did not turn.
    EXPECT_FALSE(turnTurntable(control, scene));
    EXPECT_EQ(pressKey(control, scene, 'z').line, "turntable 1.00 degrees a frame");
    ASSERT_TRUE(turnTurntable(control, scene));
    expectNear(scene.camera.eye, turnCamera(start, 1.0).eye, 0.0);
    ASSERT_TRUE(turnTurntable(control, scene));
    // Turns accumulate from the current eye. The expected value is two turns of 1 degree, not one
    // of 2, because the tolerance is 0 and the two could round differently.
    expectNear(scene.camera.eye, turnCamera(turnCamera(start, 1.0), 1.0).eye, 0.0);

    const Camera turned = scene.camera;
    // The button going down is enough to hold the camera; no motion is needed.
    pressButton(control, scene, buttonLeft, true, 10, 10, false);
    EXPECT_FALSE(turnTurntable(control, scene));
    expectNear(scene.camera.eye, turned.eye, 0.0);
    // Without this release the drag would still hold the camera: the check after Z would pass for
    // the wrong reason, and the later turn by -2.5 would not happen.
    pressButton(control, scene, buttonLeft, false, 10, 10, false);

    EXPECT_EQ(pressKey(control, scene, 'Z').line, "turntable off");
    EXPECT_FALSE(turnTurntable(control, scene));
    control.turntableStep = -2.5f; // --turntable -2.5
    EXPECT_EQ(pressKey(control, scene, 'z').line, "turntable -2.50 degrees a frame");
    turnTurntable(control, scene);
    // One turn from the eye saved before the drag: neither the still drag nor the frame with the
    // turntable off moved it.
    expectNear(scene.camera.eye, turnCamera(turned, -2.5).eye, 0.0);
}

TEST(PressKey, QuitKeysPrintNothingAndEveryOtherByteHasALine)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never reach
    // 256. State carries over from key to key, and keys after Escape (27) must still answer.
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
    // Markers and the heads-up start on, so their first press turns them off; the volumes of one
    // light start off.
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
    // Selecting light 1 between the two special keys lets each light be moved once before o is
    // tried.
    pressKey(control, scene, 'l');
    pressSpecialKey(control, scene, GLUT_KEY_PAGE_UP);
    pressKey(control, scene, '1');
    EXPECT_EQ(pressKey(control, scene, 'o').line,
              "lights at (-3.00, 6.00, 2.00), (3.00, 5.00, -2.00)");
    expectNear(scene.lights[0], {-3.0f, 6.0f, 2.0f}, 0.0);
    expectNear(scene.lights[1], {3.0f, 5.0f, -2.0f}, 0.0);
    // Light 0, switched off by key 1, stays off: o restores positions only.
    EXPECT_EQ(scene.lightOn, (std::vector<bool>{false, true}));
    EXPECT_EQ(control.selected, 1);
}

// Caps Lock or Shift: a letter is the same key in either case, and = zooms as + does.
TEST(PressKey, UpperCaseLettersAndEqualsAreTheKeysTheyStandFor)
{
    for (unsigned char lower = 'a'; lower <= 'z'; lower++)
    {
        const unsigned char upper = static_cast<unsigned char>(lower - 'a' + 'A');
        // Fresh scenes for each letter give both cases the same start and keep one letter's effect
        // out of the next.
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
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. For u the lines differ by code: 117 for u, 85 for U.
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
        EXPECT_EQ(cb.windowViews.volumes, ca.windowViews.volumes) << lower;
        EXPECT_EQ(cb.windowViews.counts, ca.windowViews.counts) << lower;
        EXPECT_EQ(cb.markers, ca.markers) << lower;
    }
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    // The eye starts at (0, 4, 8), which is (0, 2.5, 8) from the target; 0.9 of that is (0, 2.25,
    // 7.2), and adding the target's height of 1.5 gives 3.75.
    EXPECT_EQ(pressKey(control, scene, '=').line,
              "camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)");
    EXPECT_EQ(pressKey(control, scene, 'M').line, "method zpplus");
    EXPECT_EQ(scene.choice.method, Method::zpplus);
}

TEST(PressKey, ScreenshotNamesANewFileInTheWorkingFolderAfterTheTime)
{
    // Years count from 1900 and months from 0, so 11 is December. The single-digit day and time
    // values show that the name pads them to two digits.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 8;
    t.tm_sec = 7;
    // The first attempt has no suffix; later ones append their number.
    EXPECT_EQ(screenshotName(t, 1), "umbrascope-lab-20261205-090807.png");
    EXPECT_EQ(screenshotName(t, 3), "umbrascope-lab-20261205-090807-3.png");

    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char folderTemplate[] = "/tmp/lab_press_key_test.XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    // The working folder belongs to the whole process, so it is saved here and restored for the
    // tests that follow.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, true);
    std::set<std::string> taken;
    // Presses this close together can fall in the same second, where the time alone would give
    // equal names.
    for (int i = 0; i < 3; i++)
    {
        const KeyResult result = pressKey(control, scene, 'p');
        EXPECT_EQ(result.line, "screenshot " + result.screenshot);
        EXPECT_EQ(result.screenshot.rfind(folder + "/umbrascope-lab-", 0), 0u) << result.screenshot;
        struct stat info;
        // A nonzero stat means nothing exists at that path yet.
        EXPECT_NE(stat(result.screenshot.c_str(), &info), 0) << "taken: " << result.screenshot;
        EXPECT_TRUE(taken.insert(result.screenshot).second);
        // The window writes it; here, taking it is enough.
        std::ofstream(result.screenshot) << "x";
    }
    for (const std::string& path : taken)
    {
        // rmdir removes only an empty folder, so the files go first.
        std::remove(path.c_str());
    }
    ASSERT_EQ(chdir(before), 0);
    rmdir(folder.c_str());
}

TEST(PressKey, TwoSidedUnavailableAtEveryPressAndChangesNothing)
{
    LabScene scene = twoLights();
    LabControl control = makeLabControl(scene, 1.0f, false);
    // The second press shows that the refusal is repeated and that no hidden toggle built up.
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(pressKey(control, scene, 't').line, "two-sided unavailable");
        EXPECT_FALSE(scene.choice.twoSided);
    }
}
} // namespace
