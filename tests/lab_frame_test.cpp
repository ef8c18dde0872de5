// The lab's frame pass by pass: the list of passes and their names, the step key, and on real
// Mesa (EGL, no X server) the frame as it stands after each pass against the whole frame, each
// light's counts counted alone and the ambient pass alone.
#include "lab/core/frame_passes.h"
#include "lab/core/overlay_layout.h"
#include "lab/core/tint.h"
#include "lab/gl/frame.h"
#include "lab/gl/headless.h"
#include "lab/gl/hud.h"
#include "lab/gl/markers.h"
#include "lab/gl/near_inside.h"
#include "lab/gl/pixel_stories.h"
#include "lab/gl/snapshot.h"
#include "shadow/eye_inside.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int size = 300;

LabSource cube()
{
    LabSource source;
    std::string reason;
    EXPECT_TRUE(loadLabSource(LabOptions{}, source, reason)) << reason;
    return source;
}

LabScene sceneOf(const LabSource& source, Method method, bool twoSided)
{
    LabOptions options;
    options.width = options.height = size;
    options.choice = {method, twoSided};
    return makeLabScene(source.mesh, source.report.orientation, options);
}

std::vector<std::string> names(const LabScene& scene)
{
    std::vector<std::string> out;
    for (const FramePass& pass : framePasses(scene))
    {
        out.push_back(passName(pass, scene.choice.twoSided));
    }
    return out;
}
} // namespace

TEST(FramePasses, AmbientThenEachLightsCountingAndLitPasses)
{
    const LabSource source = cube();
    const std::string ambient = "ambient pass, no light: the depth buffer filled";
    const std::string lit0 = "light 0: lit pass, added where the count is 0";
    const std::string lit1 = "light 1: lit pass, added where the count is 0";

    LabScene zpass = sceneOf(source, Method::zpass, false);
    EXPECT_EQ(names(zpass),
              (std::vector<std::string>{ambient, "light 0: front faces, depth-pass, count up",
                                        "light 0: back faces, depth-pass, count down", lit0,
                                        "light 1: front faces, depth-pass, count up",
                                        "light 1: back faces, depth-pass, count down", lit1}));

    LabScene zfail = sceneOf(source, Method::zfail, false);
    zfail.lightOn[0] = false;
    EXPECT_EQ(names(zfail),
              (std::vector<std::string>{
                  ambient, "light 1: back faces and dark cap, depth-fail, count up",
                  "light 1: front faces and light cap, depth-fail, count down", lit1}));

    // From under the plane a clamped volume ends on, its dark cap faces the eye and is drawn
    // with the front faces; an infinite volume's faces away from the eye wherever it is.
    LabScene under = zfail;
    under.camera = {{0.0f, -1.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    EXPECT_EQ(names(under),
              (std::vector<std::string>{
                  ambient, "light 1: back faces and light cap, depth-fail, count up",
                  "light 1: front faces and dark cap, depth-fail, count down", lit1}));
    under.volumeReach = VolumeReach::infinite;
    EXPECT_EQ(names(under), names(zfail));

    LabScene twoSided = sceneOf(source, Method::zfail, true);
    twoSided.lightOn[1] = false;
    EXPECT_EQ(
        names(twoSided),
        (std::vector<std::string>{
            ambient, "light 0: both faces and caps, depth-fail, front down, back up (two-sided)",
            lit0}));

    // Depth-pass from the light: its start, then depth-pass's passes.
    LabScene fromLight = sceneOf(source, Method::zpplus, false);
    fromLight.lightOn[1] = false;
    EXPECT_EQ(names(fromLight),
              (std::vector<std::string>{ambient, "light 0: near-plane start, from the light",
                                        "light 0: front faces, depth-pass, count up",
                                        "light 0: back faces, depth-pass, count down", lit0}));
    LabScene fromLightTwoSided = sceneOf(source, Method::zpplus, true);
    fromLightTwoSided.lightOn[0] = false;
    EXPECT_EQ(names(fromLightTwoSided),
              (std::vector<std::string>{
                  ambient, "light 1: near-plane start, from the light",
                  "light 1: both faces, depth-pass, front up, back down (two-sided)", lit1}));

    LabScene dark = sceneOf(source, Method::zpass, true);
    dark.lightOn = {false, false};
    EXPECT_EQ(names(dark), std::vector<std::string>{ambient});
}

TEST(FramePasses, StepKeyGoesOnePassFurtherThenBackToLiveFrames)
{
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpass, true);
    LabControl control = makeLabControl(scene, 1.0f, true);
    const std::vector<std::string> want = {
        "step 1 of 5: ambient pass, no light: the depth buffer filled",
        "step 2 of 5: light 0: both faces, depth-pass, front up, back down (two-sided)",
        "step 3 of 5: light 0: lit pass, added where the count is 0",
        "step 4 of 5: light 1: both faces, depth-pass, front up, back down (two-sided)",
        "step 5 of 5: light 1: lit pass, added where the count is 0",
        "steps off",
        "step 1 of 5: ambient pass, no light: the depth buffer filled",
    };
    const int steps[] = {1, 2, 3, 4, 5, 0, 1};
    for (std::size_t k = 0; k < want.size(); k++)
    {
        EXPECT_EQ(pressKey(control, scene, 'n').line, want[k]);
        EXPECT_EQ(control.step, steps[k]);
    }
}

class SteppedFrame : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ready = openHeadlessContext(reason) && openOffscreenTarget(size, size);
        if (!ready)
        {
            std::fprintf(stderr, "no headless GL: %s\n", reason.c_str());
        }
    }
    static bool ready;

    static std::vector<unsigned char> colour()
    {
        std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    static std::vector<unsigned char> counts(const LabScene& scene)
    {
        std::vector<unsigned char> mask, stencil;
        readLightMask(scene, mask, stencil);
        return stencil;
    }
};
bool SteppedFrame::ready = false;

// For each method: the frame after all its passes (or more) is the whole frame; after a light's
// last counting pass the stencil holds exactly the counts of that light counted alone; a first
// pass of two counts at least as much everywhere, and more somewhere; the first pass is the
// ambient frame; a light's lit pass adds its light and no other's.
TEST_F(SteppedFrame, EachStepIsTheFrameAsItStandsAfterThatPass)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    struct Case
    {
        Method method;
        bool twoSided;
    };
    const Case cases[] = {{Method::zpass, false}, {Method::zfail, false},  {Method::zpass, true},
                          {Method::zfail, true},  {Method::zpplus, false}, {Method::zpplus, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(methodName(c.method)) + (c.twoSided ? ", two-sided" : ""));
        LabScene scene = sceneOf(source, c.method, c.twoSided);
        initLabGl(scene);
        LabGl gl;
        const std::vector<FramePass> passes = framePasses(scene);
        const int all = int(passes.size());

        renderLabFrame(gl, scene);
        renderLabFrame(gl, scene);
        const std::vector<unsigned char> whole = colour();
        renderLabFrame(gl, scene, all);
        EXPECT_EQ(colour(), whole);
        renderLabFrame(gl, scene, all + 3);
        EXPECT_EQ(colour(), whole);

        LabScene dark = scene;
        dark.lightOn = {false, false};
        renderLabFrame(gl, dark);
        const std::vector<unsigned char> ambient = colour();
        renderLabFrame(gl, scene, 1);
        EXPECT_EQ(colour(), ambient);
        EXPECT_NE(ambient, whole);

        for (int light = 0; light < 2; light++)
        {
            SCOPED_TRACE("light " + std::to_string(light));
            int last = 0; // the step of the light's last counting pass
            int lit = 0;
            for (int k = 0; k < all; k++)
            {
                const FramePass& p = passes[std::size_t(k)];
                last = p.kind == FramePass::counting && p.light == light ? k + 1 : last;
                lit = p.kind == FramePass::lit && p.light == light ? k + 1 : lit;
            }
            renderLightCounts(gl, scene, light);
            const std::vector<unsigned char> alone = counts(scene);
            renderLabFrame(gl, scene, last);
            EXPECT_EQ(counts(scene), alone);

            if (!c.twoSided)
            {
                renderLabFrame(gl, scene, last - 1);
                const std::vector<unsigned char> first = counts(scene);
                long more = 0;
                long less = 0;
                for (std::size_t p = 0; p < alone.size(); p++)
                {
                    more += first[p] > alone[p];
                    less += first[p] < alone[p];
                }
                EXPECT_GT(more, 100);
                EXPECT_EQ(less, 0);
            }

            // Light 0's lit pass: more than the ambient frame, less than the whole one.
            renderLabFrame(gl, scene, lit);
            const std::vector<unsigned char> afterLit = colour();
            EXPECT_NE(afterLit, ambient);
            EXPECT_EQ(afterLit == whole, light == 1);
        }
    }
}

// With the eye under the cube, inside light 0's volume, the step after the near-plane start
// holds the start alone: 1 on every pixel (the near plane lies in one volume), whatever the
// pixel shows; the counting after it brings the lit floor back to 0.
TEST_F(SteppedFrame, TheNearPlaneStartHoldsTheVolumesTheNearPlaneLiesIn)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpplus, false);
    scene.camera = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
    scene.lightOn[1] = false;
    initLabGl(scene);
    LabGl gl;
    ASSERT_EQ(framePasses(scene)[1].kind, FramePass::nearStart);
    renderLabFrame(gl, scene, 2);
    const std::vector<unsigned char> start = counts(scene);
    EXPECT_EQ(std::count(start.begin(), start.end(), 1), long(start.size()));
    renderLabFrame(gl, scene, 4);
    const std::vector<unsigned char> after = counts(scene);
    EXPECT_GT(std::count(after.begin(), after.end(), 0), 1000);
}

// The window's frame at a step: a counting pass shows its stencil counts in the count view's
// colours under the mesh's outline, a lit pass the frame as it stands, in the rows above the
// heads-up band and left of the legend.
TEST_F(SteppedFrame, TheFrameShowsACountingPassAsCountsAndALitPassAsItStands)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.markers = false; // drawn over any frame: not what a step shows

    const auto sceneRows = [](const std::vector<unsigned char>& rgb)
    {
        std::vector<unsigned char> out;
        for (int y = hudHeight; y < size - legendHeight; y++)
        {
            const auto row = rgb.begin() + std::ptrdiff_t(y) * size * 3;
            out.insert(out.end(), row, row + std::ptrdiff_t(size - legendWidth) * 3);
        }
        return out;
    };

    control.step = 2;
    drawLabFrame(views, scene, control, -1.0, nullptr);
    const std::vector<unsigned char> shown = colour();
    renderLabFrame(views.gl, scene, 2);
    std::vector<unsigned char> mask, stencil;
    readLightMask(scene, mask, stencil);
    // The counts, but where the mesh's outline is drawn over them in white.
    const std::vector<unsigned char> counted = sceneRows(shown);
    const std::vector<unsigned char> want = sceneRows(countImage(mask, stencil));
    long outline = 0;
    long wrong = 0;
    for (std::size_t p = 0; p < want.size(); p += 3)
    {
        const bool white = counted[p] == 255 && counted[p + 1] == 255 && counted[p + 2] == 255;
        outline += white;
        wrong += !white && !std::equal(&counted[p], &counted[p] + 3, &want[p]);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(outline, 50);

    control.step = 4;
    drawLabFrame(views, scene, control, -1.0, nullptr);
    const std::vector<unsigned char> litShown = colour();
    renderLabFrame(views.gl, scene, 4);
    EXPECT_EQ(sceneRows(litShown), sceneRows(colour()));
    EXPECT_NE(sceneRows(litShown), sceneRows(shown));
}

// Stepping with the fill view, the help, the band and a story: each overlay draws inside the
// rectangle the layout gave it. Turning the help, the band and the story on changes only pixels
// in their rectangles and in the step list's, the fill lines' and the legend's (which make room
// for them).
TEST_F(SteppedFrame, EachOverlayDrawsOnlyInsideItsRectangle)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.markers = false;
    control.step = 3;
    control.windowViews.fill = 1;
    const auto frame = [&]
    {
        drawLabFrame(views, scene, control, -1.0, nullptr);
        const OverlayLayout layout = drawLabFrame(views, scene, control, -1.0, nullptr).overlays;
        const PixelRect& story = layout.story.rect;
        drawInspector(scene, {story.x + story.width / 2, story.y + story.height / 2}, {},
                      layout.story);
        return layout;
    };

    control.hud = false;
    const OverlayLayout few = frame();
    const std::vector<unsigned char> before = colour();
    control.hud = true;
    control.windowViews.help = true;
    views.story = {"L0 at (150, 40): the floor, seen through 2 faces; in shadow",
                   "  1. back face of triangle 7 at depth 0.9120; counted +1 (depth fail)",
                   "count 1: in shadow; truth: in shadow, stopped by triangle 7; agree"};
    const OverlayLayout all = frame();
    const std::vector<unsigned char> after = colour();
    const PixelRect changed[] = {few.steps.rect, few.fill.rect,  all.steps.rect, all.fill.rect,
                                 all.help.rect,  all.story.rect, all.hud};
    for (const PixelRect& r : changed)
    {
        ASSERT_FALSE(r.empty());
    }

    long outside = 0;
    long inHelp = 0;
    long inStory = 0;
    for (int y = 0; y < size; y++)
    {
        for (int x = 0; x < size; x++)
        {
            const std::size_t p = (std::size_t(y) * size + std::size_t(x)) * 3;
            if (std::equal(&before[p], &before[p] + 3, &after[p]))
            {
                continue;
            }
            const PixelRect at{x, y, 1, 1};
            outside += std::none_of(std::begin(changed), std::end(changed),
                                    [&](const PixelRect& r) { return overlaps(r, at); });
            inHelp += overlaps(all.help.rect, at);
            inStory += overlaps(all.story.rect, at);
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inHelp, 0);
    EXPECT_GT(inStory, 0);
}

// Volumes over the count view: every pixel a volume's side covers, away from the volumes'
// outline, keeps the count's colour as the legend gives it; filled sides would blend it into
// another of the legend's (light 0's red over count 1's blue reads as "wrapped").
TEST_F(SteppedFrame, VolumesOverTheCountsKeepTheLegendsColours)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpass, false);
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.markers = false;
    control.hud = false;

    const auto frame = [&](bool counts, VolumeView volumes)
    {
        control.windowViews.counts = counts;
        control.windowViews.volumes = volumes;
        drawLabFrame(views, scene, control, -1.0, nullptr);
        drawLabFrame(views, scene, control, -1.0, nullptr);
        return colour();
    };
    // Where the sides cover the scene, and where the outline runs over the counts.
    const std::vector<unsigned char> plain = frame(false, VolumeView::off);
    const std::vector<unsigned char> sides = frame(false, VolumeView::filled);
    const std::vector<unsigned char> counts = frame(true, VolumeView::off);
    const std::vector<unsigned char> outline = frame(true, VolumeView::lines);
    const std::vector<unsigned char> filled = frame(true, VolumeView::filled);
    const std::vector<unsigned char> stencil = views.counts;
    ASSERT_EQ(stencil.size(), std::size_t(size) * size);

    const auto pixel = [](const std::vector<unsigned char>& rgb, std::size_t p) {
        return std::vector<unsigned char>(rgb.begin() + long(p) * 3, rgb.begin() + long(p) * 3 + 3);
    };
    long covered[2] = {0, 0}; // pixels of counts 0 and 1 under a side, off the outline
    long changed = 0;
    for (int y = 0; y < size - legendHeight; y++)
    {
        for (int x = 0; x < size - legendWidth; x++)
        {
            const std::size_t p = std::size_t(y) * size + std::size_t(x);
            if (pixel(sides, p) == pixel(plain, p) || pixel(outline, p) != pixel(counts, p))
            {
                continue;
            }
            unsigned char want[3];
            countColour(stencil[p], true, want);
            if (stencil[p] < 2 && pixel(counts, p) == std::vector<unsigned char>(want, want + 3))
            {
                covered[stencil[p]]++;
                changed += pixel(filled, p) != pixel(counts, p);
            }
        }
    }
    EXPECT_GT(covered[0], 1000);
    EXPECT_GT(covered[1], 500);
    EXPECT_EQ(changed, 0);
}

namespace
{
// The tint view on the cube from behind its shadows: every pixel of light i's shadow alone (its
// mask, counted alone) moves towards light i's colour and no other pixel changes; the picture
// is tintShadows' of the plain frame, byte for byte.
TEST_F(SteppedFrame, TheTintViewColoursEachLightsShadowInItsColour)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zfail, false);
    scene.camera = {{0.0f, 5.0f, 12.0f}, {0.0f, 1.0f, 0.0f}};
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, false);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.markers = false;
    control.hud = false;

    const auto frame = [&](bool tint)
    {
        control.windowViews.tint = tint;
        drawLabFrame(views, scene, control, -1.0, nullptr);
        drawLabFrame(views, scene, control, -1.0, nullptr);
        return colour();
    };
    const std::vector<unsigned char> plain = frame(false);
    const std::vector<unsigned char> tinted = frame(true);
    std::vector<std::vector<unsigned char>> masks(2);
    for (int i = 0; i < 2; i++)
    {
        std::vector<unsigned char> stencil;
        renderLightCounts(views.gl, scene, i);
        readLightMask(scene, masks[std::size_t(i)], stencil);
    }
    const std::vector<Rgb> colours(std::begin(lightViewColours), std::end(lightViewColours));
    EXPECT_EQ(tinted, tintShadows(plain, masks, colours));

    long alone[2] = {0, 0};
    long changedElsewhere = 0;
    for (std::size_t p = 0; p < masks[0].size(); p++)
    {
        const bool in0 = masks[0][p] == maskShadow;
        const bool in1 = masks[1][p] == maskShadow;
        const bool same = std::equal(&plain[p * 3], &plain[p * 3 + 3], &tinted[p * 3]);
        if (in0 == in1)
        {
            changedElsewhere += !in0 && !same;
            continue;
        }
        const std::size_t i = in0 ? 0 : 1;
        const unsigned char want[3] = {lightViewColours[i].r, lightViewColours[i].g,
                                       lightViewColours[i].b};
        // Each channel halfway from the frame's towards the light's, within rounding.
        bool towards = true;
        for (int c = 0; c < 3; c++)
        {
            const int from = plain[p * 3 + std::size_t(c)];
            const int got = tinted[p * 3 + std::size_t(c)];
            towards = towards && std::abs(2 * got - (from + want[c])) <= 1;
        }
        alone[i] += towards;
        EXPECT_TRUE(towards) << "pixel " << p << " in light " << i << "'s shadow alone";
    }
    EXPECT_GT(alone[0], 500);
    EXPECT_GT(alone[1], 500);
    EXPECT_EQ(changedElsewhere, 0);
}
} // namespace

namespace
{
// Depth-pass from under the cube, inside light 0's volume: Tab's first two steps magnify the
// first two pixels that differ from truth off the boundaries: each cell of the magnifier the
// colour of its pixel round them in the frame it reads, the middle one theirs.
TEST_F(SteppedFrame, TheMagnifierShowsEachDifferenceInTurnAsTheFrameHasIt)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    LabScene scene = sceneOf(source, Method::zpass, false);
    scene.camera = {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}};
    initLabGl(scene);
    FrameViews views = makeFrameViews(source, scene, true);
    ASSERT_TRUE(views.rays);
    LabControl control = makeLabControl(scene, source.scale, true);
    control.markers = false;
    control.hud = false;
    control.windowViews.truth = true;

    const auto frame = [&]
    {
        drawLabFrame(views, scene, control, -1.0, nullptr);
        return drawLabFrame(views, scene, control, -1.0, nullptr);
    };
    const FrameResult plainResult = frame();
    const std::vector<unsigned char> plain = colour();
    ASSERT_GE(plainResult.truthOffBoundaryPixels.size(), 2u);

    OverlayContent content;
    content.magnifier = true;
    const MagnifierLayout m =
        layoutOverlays(size, size, content, [](const std::string&, int) { return 0; }).magnifier;
    ASSERT_FALSE(m.rect.empty());
    for (int k = 1; k <= 2; k++)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(pressKey(control, scene, '\t').line, "");
        const FrameResult result = frame();
        const int p = plainResult.truthOffBoundaryPixels[std::size_t(k - 1)];
        EXPECT_EQ(result.magnifierLine,
                  magnifierLine(plainResult.truthOffBoundaryPixels, size, control.magnifier));
        const std::vector<unsigned char> shown = colour();
        // Each cell's middle pixel is the frame's pixel there (black beyond the window).
        const int half = m.cells / 2;
        long cellsOutside = 0;
        for (int cy = 0; cy < m.cells; cy++)
        {
            for (int cx = 0; cx < m.cells; cx++)
            {
                const int x = m.rect.x + 1 + cx * m.zoom + m.zoom / 2;
                const int y = m.rect.y + 1 + cy * m.zoom + m.zoom / 2;
                const int fx = p % size - half + cx;
                const int fy = p / size - half + cy;
                const bool inside = fx >= 0 && fx < size && fy >= 0 && fy < size;
                cellsOutside += !inside;
                const unsigned char black[3] = {0, 0, 0};
                const unsigned char* want =
                    inside ? &plain[(std::size_t(fy) * size + std::size_t(fx)) * 3] : black;
                const std::size_t q = (std::size_t(y) * size + std::size_t(x)) * 3;
                EXPECT_TRUE(std::equal(&shown[q], &shown[q + 3], want))
                    << "cell " << cx << ", " << cy;
            }
        }
        SCOPED_TRACE(cellsOutside);
    }
    control.windowViews.truth = false;
    EXPECT_EQ(pressKey(control, scene, '\t').line, "magnifier needs the truth view (g)");
}
} // namespace

namespace
{
// The volume view's hatch for depth-fail: the stencil countNearPlaneInside leaves is nonzero
// exactly where a pixel's ray starts on the near plane inside the light's volume, that is where
// the segment from that start to the light crosses the cube (eyeInsideVolume), on a grid of
// pixels away from that region's edge: the eye under the cube inside light 0's volume, the near
// plane cutting light 1's, and the start camera, clear of both.
TEST_F(SteppedFrame, TheNearPlaneIsHatchedWhereItLiesInsideTheVolume)
{
    ASSERT_TRUE(ready);
    const LabSource source = cube();
    struct Case
    {
        const char* name;
        Camera camera;
        int light;
        bool some;
    };
    const Case cases[] = {
        {"under the cube", {{0.0f, 0.5f, 0.0f}, {5.0f, 0.3f, 0.0f}}, 0, true},
        {"near plane cutting", {{0.8f, 0.5f, 0.0f}, {0.8f, 0.5f, 5.0f}}, 1, true},
        {"start camera", {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabScene scene = sceneOf(source, Method::zfail, false);
        scene.camera = c.camera;
        initLabGl(scene);
        FrameViews views = makeFrameViews(source, scene, false);
        renderLabFrame(views.gl, scene);
        ASSERT_TRUE(nearPlaneInsideShown(scene, c.light));
        countNearPlaneInside(views.gl, scene, c.light);
        std::vector<unsigned char> stencil(std::size_t(size) * size);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());

        const Vec3& light = scene.lights[std::size_t(c.light)];
        const auto inside = [&](int x, int y)
        {
            const Ray ray = pixelRay(scene.camera, size, size, x, y);
            const Vec3 start = {float(ray.origin[0]), float(ray.origin[1]), float(ray.origin[2])};
            return eyeInsideVolume(scene.mesh->shadow, scene.mesh->box, light, start);
        };
        long in = 0;
        long checked = 0;
        for (int y = 1; y < size - 1; y += 7)
        {
            for (int x = 1; x < size - 1; x += 7)
            {
                const bool want = inside(x, y);
                const bool edge = inside(x - 1, y) != want || inside(x + 1, y) != want ||
                                  inside(x, y - 1) != want || inside(x, y + 1) != want;
                if (edge)
                {
                    continue;
                }
                checked++;
                in += want;
                EXPECT_EQ(stencil[std::size_t(y) * size + std::size_t(x)] != 0, want)
                    << "pixel " << x << ", " << y;
            }
        }
        EXPECT_GT(checked, 1500);
        EXPECT_EQ(in > 0, c.some) << in;
    }
}
} // namespace
