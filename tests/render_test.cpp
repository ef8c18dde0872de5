// Real frames on Mesa under Xvfb: the start-up state, the projection, the scene's drawing, and
// the shadowed picture against a reference traced from the scene's geometry alone.
#include "app/app.h"
#include "frame_capture.h"
#include "render_reference.h"
#include "scene/scene.h"

#include <GL/glut.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int frameSize = 600;
constexpr int pixelCount = frameSize * frameSize;

// Colour within 3/255 per channel: llvmpipe rounds each pass's colour to 8 bits.
constexpr int colourTolerance = 3;

// Pixels closer than this to an edge of the traced picture (a silhouette, a shadow's border,
// the horizon) are left out: there the rasteriser and the tracer may round to either side.
constexpr int edgeMargin = 2;

// The GL state as initScene left it, read before any frame is drawn.
struct StartState
{
    GLfloat clearColour[4];
    GLdouble clearDepth;
    GLint clearStencil;
    GLboolean depthTest, lighting, cullFace, blend, stencilTest, light0, light1;
    GLint perspectiveHint;
    GLfloat diffuse0[4], diffuse1[4];
};
StartState startState;

class GlWindow : public testing::Environment
{
  public:
    GlWindow(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override
    {
        openFrameWindow(argc_, argv_);
        initScene();

        StartState& s = startState;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &s.clearDepth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.clearStencil);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.cullFace = glIsEnabled(GL_CULL_FACE);
        s.blend = glIsEnabled(GL_BLEND);
        s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        s.light0 = glIsEnabled(GL_LIGHT0);
        s.light1 = glIsEnabled(GL_LIGHT1);
        glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &s.perspectiveHint);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, s.diffuse0);
        glGetLightfv(GL_LIGHT1, GL_DIFFUSE, s.diffuse1);

        reshape(frameSize, frameSize);

        // The first frame of a run counts the volumes under GL_LESS and later ones under
        // GL_LEQUAL, which differ at a few edge pixels: every frame below is a steady one.
        renderFrame();
    }

  private:
    int& argc_;
    char** argv_;
};

// ---- Reading back ----

std::array<GLdouble, 16> matrix(GLenum which)
{
    std::array<GLdouble, 16> m;
    glGetDoublev(which, m.data());
    return m;
}

GLint integer(GLenum which)
{
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

std::vector<GLuint> readDepthBits()
{
    std::vector<GLuint> depth(pixelCount);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameSize, frameSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    return depth;
}

std::vector<GLubyte> readStencil()
{
    std::vector<GLubyte> stencil(pixelCount);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameSize, frameSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

using Rgb = std::vector<unsigned char>;

// One frame of the program with the given lights on, as it stands before the swap.
Rgb programFrame(bool light0On, bool light1On)
{
    lightEnabled[0] = light0On;
    lightEnabled[1] = light1On;
    renderFrame();
    return readBackRgb(frameSize, frameSize);
}

// The ambient pass and then light i's lit pass over the whole scene, with no stencil test:
// what the frame would show if nothing were in light i's shadow.
Rgb unshadowedFrame(int i, const Vec3& light)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawScene();

    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);

    // Under the modelview drawScene left, as the shadow passes give it.
    const GLfloat position[4] = {light.x, light.y, light.z, 1.0f};
    glLightfv(GL_LIGHT0 + i, GL_POSITION, position);
    glEnable(GL_LIGHT0 + i);
    glDepthFunc(GL_EQUAL);
    drawScene();

    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHT0 + i);
    glDisable(GL_BLEND);
    return readBackRgb(frameSize, frameSize);
}

// The clear colour (0.33, 0.225, 0) in 8 bits.
constexpr int clearBytes[3] = {84, 57, 0};

bool nearColour(const unsigned char* pixel, const int want[3])
{
    for (int c = 0; c < 3; c++)
    {
        if (std::abs(pixel[c] - want[c]) > colourTolerance)
        {
            return false;
        }
    }
    return true;
}

// ---- Light positions along the two paths ----

struct LightCase
{
    const char* name;
    Vec3 lights[2];
};

Vec3 onOrbit(double angle)
{
    return {float(5.0 * std::cos(angle)), 8.0f, float(5.0 * std::sin(angle))};
}

// Light 0 moves along y between about 3.8 and 10.2 at x = -4, z = 4.5; light 1 on the circle
// of radius 5 at y = 8. Angles keep light 1 out of the planes of the cube's faces.
std::vector<LightCase> lightCases()
{
    return {
        {"start", {{-4.0f, 7.0f, 4.5f}, {-4.0f, 8.0f, 4.0f}}},
        {"light 0 top, light 1 at 0.32", {{-4.0f, 10.2f, 4.5f}, onOrbit(0.32)}},
        {"light 0 bottom, light 1 at 2.5", {{-4.0f, 3.8f, 4.5f}, onOrbit(2.5)}},
        {"light 0 at 5.4, light 1 at 4.2", {{-4.0f, 5.4f, 4.5f}, onOrbit(4.2)}},
        {"light 0 at 8.6, light 1 at 5.5", {{-4.0f, 8.6f, 4.5f}, onOrbit(5.5)}},
    };
}

struct LightSet
{
    const char* name;
    bool on[2];
};
constexpr LightSet lightSets[] = {
    {"light 0 alone", {true, false}}, {"light 1 alone", {false, true}}, {"both", {true, true}}};

void placeLights(const LightCase& c)
{
    lightPositions[0] = c.lights[0];
    lightPositions[1] = c.lights[1];
}

// Afterwards the program's own start-up values, for whatever runs next.
void restoreStartLights()
{
    lightPositions[0] = {-4.0f, 7.0f, 4.5f};
    lightPositions[1] = {-4.0f, 8.0f, 4.0f};
    lightEnabled[0] = lightEnabled[1] = true;
}

// ---- Start-up ----

TEST(StartUp, InitSceneLeavesFixedStateAndLightColours)
{
    const StartState& s = startState;
    EXPECT_EQ(s.clearColour[0], 0.33f);
    EXPECT_EQ(s.clearColour[1], 0.225f);
    EXPECT_EQ(s.clearColour[2], 0.0f);
    EXPECT_EQ(s.clearColour[3], 1.0f);
    EXPECT_EQ(s.clearDepth, 1.0);
    EXPECT_EQ(s.clearStencil, 0);

    EXPECT_TRUE(s.depthTest);
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.cullFace);
    EXPECT_FALSE(s.blend);
    EXPECT_FALSE(s.stencilTest);
    EXPECT_FALSE(s.light0);
    EXPECT_FALSE(s.light1);
    EXPECT_EQ(s.perspectiveHint, GL_NICEST);

    const GLfloat want0[4] = {0.8f, 0.2f, 0.2f, 1.0f};
    const GLfloat want1[4] = {0.1f, 0.1f, 0.9f, 1.0f};
    for (int k = 0; k < 4; k++)
    {
        EXPECT_EQ(s.diffuse0[k], want0[k]) << "light 0 diffuse component " << k;
        EXPECT_EQ(s.diffuse1[k], want1[k]) << "light 1 diffuse component " << k;
    }
}

TEST(StartUp, WindowHasTheRequestedSizeAndBuffers)
{
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), frameSize);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), frameSize);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
    EXPECT_GT(integer(GL_DEPTH_BITS), 0);
    EXPECT_GT(integer(GL_STENCIL_BITS), 0);
    EXPECT_GT(integer(GL_RED_BITS), 0);
}

// ---- Reshape ----

// The projection GLU makes for the given aspect, from the identity.
std::array<GLdouble, 16> gluProjection(double aspect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, aspect, 0.1, 30.0);
    const auto m = matrix(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_MODELVIEW);
    return m;
}

TEST(Reshape, SetsViewportAndSinglePrecisionAspectAndKeepsModelview)
{
    struct Row
    {
        int width, height;
        double aspect;     // what gluPerspective must receive
        bool floatVisible; // whether the float aspect gives another GL matrix than w / h in double
    };
    const Row rows[] = {
        // Height 0 keeps the viewport's 0 but divides by 1.
        {600, 0, 600.0, false},
        // Width 0 passes the aspect 0 on (GLU then leaves the identity).
        {0, 600, 0.0, false},
        // 4/3 rounded to float: 1.0101...b to 23 bits rounds up, to 4/3 + 2^-23 / 3
        // (0x1.555556p+0). cot(30) / aspect lands on the same float matrix either way.
        {800, 600, 0x1.555556p+0, false},
        // 7/6 rounded to float: 1.00101...b to 23 bits rounds down, to 7/6 - 2^-23 / 3
        // (0x1.2aaaaap+0). Here the stored matrix does show the single-precision aspect.
        {700, 600, 0x1.2aaaaap+0, true},
    };

    // Loaded into the projection, which reshape must replace, and the modelview, which it
    // must leave alone.
    const GLfloat marker[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};

    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        const auto want = gluProjection(row.aspect);
        const auto inDouble =
            gluProjection(row.height == 0 ? double(row.width) : double(row.width) / row.height);
        EXPECT_EQ(want != inDouble, row.floatVisible);

        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(marker);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(marker);
        // Left current on purpose: reshape must select the projection itself.
        glMatrixMode(GL_TEXTURE);
        reshape(row.width, row.height);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], row.width);
        EXPECT_EQ(viewport[3], row.height);
        EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), want);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
        const auto modelview = matrix(GL_MODELVIEW_MATRIX);
        for (int k = 0; k < 16; k++)
        {
            EXPECT_EQ(modelview[k], double(marker[k])) << "modelview element " << k;
        }
        EXPECT_EQ(matrix(GL_TEXTURE_MATRIX), identity());
    }

    reshape(frameSize, frameSize);
}

// ---- The scene's drawing ----

TEST(DrawScene, RepeatsItsMatrixAndDepthsAndLeavesCounterClockwise)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawScene();
    const auto modelview = matrix(GL_MODELVIEW_MATRIX);
    const auto depth = readDepthBits();

    // The second call starts from the matrix the first one left.
    glClear(GL_DEPTH_BUFFER_BIT);
    drawScene();
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
    const auto again = readDepthBits();
    int differing = 0;
    for (int k = 0; k < pixelCount; k++)
    {
        differing += again[k] != depth[k];
    }
    EXPECT_EQ(differing, 0) << "pixels whose depth bits changed";
    EXPECT_LT(std::count(depth.begin(), depth.end(), 0xFFFFFFFFu), pixelCount / 2)
        << "most of the frame should be floor or cube";
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);

    // The camera and model transform described, up to GL's single precision.
    for (int k = 0; k < 16; k++)
    {
        EXPECT_NEAR(modelview[k], sceneModelview()[k], 1e-6) << "modelview element " << k;
    }
}

TEST(DrawScene, AmbientFrameShowsFloorAndCubeWhereTheCameraPutsThem)
{
    const LightCase start = lightCases()[0];
    const auto traced = tracePicture(frameSize, start.lights);
    const auto away = awayFromEdges(traced, frameSize, edgeMargin, false);

    const Rgb frame = programFrame(false, false);
    const auto depth = readDepthBits();
    restoreStartLights();

    // With no light on, only the default light model's ambient 0.2 times the default
    // material's ambient 0.2 shades the surfaces: 0.04, 10 in 8 bits.
    const int ambientBytes[3] = {10, 10, 10};

    int seen[8] = {}, wrongColour = 0, wrongDepth = 0;
    double worstDepth = 0.0;
    for (int k = 0; k < pixelCount; k++)
    {
        if (!away[k])
        {
            continue;
        }
        const TracedPixel& want = traced[k];
        seen[want.surface]++;
        const bool bg = want.surface == background;
        wrongColour += !nearColour(&frame[3 * k], bg ? clearBytes : ambientBytes);
        const double got = depth[k] / 4294967295.0;
        worstDepth = std::max(worstDepth, std::abs(got - want.depth));
        wrongDepth += bg ? depth[k] != 0xFFFFFFFFu : std::abs(got - want.depth) > 1e-6;
    }
    std::printf("ambient frame: %i background, %i floor, %i cube top, %i cube near side pixels "
                "compared; worst depth difference %.3g\n",
                seen[background], seen[floorTop], seen[cubeTop], seen[cubeNear], worstDepth);
    EXPECT_EQ(wrongColour, 0);
    EXPECT_EQ(wrongDepth, 0);
    // Above the horizon, the floor, and the two sides of the cube the camera sees.
    EXPECT_GT(seen[background], 50000);
    EXPECT_GT(seen[floorTop], 150000);
    EXPECT_GT(seen[cubeTop], 200);
    EXPECT_GT(seen[cubeNear], 2000);
}

// ---- The shadow passes ----

TEST(ShadowPasses, LeaveStencilOffLightsOffAndDepthLessOrEqual)
{
    for (const LightSet& set : lightSets)
    {
        SCOPED_TRACE(set.name);
        programFrame(set.on[0], set.on[1]);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
        EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    }
    restoreStartLights();
}

// Which lights a pixel's colour shows: every combination of the enabled lights' shares (each
// an unshadowed frame minus the ambient frame) is added to the ambient colour, with GL's
// saturation, and kept if it lies within the tolerance. A light is judged only where all the
// kept combinations agree on it; where its share is too small to tell (within the tolerance
// of nothing) both combinations fit and the light is not judged at that pixel.
struct Verdict
{
    bool explained;  // some combination fits
    int receives[2]; // 1 light i's share is there, 0 it is not, -1 not judged
};

Verdict readLights(const unsigned char* frame, const unsigned char* ambient,
                   const unsigned char* alone0, const unsigned char* alone1, const bool on[2])
{
    bool fits[4] = {};
    for (int mask = 0; mask < 4; mask++)
    {
        if (((mask & 1) && !on[0]) || ((mask & 2) && !on[1]))
        {
            continue;
        }
        fits[mask] = true;
        for (int c = 0; c < 3; c++)
        {
            int want = ambient[c];
            want += (mask & 1) ? alone0[c] - ambient[c] : 0;
            want += (mask & 2) ? alone1[c] - ambient[c] : 0;
            fits[mask] = fits[mask] && std::abs(frame[c] - std::min(want, 255)) <= colourTolerance;
        }
    }
    Verdict v = {fits[0] || fits[1] || fits[2] || fits[3], {-1, -1}};
    for (int i = 0; i < 2; i++)
    {
        const int bit = 1 << i;
        bool with = false, without = false;
        for (int mask = 0; mask < 4; mask++)
        {
            if (fits[mask])
            {
                ((mask & bit) ? with : without) = true;
            }
        }
        if (on[i] && with != without)
        {
            v.receives[i] = with ? 1 : 0;
        }
    }
    return v;
}

TEST(ShadowPasses, PictureMatchesShadowsTracedFromTheGeometry)
{
    const Rgb ambient = programFrame(false, false);

    for (const LightCase& c : lightCases())
    {
        placeLights(c);
        const auto traced = tracePicture(frameSize, c.lights);
        const auto away = awayFromEdges(traced, frameSize, edgeMargin, true);
        const Rgb alone[2] = {unshadowedFrame(0, c.lights[0]), unshadowedFrame(1, c.lights[1])};

        for (const LightSet& set : lightSets)
        {
            const std::string name = std::string(c.name) + " / " + set.name;
            SCOPED_TRACE(name);
            const Rgb frame = programFrame(set.on[0], set.on[1]);

            int compared = 0, agreeing = 0, unjudged = 0;
            int inShadow[2] = {}, inLight[2] = {};
            for (int k = 0; k < pixelCount; k++)
            {
                if (!away[k])
                {
                    continue;
                }
                compared++;
                const TracedPixel& want = traced[k];
                if (want.surface == background)
                {
                    agreeing += nearColour(&frame[3 * k], clearBytes);
                    continue;
                }

                const Verdict got = readLights(&frame[3 * k], &ambient[3 * k], &alone[0][3 * k],
                                               &alone[1][3 * k], set.on);
                bool agrees = got.explained;
                for (int i = 0; i < 2; i++)
                {
                    if (!set.on[i])
                    {
                        continue;
                    }
                    if (got.receives[i] < 0)
                    {
                        unjudged++;
                        continue;
                    }
                    const bool lit = !want.shadowed[i];
                    if (got.receives[i] == int(lit))
                    {
                        (lit ? inLight : inShadow)[i]++;
                    }
                    else
                    {
                        agrees = false;
                    }
                }
                agreeing += agrees;
                if (!agrees && compared - agreeing <= 3)
                {
                    const unsigned char* p = &frame[3 * k];
                    ADD_FAILURE() << "pixel (" << k % frameSize << ", " << k / frameSize << ") is ("
                                  << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                  << "); traced surface " << int(want.surface) << ", shadowed "
                                  << want.shadowed[0] << want.shadowed[1];
                }
            }
            std::printf("%-40s %6i compared, %6i agreeing (%.6f); light 0 %6i lit %5i shadowed;"
                        " light 1 %6i lit %5i shadowed; %i light-pixel pairs not judged\n",
                        name.c_str(), compared, agreeing, double(agreeing) / compared, inLight[0],
                        inShadow[0], inLight[1], inShadow[1], unjudged);
            EXPECT_EQ(agreeing, compared);
            EXPECT_GT(compared, pixelCount * 9 / 10);
            for (int i = 0; i < 2; i++)
            {
                if (set.on[i])
                {
                    // Each light's shadow is on screen and was judged, not only its light.
                    EXPECT_GT(inShadow[i], 1000) << "light " << i;
                    EXPECT_GT(inLight[i], 100000) << "light " << i;
                }
            }
        }
    }
    restoreStartLights();
}

TEST(ShadowPasses, StencilHoldsOneInsideTheLastLightsShadowAndZeroOutside)
{
    for (const LightCase& c : lightCases())
    {
        placeLights(c);
        const auto traced = tracePicture(frameSize, c.lights);
        const auto away = awayFromEdges(traced, frameSize, edgeMargin, true);
        for (int i = 0; i < 2; i++)
        {
            SCOPED_TRACE(testing::Message() << c.name << " / light " << i << " alone");
            programFrame(i == 0, i == 1);
            const auto stencil = readStencil();

            // The volume is convex and the eye outside it: a ray to a shadowed point crosses
            // one front face, a ray past the volume one front and one back face.
            int inside = 0, outside = 0, wrong = 0;
            for (int k = 0; k < pixelCount; k++)
            {
                if (!away[k] || traced[k].surface == background)
                {
                    continue;
                }
                const bool shadowed = traced[k].shadowed[i];
                (shadowed ? inside : outside)++;
                wrong += stencil[k] != (shadowed ? 1 : 0);
            }
            EXPECT_EQ(wrong, 0) << "of " << inside << " shadowed and " << outside << " lit";
            EXPECT_GT(inside, 1000);
        }
    }
    restoreStartLights();
}

TEST(ShadowPasses, EyeInsideAVolumeLeavesEveryCountAtZero)
{
    // The eye in the cube's object space: the model transform (20 degrees about x, then the
    // scale 0.5) undone on the look-at eye (0, 3, -3).
    const double a = 20.0 * std::numbers::pi / 180.0;
    const double eye[3] = {0.0, 2.0 * (3.0 * std::cos(a) - 3.0 * std::sin(a)),
                           2.0 * (-3.0 * std::sin(a) - 3.0 * std::cos(a))};
    // A light beyond the cube on the line from the eye through the cube's centre: the eye
    // stands in the middle of that light's shadow, well inside the volume's reach.
    const double centre[3] = {0.5, 1.5, 1.0};
    Vec3 light;
    float* l = &light.x;
    for (int k = 0; k < 3; k++)
    {
        l[k] = float(centre[k] + 0.3 * (centre[k] - eye[k]));
    }

    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(testing::Message() << "light " << i);
        lightPositions[i] = light;
        const Rgb unshadowed = unshadowedFrame(i, light);
        const Rgb frame = programFrame(i == 0, i == 1);
        const auto stencil = readStencil();

        // Rays from inside leave the volume through back faces alone: the counts go down from
        // 0, stop there, and light i reaches every point, as depth-pass counting gives.
        int nonZero = 0, differing = 0;
        for (int k = 0; k < pixelCount; k++)
        {
            nonZero += stencil[k] != 0;
            const int want[3] = {unshadowed[3 * k], unshadowed[3 * k + 1], unshadowed[3 * k + 2]};
            differing += !nearColour(&frame[3 * k], want);
        }
        EXPECT_EQ(nonZero, 0);
        EXPECT_EQ(differing, 0);
    }
    restoreStartLights();
}

// ---- The picture for people ----

TEST(Picture, StartFrameIsWrittenAsPngTopRowFirst)
{
    restoreStartLights();
    const Rgb frame = programFrame(true, true);
    ASSERT_TRUE(writePngRgb(RENDER_TEST_PNG, frameSize, frameSize, frame));
    std::printf("wrote %s\n", RENDER_TEST_PNG);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, RENDER_TEST_PNG));
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> file(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, file.data(), 0, nullptr));
    EXPECT_EQ(image.width, png_uint_32(frameSize));
    EXPECT_EQ(image.height, png_uint_32(frameSize));
    ASSERT_EQ(file.size(), frame.size());

    // The file's first row is the frame's top row, GL's last.
    const std::size_t row = 3 * frameSize;
    int wrongRows = 0;
    for (int r = 0; r < frameSize; r++)
    {
        wrongRows +=
            !std::equal(&file[r * row], &file[r * row] + row, &frame[(frameSize - 1 - r) * row]);
    }
    EXPECT_EQ(wrongRows, 0);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GlWindow(argc, argv));
    return RUN_ALL_TESTS();
}
