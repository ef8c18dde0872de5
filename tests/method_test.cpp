// The counting methods as values: the choice made for a light, and the GL state each counting
// function and the lit pass leave behind, as stencil.h promises them.
#include "gl_recorder.h"
#include "shadow/method.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using State = std::map<std::string, std::string>;

// The arguments of a recorded call, "glStencilOp(GL_KEEP,GL_KEEP,GL_DECR)" giving
// {"GL_KEEP", "GL_KEEP", "GL_DECR"}.
std::vector<std::string> arguments(const std::string& call)
{
    std::vector<std::string> out;
    const std::size_t open = call.find('(');
    std::string rest = call.substr(open + 1, call.size() - open - 2);
    std::size_t start = 0;
    while (!rest.empty() && start <= rest.size())
    {
        const std::size_t comma = rest.find(',', start);
        out.push_back(rest.substr(start, comma - start));
        if (comma == std::string::npos)
        {
            break;
        }
        start = comma + 1;
    }
    return out;
}

// The state the recorded calls leave, from before: the few pieces the stencil passes set.
State fold(State state, const std::vector<std::string>& calls)
{
    for (const std::string& call : calls)
    {
        const std::string fn = call.substr(0, call.find('('));
        const std::vector<std::string> a = arguments(call);
        if (fn == "glEnable" || fn == "glDisable")
        {
            state[a[0]] = fn == "glEnable" ? "on" : "off";
        }
        else if (fn == "glCullFace")
        {
            state["cull face"] = a[0];
        }
        else if (fn == "glStencilOp")
        {
            state["front ops"] = state["back ops"] = a[0] + "," + a[1] + "," + a[2];
        }
        else if (fn == "glStencilOpSeparate")
        {
            const std::string ops = a[1] + "," + a[2] + "," + a[3];
            if (a[0] != "GL_BACK")
            {
                state["front ops"] = ops;
            }
            if (a[0] != "GL_FRONT")
            {
                state["back ops"] = ops;
            }
        }
        else if (fn == "glStencilFunc")
        {
            state["stencil func"] = a[0] + "," + a[1] + "," + a[2];
        }
        else if (fn == "glColorMask")
        {
            state["colour writes"] = a[0] + "," + a[1] + "," + a[2] + "," + a[3];
        }
        else if (fn == "glDepthMask")
        {
            state["depth writes"] = a[0];
        }
        else if (fn == "glDepthFunc")
        {
            state["depth func"] = a[0];
        }
        else if (fn == "glClear" && a[0].find("GL_STENCIL_BUFFER_BIT") != std::string::npos)
        {
            state["stencil cleared"] = "yes";
        }
    }
    return state;
}

// What a stencil pass may assume: the depth buffer filled, back faces culled. Everything else
// is unknown, so a pass that relies on a value it did not set shows as "?".
const State before = {
    {"GL_CULL_FACE", "on"}, {"cull face", "GL_BACK"},  {"GL_STENCIL_TEST", "?"},
    {"front ops", "?"},     {"back ops", "?"},         {"stencil func", "?"},
    {"colour writes", "?"}, {"depth writes", "?"},     {"depth func", "GL_LESS"},
    {"GL_LIGHT1", "?"},     {"stencil cleared", "no"},
};

State with(State state, const State& changes)
{
    for (const auto& [key, value] : changes)
    {
        state[key] = value;
    }
    return state;
}

// Every counting function leaves these; each row adds its cull face and operations.
const State counted = with(before, {{"GL_STENCIL_TEST", "on"},
                                    {"stencil func", "GL_ALWAYS,-1,0"},
                                    {"colour writes", "GL_TRUE,GL_TRUE,GL_TRUE,GL_TRUE"},
                                    {"depth writes", "GL_TRUE"},
                                    {"stencil cleared", "yes"}});

// While the volume is drawn: nothing reaches colour or depth, and the stencil test runs.
const State drawing = {{"GL_STENCIL_TEST", "on"},
                       {"stencil func", "GL_ALWAYS,-1,0"},
                       {"colour writes", "GL_FALSE,GL_FALSE,GL_FALSE,GL_FALSE"},
                       {"depth writes", "GL_FALSE"},
                       {"stencil cleared", "yes"}};

struct Row
{
    Counting counting;
    int draws;       // volume draws per counting
    State leaves;    // beyond counted
    State firstDraw; // culling and operations the first draw sees
};
const Row rows[] = {
    {{Depth::pass, false},
     2,
     {{"cull face", "GL_FRONT"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_DECR"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_DECR"}},
     {{"GL_CULL_FACE", "on"}, {"cull face", "GL_BACK"}, {"front ops", "GL_KEEP,GL_KEEP,GL_INCR"}}},
    {{Depth::fail, false},
     2,
     {{"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_DECR,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_DECR,GL_KEEP"}},
     {{"GL_CULL_FACE", "on"}, {"cull face", "GL_FRONT"}, {"back ops", "GL_KEEP,GL_INCR,GL_KEEP"}}},
    {{Depth::pass, true},
     1,
     {{"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "off"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_INCR_WRAP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_DECR_WRAP"}}},
    {{Depth::fail, true},
     1,
     {{"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "off"},
      {"front ops", "GL_KEEP,GL_DECR_WRAP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_INCR_WRAP,GL_KEEP"}}},
    {{Depth::pass, false, true},
     2,
     {{"cull face", "GL_FRONT"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "on"},
      {"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_INCR_WRAP"}}},
    {{Depth::fail, false, true},
     2,
     {{"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "on"},
      {"cull face", "GL_FRONT"},
      {"back ops", "GL_KEEP,GL_INCR_WRAP,GL_KEEP"}}},
    // Depth-pass from the light leaves what depth-pass does; its start is held below.
    {{Depth::passFromLight, false},
     2,
     {{"cull face", "GL_FRONT"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_DECR"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_DECR"}},
     {{"GL_CULL_FACE", "on"}, {"cull face", "GL_BACK"}, {"front ops", "GL_KEEP,GL_KEEP,GL_INCR"}}},
    {{Depth::passFromLight, true},
     1,
     {{"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "off"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_INCR_WRAP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_DECR_WRAP"}}},
    {{Depth::passFromLight, false, true},
     2,
     {{"cull face", "GL_FRONT"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_KEEP"},
      {"back ops", "GL_KEEP,GL_KEEP,GL_KEEP"}},
     {{"GL_CULL_FACE", "on"},
      {"cull face", "GL_BACK"},
      {"front ops", "GL_KEEP,GL_KEEP,GL_INCR_WRAP"}}},
};

// The pieces of state named in want, as they stand in got.
State part(const State& got, const State& want)
{
    State out;
    for (const auto& entry : want)
    {
        const auto found = got.find(entry.first);
        out[entry.first] = found == got.end() ? "?" : found->second;
    }
    return out;
}

TEST(CountingMethods, EachLeavesTheStateItsHeaderPromises)
{
    ASSERT_EQ(std::size(rows), std::size(countingMethods));
    for (const Row& row : rows)
    {
        const MethodRow& method = methodRow(row.counting);
        SCOPED_TRACE(method.name);
        EXPECT_EQ(method.counting, row.counting);
        // Caps are what depth-fail counts against; the separate operations are GL 2.0's.
        EXPECT_EQ(method.needsCaps, row.counting.depth == Depth::fail);
        EXPECT_EQ(method.needsGl2, row.counting.twoSided);

        clearGlCalls();
        std::vector<State> atDraw;
        countVolume(row.counting, [&] { atDraw.push_back(fold(before, glCalls())); });

        EXPECT_EQ(fold(before, glCalls()), with(counted, row.leaves));
        ASSERT_EQ(int(atDraw.size()), row.draws);
        for (const State& seen : atDraw)
        {
            EXPECT_EQ(part(seen, drawing), drawing);
        }
        EXPECT_EQ(part(atDraw[0], row.firstDraw), row.firstDraw);
    }
}

// The near-plane start of depth-pass from the light: after the clear and before any volume
// draw, both faces counted up on every fragment (culling and the depth test off), and the
// counting after it as without it. Every other method draws no start.
TEST(CountingMethods, TheStartCountsUpEveryFragmentBeforeTheVolume)
{
    for (const MethodRow& method : countingMethods)
    {
        SCOPED_TRACE(method.name);
        clearGlCalls();
        countVolume(method.counting, [] {});
        const State without = fold(before, glCalls());

        clearGlCalls();
        std::vector<State> atStart;
        int volumeDraws = 0;
        countVolume(
            method.counting, [&] { volumeDraws++; }, {},
            [&]
            {
                EXPECT_EQ(volumeDraws, 0) << "the start comes first";
                atStart.push_back(fold(before, glCalls()));
            });
        const State leaves = fold(before, glCalls());
        if (method.counting.depth != Depth::passFromLight)
        {
            EXPECT_TRUE(atStart.empty());
            continue;
        }
        ASSERT_EQ(atStart.size(), 1u);
        const std::string up = method.counting.twoSided || method.counting.wrapping
                                   ? "GL_KEEP,GL_KEEP,GL_INCR_WRAP"
                                   : "GL_KEEP,GL_KEEP,GL_INCR";
        const State start = with(drawing, {{"GL_CULL_FACE", "off"},
                                           {"GL_DEPTH_TEST", "off"},
                                           {"front ops", up},
                                           {"back ops", up}});
        EXPECT_EQ(part(atStart[0], start), start);
        EXPECT_EQ(leaves.at("GL_DEPTH_TEST"), "on");
        EXPECT_EQ(part(leaves, without), without);
    }
}

TEST(CountingMethods, ThinSidesCountAfterEachPassWithCullingOff)
{
    for (const MethodRow& method : countingMethods)
    {
        SCOPED_TRACE(method.name);
        clearGlCalls();
        countVolume(method.counting, [] {});
        const State without = fold(before, glCalls());

        clearGlCalls();
        std::vector<State> atDraw, atThin;
        countVolume(
            method.counting, [&] { atDraw.push_back(fold(before, glCalls())); },
            [&] { atThin.push_back(fold(before, glCalls())); });
        // What the counting leaves does not depend on them.
        EXPECT_EQ(fold(before, glCalls()), without);
        ASSERT_EQ(atThin.size(), atDraw.size());
        for (std::size_t k = 0; k < atDraw.size(); k++)
        {
            const State& pass = atDraw[k];
            const State& thin = atThin[k];
            EXPECT_EQ(part(thin, drawing), drawing);
            EXPECT_EQ(thin.at("GL_CULL_FACE"), "off");
            if (pass.at("GL_CULL_FACE") == "off")
            {
                // A one-pass method: drawn as the rest of the volume is.
                EXPECT_EQ(thin, pass);
                continue;
            }
            // The face the pass draws counts as it does there; the culled face keeps.
            const bool backCounted = pass.at("cull face") == "GL_FRONT";
            EXPECT_EQ(thin.at(backCounted ? "back ops" : "front ops"),
                      pass.at(backCounted ? "back ops" : "front ops"));
            EXPECT_EQ(thin.at(backCounted ? "front ops" : "back ops"), "GL_KEEP,GL_KEEP,GL_KEEP");
        }
    }
}

TEST(CountingMethods, LitPassLeavesItsLightAndTheStencilTestOff)
{
    // After any counting method: the lit pass must undo what each leaves that it relies on.
    for (const MethodRow& method : countingMethods)
    {
        SCOPED_TRACE(method.name);
        clearGlCalls();
        countVolume(method.counting, [] {});
        const State afterCounting = fold(before, glCalls());

        clearGlCalls();
        State atScene;
        litPass(1, {1.0f, 2.0f, 3.0f}, [&] { atScene = fold(afterCounting, glCalls()); });
        // The scene is drawn lit by the light alone, over the ambient pass's depths, where the
        // count is 0, back faces culled.
        const State scene = {{"GL_LIGHT1", "on"},
                             {"depth func", "GL_EQUAL"},
                             {"stencil func", "GL_EQUAL,0,255"},
                             {"cull face", "GL_BACK"},
                             {"GL_CULL_FACE", "on"},
                             {"GL_STENCIL_TEST", "on"}};
        EXPECT_EQ(part(atScene, scene), scene);
        const State leaves = {{"GL_LIGHT1", "off"},
                              {"GL_STENCIL_TEST", "off"},
                              {"cull face", "GL_BACK"},
                              {"depth func", "GL_LEQUAL"},
                              {"stencil func", "GL_EQUAL,0,255"}};
        EXPECT_EQ(part(fold(afterCounting, glCalls()), leaves), leaves);
    }
}

TEST(CountingFor, DepthFailWhereTheChoiceAsksForItAndOpenMeshesWrap)
{
    struct Case
    {
        Method method;
        bool closed, touch;
        Depth want;
    };
    const Case cases[] = {
        {Method::zpass, true, true, Depth::pass},
        {Method::zfail, true, false, Depth::fail},
        {Method::zfail, false, true, Depth::fail},
        {Method::autoSelect, true, false, Depth::pass},
        {Method::autoSelect, true, true, Depth::fail},
        {Method::autoSelect, false, true, Depth::fail},
        {Method::autoSelect, false, false, Depth::pass},
        {Method::zpplus, true, false, Depth::passFromLight},
        {Method::zpplus, true, true, Depth::passFromLight},
        {Method::zpplus, false, true, Depth::passFromLight},
    };
    for (const Case& c : cases)
    {
        for (bool twoSided : {false, true})
        {
            const MethodChoice choice = {c.method, twoSided};
            SCOPED_TRACE(choiceName(choice) + (c.closed ? ", closed" : ", open") +
                         (c.touch ? ", near plane touches" : ""));
            // A set of sheets counted one-sided wraps: its counts may pass 255 on the way.
            EXPECT_EQ(countingFor(choice, c.closed, c.touch),
                      (Counting{c.want, twoSided, !c.closed && !twoSided}));
            // A light in the near plane's plane has no start: depth-pass from the light falls
            // back to depth-fail there, and no other choice minds it.
            const Depth inPlane = c.method == Method::zpplus ? Depth::fail : c.want;
            EXPECT_EQ(countingFor(choice, c.closed, c.touch, true),
                      (Counting{inPlane, twoSided, !c.closed && !twoSided}));
        }
    }
}

TEST(MethodNames, ReadBackAndRefuseTheRest)
{
    for (Method m : {Method::zpass, Method::zfail, Method::autoSelect, Method::zpplus})
    {
        Method read = m == Method::zpass ? Method::zfail : Method::zpass;
        EXPECT_TRUE(parseMethod(methodName(m), read));
        EXPECT_EQ(read, m);
    }
    // Any case, as the lab's keys take their letters.
    const std::pair<const char*, Method> anyCase[] = {{"ZPASS", Method::zpass},
                                                      {"Zpass", Method::zpass},
                                                      {"zFaIl", Method::zfail},
                                                      {"AUTO", Method::autoSelect}};
    for (const auto& [text, want] : anyCase)
    {
        Method read = want == Method::zpass ? Method::zfail : Method::zpass;
        EXPECT_TRUE(parseMethod(text, read)) << text;
        EXPECT_EQ(read, want) << text;
    }
    Method untouched = Method::zfail;
    for (const char* bad : {"", "zpas", "zpass ", "autoSelect", "two-sided", "Zpass2"})
    {
        EXPECT_FALSE(parseMethod(bad, untouched)) << bad;
        EXPECT_EQ(untouched, Method::zfail);
    }
    EXPECT_EQ(choiceName({Method::autoSelect, true}), "auto two-sided");
    EXPECT_EQ(choiceName({Method::zpass, false}), "zpass");
}

TEST(MethodNames, PrintAsTheLabAlwaysHasAndStepInTheKeysOrder)
{
    struct Case
    {
        Method method;
        const char* name;
        Method next;
    };
    const Case cases[] = {
        {Method::zpass, "zpass", Method::zfail},
        {Method::zfail, "zfail", Method::autoSelect},
        {Method::autoSelect, "auto", Method::zpplus},
        {Method::zpplus, "zpplus", Method::zpass},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(methodName(c.method), c.name);
        EXPECT_EQ(nextMethod(c.method), c.next) << c.name;
    }
    EXPECT_EQ(std::size(methodNames), std::size(cases));
}

TEST(MethodNames, ListedInTheTablesOrder)
{
    struct Case
    {
        const char *before, *after, *between, *last;
        std::string want;
    };
    const Case cases[] = {
        {"", "", "|", "|", "zpass|zfail|auto|zpplus"},
        {"", "", ", ", ", ", "zpass, zfail, auto, zpplus"},
        {"", "", ", ", " or ", "zpass, zfail, auto or zpplus"},
        {"`method ", "`", ", ", " or ",
         "`method zpass`, `method zfail`, `method auto` or `method zpplus`"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(methodNameList(c.before, c.after, c.between, c.last), c.want);
    }
}

TEST(GlVersion, MajorAndMinorFromTheStringsStart)
{
    struct Case
    {
        const char* text;
        bool ok;
        int major, minor;
    };
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
        {"2.1 Mesa", true, 2, 1},
        {"1.10", true, 1, 10}, // a minor of two digits, which one character would misread
        {"3", false, 0, 0},
        {"", false, 0, 0},
        {"OpenGL ES 3.2", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int major = -1, minor = -1;
        EXPECT_EQ(parseGlVersion(c.text, major, minor), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
}
} // namespace
