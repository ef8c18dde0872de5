// Start-up, the frame driver, the animation, the frame-rate title and the keys, on a clock the
// test drives.
#include "app/app.h"
#include "app/tick.h"
#include "gl_recorder.h"
#include "shadow/edge.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

std::uint32_t fakeNow;
int tickReads;
std::uint32_t fakeTicks()
{
    tickReads++;
    return fakeNow;
}

std::string capturedStdout(void (*run)())
{
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

class App : public testing::Test
{
  protected:
    void SetUp() override
    {
        fakeNow = 5000;
        setTickSource(fakeTicks);
        capturedStdout(initScene);
        clearGlCalls();
        tickReads = 0;
    }
    void TearDown() override
    {
        setTickSource(nullptr);
        sceneEdges.clear();
    }
};

TEST_F(App, InitSceneSetsFixedStateThenListsTheEdges)
{
    sceneEdges.clear();
    fakeNow = 123456;
    const std::string out = capturedStdout(initScene);

    EXPECT_EQ(glCalls(), (Calls{
                             "glClearColor(0.33,0.225,0,1)",
                             "glClearStencil(0)",
                             "glHint(GL_PERSPECTIVE_CORRECTION_HINT,GL_NICEST)",
                             "glEnable(GL_DEPTH_TEST)",
                             "glEnable(GL_LIGHTING)",
                             "glEnable(GL_CULL_FACE)",
                             "glClearDepth(1)",
                             "glLightfv(GL_LIGHT0,GL_DIFFUSE,0.8,0.2,0.2,1)",
                             // The alpha 1 is carried over from light 0's colour.
                             "glLightfv(GL_LIGHT1,GL_DIFFUSE,0.1,0.1,0.9,1)",
                         }));
    EXPECT_EQ(out, " listlength is : 12\n"
                   " edge 0 3 between 2 and 4 \n"
                   " edge 3 2 between 1 and 7 \n"
                   " edge 2 1 between 0 and 6 \n"
                   " edge 1 0 between 3 and 5 \n"
                   " edge 4 5 between 6 and 0 \n"
                   " edge 5 6 between 7 and 1 \n"
                   " edge 6 7 between 4 and 2 \n"
                   " edge 7 4 between 5 and 3 \n"
                   " edge 1 5 between 4 and 2 \n"
                   " edge 4 0 between 1 and 7 \n"
                   " edge 2 6 between 5 and 3 \n"
                   " edge 3 7 between 6 and 0 \n");

    EXPECT_EQ(tickReads, 1);
    EXPECT_EQ(lastAnimTick, 123456u);
    EXPECT_EQ(lastFpsTick, 123456u);
    EXPECT_EQ(lightPositions[0].x, -4.0f);
    EXPECT_EQ(lightPositions[0].y, 7.0f);
    EXPECT_EQ(lightPositions[0].z, 4.5f);
    EXPECT_EQ(lightPositions[1].x, -4.0f);
    EXPECT_EQ(lightPositions[1].y, 8.0f);
    EXPECT_EQ(lightPositions[1].z, 4.0f);
    EXPECT_TRUE(lightEnabled[0]);
    EXPECT_TRUE(lightEnabled[1]);
    EXPECT_EQ(light0Speed, 0.2f);
    EXPECT_EQ(light1Angle, 0.0f);
    EXPECT_EQ(frameCount, 0);
}

TEST_F(App, OpenWindowAsksForDepthAndStencil)
{
    // The shadow counts need the stencil buffer; without it the program draws no shadow.
    int argc = 1;
    char name[] = "umbrascope";
    char* argv[] = {name, nullptr};
    openWindow(&argc, argv);
    // 50: RGBA (0), double buffer, depth and stencil.
    EXPECT_EQ(glCalls(),
              (Calls{"glutInit(1,umbrascope)", "glutInitDisplayMode(50)",
                     "glutInitWindowSize(600,600)", "glutCreateWindow(Umbrascope  v0.9)"}));
}

TEST_F(App, InitSceneListsTheEdgesOnlyAfterAllItsGlState)
{
    sceneEdges.clear();
    static size_t edgesAtLastCall;
    setGlCallObserver([](const std::string&) { edgesAtLastCall = sceneEdges.size(); });
    edgesAtLastCall = 99;
    capturedStdout(initScene);
    setGlCallObserver(nullptr);
    EXPECT_EQ(edgesAtLastCall, 0u);
    EXPECT_EQ(sceneEdges.size(), 12u);
}

TEST_F(App, ReshapeSetsViewportAndProjection)
{
    struct Case
    {
        int width, height;
        const char* viewport;
        const char* perspective;
    };
    const Case cases[] = {
        {600, 600, "glViewport(0,0,600,600)", "gluPerspective(60,1,0.1,30)"},
        // The float nearest 4/3, widened to double, not the double nearest 4/3.
        {800, 600, "glViewport(0,0,800,600)", "gluPerspective(60,1.3333333730697632,0.1,30)"},
        // Height 0 reaches the viewport as it is and divides as 1.
        {300, 0, "glViewport(0,0,300,0)", "gluPerspective(60,300,0.1,30)"},
        {0, 600, "glViewport(0,0,0,600)", "gluPerspective(60,0,0.1,30)"},
    };
    for (const Case& c : cases)
    {
        clearGlCalls();
        reshape(c.width, c.height);
        EXPECT_EQ(glCalls(), (Calls{"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()", c.viewport,
                                    c.perspective, "glMatrixMode(GL_MODELVIEW)"}));
    }
}

TEST_F(App, DisplayDrawsAmbientThenBlendedLightsThenSwapsAndFlushes)
{
    lightEnabled[0] = false;
    lightEnabled[1] = true;
    display();
    const Calls calls = glCallsFolded();
    const Calls head = {"glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT|GL_STENCIL_BUFFER_BIT)",
                        "<scene>", "glBlendFunc(GL_ONE,GL_ONE)", "glEnable(GL_BLEND)",
                        "glClear(GL_STENCIL_BUFFER_BIT)"};
    const Calls tail = {"glDisable(GL_LIGHT0)", "glDisable(GL_LIGHT1)", "glDisable(GL_BLEND)",
                        "glutSwapBuffers()", "glFlush()"};
    ASSERT_GT(calls.size(), head.size() + tail.size());
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + head.size()), head);
    EXPECT_EQ(Calls(calls.end() - tail.size(), calls.end()), tail);
    // Only light 1's pass ran between them.
    EXPECT_EQ(glCallsStartingWith("glEnable(GL_LIGHT"), Calls{"glEnable(GL_LIGHT1)"});
}

TEST_F(App, TitleShowsFramesCountedOverMoreThanASecond)
{
    lightEnabled[0] = lightEnabled[1] = false;
    // The same second at the start of the clock and across its wrap at 2^32.
    for (std::uint32_t start : {5000u, 0xFFFFFE00u})
    {
        SCOPED_TRACE(start);
        lastFpsTick = start;
        frameCount = 0;
        clearGlCalls();
        for (std::uint32_t elapsed : {1u, 500u, 999u, 1000u})
        {
            fakeNow = start + elapsed;
            display();
        }
        // Exactly 1000 ms is not more than a second.
        EXPECT_TRUE(glCallsStartingWith("glutSetWindowTitle(").empty());
        EXPECT_EQ(frameCount, 4);

        fakeNow = start + 1001;
        display();
        // The frame that triggers the update is counted, and the title follows the flush.
        EXPECT_EQ(glCalls().back(), "glutSetWindowTitle(Umbrascope  v0.9 - fps : 5)");
        EXPECT_EQ(glCalls()[glCalls().size() - 2], "glFlush()");
        EXPECT_EQ(frameCount, 0);
        EXPECT_EQ(lastFpsTick, start + 1001);
        EXPECT_STREQ(titleBuffer, "Umbrascope  v0.9 - fps : 5");
    }
}

// Also the table of elapsedMoreThan: strict, across the wrap, and never for a reading before.
TEST_F(App, IdleStepsOnlyAfterMoreThanTenMillisecondsButAlwaysDraws)
{
    lightEnabled[0] = lightEnabled[1] = false;
    struct Case
    {
        std::uint32_t last, now;
        bool steps;
    };
    const Case cases[] = {
        {5000, 5010, false},     {5000, 5011, true},
        {0xFFFFFFFAu, 4, false}, // 10 ms across the wrap
        {0xFFFFFFFAu, 5, true},  // 11 ms across the wrap
        {5000, 4990, false},     // a reading before the last step
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.now);
        lastAnimTick = c.last;
        fakeNow = c.now;
        light1Angle = 0.0f;
        clearGlCalls();
        // The comparison the step rests on, on its own.
        EXPECT_EQ(elapsedMoreThan(c.now, c.last, 10), c.steps);
        idle();
        EXPECT_EQ(light1Angle, c.steps ? 0.02f : 0.0f);
        EXPECT_EQ(lastAnimTick, c.steps ? c.now : c.last);
        EXPECT_EQ(glCallsStartingWith("glutSwapBuffers(").size(), 1u);
    }
}

TEST_F(App, FirstStepPutsLightOneOnItsOrbit)
{
    animateLights();
    // Worked out apart from this code, in 300-bit arithmetic (mpmath): the angle is the float
    // nearest the double 0.02, 0x3CA3D70A = 0.0199999995529651641845703125; 5 cos and 5 sin of
    // it, exactly, are 4.99900003337758939... and 0.09999333123193823..., which lie 0.42 and
    // 0.23 of a float step from the midpoints between floats, so any double evaluation within
    // a few double ulps rounds them to the floats below. Light 0's 7 + 0.2f (0.2f being
    // 0.20000000298...) rounds to 0x40E66666, the float nearest 7.2.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(light1Angle), 0x3CA3D70Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[1].x), 0x409FF7CFu); // 4.99900007
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[1].y), 0x41000000u); // 8
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[1].z), 0x3DCCC94Eu); // 0.0999933332
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[0].y), 0x40E66666u); // 7.19999981
}

TEST_F(App, StepsRoundExactlyWhereTheAnimationSays)
{
    // Bit patterns worked out apart from this code, step by step: the angle summed in double and
    // rounded to float, 6.28 taken off in double, the orbit in double, light 0's y summed in
    // float. Float arithmetic for the angle would already differ at step 5 (0x3DCCCCCC).
    struct Row
    {
        int step;
        std::uint32_t angle, x, z, y;
    };
    const Row rows[] = {
        {5, 0x3DCCCCCD, 0x409F335F, 0x3EFF92D4, 0x40FFFFFE},
        {16, 0x3EA3D70B, 0x4097E0AF, 0x3FC95297, 0x41233330},
        {48, 0x3F75C28A, 0x403786C7, 0x40831214, 0x4073333F},
        {315, 0x3CA3CC71, 0x409FF7D0, 0x3DCCBC0F, 0x40C00002}, // the first wrap
    };
    int step = 0;
    for (const Row& row : rows)
    {
        while (step < row.step)
        {
            animateLights();
            step++;
        }
        SCOPED_TRACE(step);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(light1Angle), row.angle);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[1].x), row.x);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[1].z), row.z);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lightPositions[0].y), row.y);
    }
}

TEST_F(App, LightZeroTurnsBeyondItsBoundsWithAPeriodOf64Steps)
{
    std::vector<int> turns;
    std::vector<float> turnY;
    for (int step = 1; step <= 16 + 64 * 20; step++)
    {
        const float speed = light0Speed;
        animateLights();
        EXPECT_EQ(lightPositions[0].x, -4.0f);
        EXPECT_EQ(lightPositions[0].z, 4.5f);
        if (light0Speed != speed)
        {
            turns.push_back(step);
            turnY.push_back(lightPositions[0].y);
        }
    }
    ASSERT_GE(turns.size(), 3u);
    EXPECT_EQ(turns[0], 16);
    EXPECT_NEAR(turnY[0], 10.2f, 1e-4f);
    EXPECT_EQ(turns[1], 48);
    EXPECT_NEAR(turnY[1], 3.8f, 1e-4f);
    for (size_t i = 2; i < turns.size(); i++)
    {
        EXPECT_EQ(turns[i] - turns[i - 1], 32) << "turn " << i;
        EXPECT_NEAR(turnY[i], i % 2 ? 3.8f : 10.2f, 1e-4f) << "turn " << i;
    }
}

TEST_F(App, LightOneWrapsAtSixPointTwoEight)
{
    std::vector<int> wraps;
    float before = light1Angle;
    for (int step = 1; step <= 314 * 50; step++)
    {
        animateLights();
        ASSERT_LE(double(light1Angle), 6.28) << "step " << step;
        ASSERT_GE(light1Angle, 0.0f);
        if (light1Angle < before)
        {
            wraps.push_back(step);
            // Taking off 6.28 instead of 2 pi makes this step about 0.023 rad long.
            const double moved = double(light1Angle) + 2.0 * std::numbers::pi - before;
            EXPECT_NEAR(moved, 0.0232, 0.0005) << "step " << step;
        }
        else
        {
            EXPECT_NEAR(double(light1Angle) - before, 0.02, 1e-6);
        }
        EXPECT_NEAR(std::hypot(lightPositions[1].x, lightPositions[1].z), 5.0, 1e-5);
        before = light1Angle;
    }
    ASSERT_FALSE(wraps.empty());
    // 314 steps to the end of the first revolution; the wrap comes with the 315th.
    EXPECT_EQ(wraps[0], 315);
    for (size_t i = 1; i < wraps.size(); i++)
    {
        const int length = wraps[i] - wraps[i - 1];
        EXPECT_TRUE(length == 314 || length == 315) << "revolution " << i << ": " << length;
    }
}

TEST_F(App, AnimationAndTitleRunTheSameAcrossTheTickWrap)
{
    // Thousands of idle calls from two clock origins, one crossing 2^32 half-way: the lights
    // must follow the same path bit for bit and the title must change on the same calls.
    lightEnabled[0] = lightEnabled[1] = false;
    auto run = [](std::uint32_t origin)
    {
        fakeNow = origin;
        capturedStdout(initScene);
        std::vector<float> path;
        std::vector<int> titleCalls;
        for (int call = 0; call < 6000; call++)
        {
            fakeNow += 1 + call % 7; // 1 to 7 ms per frame: steps every few calls
            clearGlCalls();
            idle();
            path.insert(path.end(),
                        {lightPositions[0].y, lightPositions[1].x, lightPositions[1].z});
            if (!glCallsStartingWith("glutSetWindowTitle(").empty())
            {
                titleCalls.push_back(call);
            }
        }
        return std::pair(path, titleCalls);
    };
    const auto plain = run(1000);
    const auto wrapping = run(0xFFFFFFFFu - 12000);
    EXPECT_EQ(plain.first, wrapping.first);
    EXPECT_EQ(plain.second, wrapping.second);
    EXPECT_GT(plain.second.size(), 10u);
}

TEST_F(App, KeysSwitchTheLightsAndEveryKeyPrintsTheirState)
{
    std::string out;
    for (unsigned char key : {'1', '1', 'q', '2'})
    {
        testing::internal::CaptureStdout();
        keyboard(key, 10, 20);
        std::fflush(stdout);
        out += testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(out, " light0 is 0, light1 is 1\n"
                   " light0 is 1, light1 is 1\n"
                   " light0 is 1, light1 is 1\n"
                   " light0 is 1, light1 is 0\n");

    // No other byte changes anything, and no key asks GL for anything.
    clearGlCalls();
    for (int key = 0; key < 256; key++)
    {
        if (key == '1' || key == '2')
        {
            continue;
        }
        testing::internal::CaptureStdout();
        keyboard(static_cast<unsigned char>(key), 0, 0);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), " light0 is 1, light1 is 0\n") << key;
    }
    EXPECT_TRUE(lightEnabled[0]);
    EXPECT_FALSE(lightEnabled[1]);
    EXPECT_TRUE(glCalls().empty());
}

TEST(Tick, SystemClockCountsMillisecondsOfRealTime)
{
    // Readings around sleeps of known length, timed apart from tickCount by steady_clock: the
    // counter must advance by the sleep, in milliseconds, give or take the one millisecond its
    // truncation may lose at each end, and by no more than the time measured around it.
    setTickSource(nullptr);
    using Clock = std::chrono::steady_clock;
    for (const int sleepMs : {30, 250})
    {
        SCOPED_TRACE(testing::Message() << "sleep of " << sleepMs << " ms");
        const Clock::time_point before = Clock::now();
        const std::uint32_t a = tickCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        const std::uint32_t b = tickCount();
        const Clock::time_point after = Clock::now();
        const double aroundMs = std::chrono::duration<double, std::milli>(after - before).count();

        // As signed, the way the program compares readings.
        const std::int32_t advanced = std::int32_t(b - a);
        EXPECT_GE(advanced, sleepMs - 1);
        EXPECT_LE(advanced, int(std::ceil(aroundMs)) + 1) << aroundMs << " ms measured around";
        EXPECT_TRUE(elapsedMoreThan(b, a, sleepMs - 2));
    }
}
} // namespace
