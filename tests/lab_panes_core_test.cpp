// The panes' names, columns and single runs, the w, y and space keys, the eye put at a light
// and the lights' motion scaled to the scene: all without a display.
#include "lab/core/input.h"
#include "lab/core/light_motion.h"
#include "lab/core/panes.h"
#include "lab_control_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Feeds command lines, pane lists, window columns and key presses to the lab's core and compares
// the results with values worked out by hand. parse turns words into an argument vector for
// parseOptions; the options carry the pane list as text, parsePanes splits it, and paneOptions
// narrows the options to one pane's run. The key tests keep one scene and control across presses,
// so each press starts from the state the last one left. The motion test likewise carries its
// LightMotion from step to step. Bytes are compared where a value must be exact, tolerances where
// scaled floats round.
bool parse(std::vector<std::string> words, LabOptions& options, std::string& reason)
{
    // The program's name takes argument 0, as in main. It must go in before the pointers are
    // taken, since inserting can move the strings.
    words.insert(words.begin(), "umbrascope-lab");
    std::vector<char*> argv;
    // By reference: a pointer into a loop copy would dangle after its turn.
    for (std::string& word : words)
    {
        argv.push_back(word.data());
    }
    return parseOptions(int(argv.size()), argv.data(), options, reason);
}

TEST(LabPanes, NamesReadInAnyCaseAsMethodsWithOrWithoutTwoSidedOrViews)
{
    struct Row
    {
        const char* text;
        std::vector<std::string> labels;
        std::vector<PaneKind> kinds;
    };
    // The second row shows that labels come back in lower case whatever the case typed. The last
    // shows that repeats are kept, and that eight panes are still accepted.
    const Row rows[] = {
        {"zpass", {"zpass"}, {PaneKind::method}},
        {"ZFail+Two-Sided,truth", {"zfail+two-sided", "truth"}, {PaneKind::method, PaneKind::view}},
        {"auto,zpplus+two-sided,diff,count,mask",
         {"auto", "zpplus+two-sided", "diff", "count", "mask"},
         {PaneKind::method, PaneKind::method, PaneKind::view, PaneKind::view, PaneKind::view}},
        {"zpass,zpass,zpass,zpass,zpass,zpass,zpass,zpass", std::vector<std::string>(8, "zpass"),
         std::vector<PaneKind>(8, PaneKind::method)},
    };
    for (const Row& row : rows)
    {
        std::vector<Pane> panes;
        std::string reason;
        ASSERT_TRUE(parsePanes(row.text, panes, reason)) << row.text << ": " << reason;
        // Stops the test on a wrong count, as the loop below indexes labels and kinds by the
        // panes' own count.
        ASSERT_EQ(panes.size(), row.labels.size()) << row.text;
        for (std::size_t k = 0; k < panes.size(); k++)
        {
            EXPECT_EQ(panes[k].name, row.labels[k]) << row.text;
            EXPECT_EQ(panes[k].kind, row.kinds[k]) << row.text;
        }
    }

    std::vector<Pane> panes;
    std::string reason;
    ASSERT_TRUE(parsePanes("zfail+two-sided,mask,zpplus", panes, reason));
    EXPECT_EQ(panes[0].choice.method, Method::zfail);
    EXPECT_TRUE(panes[0].choice.twoSided);
    EXPECT_EQ(panes[1].view, View::mask);
    EXPECT_EQ(panes[2].choice.method, Method::zpplus);
    EXPECT_FALSE(panes[2].choice.twoSided);
}

TEST(LabPanes, WrongListsAreRefusedWithTheNames)
{
    const std::string names = "(one of zpass, zfail, auto, zpplus, each with +two-sided or not, "
                              "or truth, diff, count or mask)";
    // An empty list, a gap between commas and a trailing comma each count as a pane named ''. The
    // suffix belongs to methods alone, so it is refused after a view and on its own. Nine good
    // names fail on their number, with a message that leaves out the list of names.
    const std::pair<const char*, std::string> rows[] = {
        {"", "--panes: unknown pane '' " + names},
        {"zpass,,zfail", "--panes: unknown pane '' " + names},
        {"zpass,", "--panes: unknown pane '' " + names},
        {"zpas", "--panes: unknown pane 'zpas' " + names},
        {"truth+two-sided", "--panes: unknown pane 'truth+two-sided' " + names},
        {"+two-sided", "--panes: unknown pane '+two-sided' " + names},
        {"zpass,zpass,zpass,zpass,zpass,zpass,zpass,zpass,zpass", "--panes: 9 panes, at most 8"},
    };
    for (const auto& [text, want] : rows)
    {
        std::vector<Pane> panes;
        std::string reason;
        EXPECT_FALSE(parsePanes(text, panes, reason)) << text;
        EXPECT_EQ(reason, want) << text;
    }
}

TEST(LabPanes, WindowPixelsFallInTheirPaneAndColumnsPastTheLastInNone)
{
    // 3 panes of 201 across 604 columns: 603 to 604 are past the last pane.
    const PaneLayout layout = layoutPanes(604, 3);
    // 604 / 3 is 201, with one column left over.
    EXPECT_EQ(layout.width, 201);
    EXPECT_EQ(layout.left(2), 402);
    struct Row
    {
        int x, pane, inPane;
    };
    // The first and last column of each pane, then one column beyond either end. Column 401 is 401
    // - 201 = 200 in pane 1; column 603 is 3 * 201, where a fourth pane would start, so it gives
    // pane -1 with x 0.
    const Row rows[] = {{0, 0, 0},   {200, 0, 200}, {201, 1, 0},  {401, 1, 200},
                        {402, 2, 0}, {602, 2, 200}, {603, -1, 0}, {-1, -1, 0}};
    for (const Row& row : rows)
    {
        const PanePixel pixel = paneAt(layout, row.x, 17);
        EXPECT_EQ(pixel.pane, row.pane) << row.x;
        EXPECT_EQ(pixel.x, row.inPane) << row.x;
        // The row passes through unchanged, even when the column hits no pane.
        EXPECT_EQ(pixel.y, 17) << row.x;
    }
    // A window narrower than its panes has none to hit.
    EXPECT_EQ(paneAt(layoutPanes(2, 3), 0, 0).pane, -1);
}

TEST(LabPanes, APaneIsTheCommandLineWithItsMethodOrItsViewAtItsWidth)
{
    LabOptions options;
    std::string reason;
    ASSERT_TRUE(parse({"--method", "zpass", "--view", "count", "--snapshot", "x.png", "--size",
                       "600x300", "--panes", "zfail+two-sided,truth", "--mask-light", "1"},
                      options, reason))
        << reason;
    std::vector<Pane> panes;
    ASSERT_TRUE(parsePanes(options.panes, panes, reason));

    // The caller supplies the pane's width: 600 across 2 panes is 300. The height stays the
    // command line's.
    const LabOptions method = paneOptions(options, panes[0], 300);
    EXPECT_EQ(method.width, 300);
    EXPECT_EQ(method.height, 300);
    EXPECT_EQ(method.choice.method, Method::zfail);
    EXPECT_TRUE(method.choice.twoSided);
    EXPECT_EQ(method.view, View::count); // the command line's view, counted by the pane's method
    EXPECT_EQ(method.maskLight, 1);
    // The list is emptied so that the result describes a single run, not another frame to split.
    EXPECT_TRUE(method.panes.empty());

    const LabOptions view = paneOptions(options, panes[1], 300);
    EXPECT_EQ(view.view, View::truth);
    EXPECT_EQ(view.choice.method, Method::zpass); // the command line's method
    EXPECT_FALSE(view.choice.twoSided);
    EXPECT_TRUE(view.panes.empty());
}

TEST(LabPanes, ASnapshotsWidthMustBeAMultipleOfItsPanesAndAWindowsNeedNot)
{
    struct Row
    {
        std::vector<std::string> words;
        const char* reason; // "" when accepted
    };
    // 601 is 3 * 200 + 1, so a snapshot refuses it while a window takes it. The row with seven
    // panes gives no size and meets the default width: 600 is 7 * 85 + 5. Both ends of the frame
    // range are probed just outside, and 1000000 itself is accepted.
    const Row rows[] = {
        {{"--snapshot", "x.png", "--size", "600x200", "--panes", "zpass,zfail,truth"}, ""},
        {{"--snapshot", "x.png", "--size", "601x200", "--panes", "zpass,zfail,truth"},
         "--panes: the snapshot's width, 601, is no multiple of its 3 panes"},
        {{"--snapshot", "x.png", "--panes", "zpass,zfail,truth,mask,diff,count,auto"},
         "--panes: the snapshot's width, 600, is no multiple of its 7 panes"},
        {{"--size", "601x200", "--panes", "zpass,zfail,truth"}, ""},
        {{"--panes", "zpass", "--panes", "zfail"}, "--panes given twice"},
        {{"--panes"}, "--panes needs a list of panes"},
        {{"--animate", "-1"}, "--animate takes a frame number from 0 to 1000000: '-1'"},
        {{"--animate", "1000001"}, "--animate takes a frame number from 0 to 1000000: '1000001'"},
        {{"--animate", "1000000", "--snapshot", "x.png"}, ""},
    };
    for (const Row& row : rows)
    {
        LabOptions options;
        std::string reason;
        // The row's reason decides both checks: an empty one means the line must parse and leave
        // the reason empty too.
        EXPECT_EQ(parse(row.words, options, reason), *row.reason == '\0') << row.words[0];
        EXPECT_EQ(reason, row.reason) << row.words[0];
    }
}

// The cube's place: its box from (-1, 1, -1) to (1, 3, 1), the centre (0, 2, 0).
LabScene cubeScene()
{
    LabScene scene = twoLights();
    auto mesh = std::make_shared<LabMesh>();
    // Nothing but the box is filled in, since the camera's target is worked out from it.
    mesh->box = {{-1.0f, 1.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
    scene.mesh = mesh;
    return scene;
}

TEST(LabLightsEye, TheEyeGoesToTheSelectedLightLookingAtTheMeshsCentreAndBackExactly)
{
    LabScene scene = cubeScene();
    LabControl control = makeLabControl(scene, 1.0f, true);
    // Set after the control is made, so that going back must restore this camera and not the one
    // the scene started with.
    scene.camera = {{0.3f, 4.1f, 7.7f}, {0.1f, 1.4f, -0.2f}}; // moved since the start
    const Camera before = scene.camera;

    EXPECT_EQ(pressKey(control, scene, 'y').line,
              "camera eye (-3.00, 6.00, 2.00) target (0.00, 2.00, 0.00)");
    // The printed line rounds to two decimals; comparing the bytes also catches a difference too
    // small to show there.
    EXPECT_EQ(std::memcmp(&scene.camera.eye, &scene.lights[0], sizeof(Vec3)), 0);
    EXPECT_EQ(pressKey(control, scene, 'Y').line,
              "camera eye (0.30, 4.10, 7.70) target (0.10, 1.40, -0.20)");
    EXPECT_EQ(std::memcmp(&scene.camera, &before, sizeof(Camera)), 0);

    // The selected light's eye, not light 0's.
    pressKey(control, scene, 'l');
    // Light 1 is at (3, 5, -2), and the target is still the box's centre. The press after this one
    // goes back, so the camera equals before again for the check at the end.
    EXPECT_EQ(pressKey(control, scene, 'y').line,
              "camera eye (3.00, 5.00, -2.00) target (0.00, 2.00, 0.00)");
    pressKey(control, scene, 'y');

    // A light at the centre has no direction to look in: the camera stays.
    scene.lights[1] = {0.0f, 2.0f, 0.0f};
    EXPECT_EQ(pressKey(control, scene, 'y').line, "light 1 is at the mesh's centre");
    EXPECT_EQ(std::memcmp(&scene.camera, &before, sizeof(Camera)), 0);
    // A refused press must leave the flag off, or the next y would be taken as the way back
    // instead of a new try.
    EXPECT_FALSE(control.lightsEye);
}

TEST(LabLightsEye, TheTargetIsTheBoxsMiddleAndTheEyeTheLight)
{
    // Starts with values found nowhere in the expected result, so a component left unwritten shows
    // up.
    Camera camera{{9.0f, 9.0f, 9.0f}, {8.0f, 8.0f, 8.0f}};
    // The middles are (1 + 2) / 2 = 1.5, (-3 + 5) / 2 = 1 and (-0.5 + 0.25) / 2 = -0.125. Floats
    // hold all three exactly, which is what allows the comparison by bytes.
    const Bounds box = {{1.0f, -3.0f, -0.5f}, {2.0f, 5.0f, 0.25f}};
    ASSERT_TRUE(lightsEyeCamera({0.0f, 10.0f, -7.0f}, box, camera));
    const float got[] = {camera.eye.x,    camera.eye.y,    camera.eye.z,
                         camera.target.x, camera.target.y, camera.target.z};
    const float want[] = {0.0f, 10.0f, -7.0f, 1.5f, 1.0f, -0.125f};
    EXPECT_EQ(std::memcmp(got, want, sizeof want), 0);
}

TEST(LabPanesKeys, WSplitsTheFrameIntoItsPanesAndSpaceStartsAndPausesTheLights)
{
    LabScene scene = cubeScene();
    LabControl control = makeLabControl(scene, 1.0f, true);
    const std::pair<unsigned char, const char*> presses[] = {
        {'w', "panes on: zpass, zfail, truth"},
        {'W', "panes off"},
        {' ', "lights moving"},
        {' ', "lights paused"},
    };
    // The state expected after the press of the same index. Both flags are checked after every
    // press, so a key that disturbed the other's flag would fail.
    const bool shown[] = {true, false, false, false};
    const bool moving[] = {false, false, true, false};
    for (std::size_t k = 0; k < std::size(presses); k++)
    {
        EXPECT_EQ(pressKey(control, scene, presses[k].first).line, presses[k].second);
        EXPECT_EQ(control.panesShown, shown[k]) << k;
        EXPECT_EQ(control.animating, moving[k]) << k;
    }
    // Neither key moves a light: the window's idle steps them.
    EXPECT_EQ(std::memcmp(scene.lights.data(), twoLights().lights.data(), 2 * sizeof(Vec3)), 0);
}

TEST(LabLightMotion, ScaledPathsAreUmbrascopesTimesTheScale)
{
    // Light 0 from y = 9.1 rises past 10 at its 5th step and turns, then falls 25 steps to 5.1;
    // light 1 circles at radius 5 and keeps its y; the third light stays.
    for (const float scale : {1.0f, 2.0f, 0.5f})
    {
        // A new one for each scale: the direction and angle left by the previous 30 steps would
        // otherwise carry over.
        LightMotion motion;
        // Light 1 starts at the centre of its circle, not on it: a step places it from the angle,
        // so its radius is right from the first step on.
        std::vector<Vec3> lights = {
            {1.0f, 9.1f * scale, 2.0f}, {0.0f, 7.0f, 0.0f}, {4.0f, 4.0f, 4.0f}};
        float highest = 0.0f;
        for (int k = 0; k < 30; k++)
        {
            stepLightMotion(motion, lights, scale);
            highest = std::max(highest, lights[0].y);
            EXPECT_NEAR(std::hypot(double(lights[1].x), double(lights[1].z)), 5.0 * scale, 1e-5);
        }
        // 9.1 + 5 * 0.2 is 10.1. At scale 2 the start is 18.2, the step 0.4 and the peak 20.2.
        EXPECT_NEAR(highest, 10.1 * scale, 1e-4 * scale) << scale;
        EXPECT_FALSE(motion.rising) << scale;
        EXPECT_NEAR(lights[0].y, 5.1 * scale, 1e-4 * scale) << scale;
        // 30 steps of 0.02 radians. The scale stretches the circle but not the angle, so this
        // holds at all three scales.
        EXPECT_NEAR(motion.angle1, 0.6f, 1e-5f);
        EXPECT_NEAR(lights[1].x, 5.0 * scale * std::cos(0.6), 1e-5);
        // The components the motion must not touch. They were given unscaled and must come back
        // bit for bit at each scale.
        const float still[] = {lights[0].x, lights[0].z, lights[1].y,
                               lights[2].x, lights[2].y, lights[2].z};
        const float want[] = {1.0f, 2.0f, 7.0f, 4.0f, 4.0f, 4.0f};
        EXPECT_EQ(std::memcmp(still, want, sizeof want), 0) << scale;
    }
}
} // namespace
