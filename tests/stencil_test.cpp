// The stencil shadow passes: their calls in order for each combination of lights.
#include "app/app.h"
#include "gl_recorder.h"
#include "shadow/edge_volume.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// One enabled light's pass, as the light at its start position issues it.
Calls lightPass(const std::string& light, const std::string& position)
{
    // Depth-pass counting: with back faces culled, each front face of the volume that passes the
    // depth test adds 1, then with front faces culled each back face takes 1 off. A surface behind
    // the whole volume gets +1 -1 = 0 and is lit. One inside it gets only the +1, so the GL_EQUAL
    // test against 0 rejects it. Colour and depth writes are off while counting and must be back
    // on before the scene is drawn. The 24 vertices are six silhouette quads of four.
    return {
        "glClear(GL_STENCIL_BUFFER_BIT)",
        "glColorMask(GL_FALSE,GL_FALSE,GL_FALSE,GL_FALSE)",
        "glDepthMask(GL_FALSE)",
        "glStencilFunc(GL_ALWAYS,-1,0)",
        "glEnable(GL_STENCIL_TEST)",
        "glCullFace(GL_BACK)",
        "glStencilOp(GL_KEEP,GL_KEEP,GL_INCR)",
        // Each counting pass draws this light's own volume.
        "<volume: 24 vertices, light at " + position + ">",
        "glCullFace(GL_FRONT)",
        "glStencilOp(GL_KEEP,GL_KEEP,GL_DECR)",
        "<volume: 24 vertices, light at " + position + ">",
        "glColorMask(GL_TRUE,GL_TRUE,GL_TRUE,GL_TRUE)",
        "glDepthMask(GL_TRUE)",
        "glLightfv(" + light + ",GL_POSITION," + position + ",1)",
        "glEnable(" + light + ")",
        "glCullFace(GL_BACK)",
        "glDepthFunc(GL_EQUAL)",
        "glStencilFunc(GL_EQUAL,0,255)",
        "<scene>",
        "glDisable(" + light + ")",
        "glDisable(GL_STENCIL_TEST)",
        "glDepthFunc(GL_LEQUAL)",
    };
}

// Expected after the light passes in every combination, even though each pass has already disabled
// its own light.
const Calls closing = {"glDisable(GL_LIGHT0)", "glDisable(GL_LIGHT1)"};

Calls concat(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The edge list, light positions and enable flags are globals shared with the code under test.
// SetUp resets the edges and positions for each test, while the flags keep their last values, so a
// test must set both before it renders.
class StencilPasses : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Six faces of four corners each. The volumes are built from this list, so it must be
        // filled before any render.
        sceneEdges = buildEdgeList(cubeFaces[0], 6, 4);
        lightPositions[0] = {-4.0f, 7.0f, 4.5f};
        lightPositions[1] = {-4.0f, 8.0f, 4.0f};
        clearGlCalls();
    }
    void TearDown() override { sceneEdges.clear(); }

    // Clears the recording just before rendering, so the result holds one render only, with each
    // volume batch and scene drawing folded into a single summary line.
    Calls run(bool light0, bool light1)
    {
        lightEnabled[0] = light0;
        lightEnabled[1] = light1;
        clearGlCalls();
        renderShadowedLights();
        return glCallsFolded();
    }
};

TEST_F(StencilPasses, IssueEachEnabledLightsPassInOrder)
{
    const Calls light0 = lightPass("GL_LIGHT0", "-4,7,4.5");
    const Calls light1 = lightPass("GL_LIGHT1", "-4,8,4");

    EXPECT_EQ(run(true, true), concat({light0, light1, closing}));
    EXPECT_EQ(run(true, false), concat({light0, closing}));
    EXPECT_EQ(run(false, true), concat({light1, closing}));
    // Both off: not even the stencil is cleared.
    EXPECT_EQ(run(false, false), closing);
}

TEST_F(StencilPasses, EachLightCountsItsOwnVolumeWhereverTheLightsStand)
{
    // Away from the start positions too, and with the lights swapped: the volumes a light's
    // pass counts must come from that light, whichever stands where.
    struct Case
    {
        Vec3 light0, light1;
        const char *where0, *where1;
    };
    // The strings repeat the coordinates as the recorder prints them, so a changed position needs
    // its text changed too.
    const Case cases[] = {
        {{-4.0f, 10.2f, 4.5f}, {4.999f, 8.0f, 0.1f}, "-4,10.2,4.5", "4.999,8,0.1"},
        {{-4.0f, 8.0f, 4.0f}, {-4.0f, 7.0f, 4.5f}, "-4,8,4", "-4,7,4.5"},
        {{-4.0f, 3.8f, 4.5f}, {0.0f, 8.0f, -5.0f}, "-4,3.8,4.5", "0,8,-5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.where0) + " / " + c.where1);
        lightPositions[0] = c.light0;
        lightPositions[1] = c.light1;
        std::vector<std::string> volumes;
        for (const std::string& call : run(true, true))
        {
            if (call.rfind("<volume:", 0) == 0)
            {
                // Keeps what follows the first comma and space: "<volume: 24 vertices, light at
                // -4,8,4>" becomes "light at -4,8,4>". The coordinates are joined by commas
                // without spaces, so they cannot be mistaken for that separator, and the vertex
                // count plays no part in the comparison.
                volumes.push_back(call.substr(call.find(", ") + 2));
            }
        }
        const std::string from0 = std::string("light at ") + c.where0 + ">";
        const std::string from1 = std::string("light at ") + c.where1 + ">";
        // Two volumes per light, one for the incrementing pass and one for the decrementing pass.
        EXPECT_EQ(volumes, (std::vector<std::string>{from0, from0, from1, from1}));
    }
}

TEST(VolumeSummary, TellsQuadsOfDifferentLightsApart)
{
    // The recorder itself: one batch whose quads run out from two lights is no one light's.
    clearGlCalls();
    glBegin(GL_QUADS);
    glColor3f(1.0f, 0.0f, 0.0f);
    extrudeEdge(cubeVertices[0], cubeVertices[3], {-4.0f, 7.0f, 4.5f});
    extrudeEdge(cubeVertices[3], cubeVertices[2], {-4.0f, 7.0f, 4.5f});
    glEnd();
    glBegin(GL_QUADS);
    glColor3f(1.0f, 0.0f, 0.0f);
    extrudeEdge(cubeVertices[0], cubeVertices[3], {-4.0f, 7.0f, 4.5f});
    // Only this quad's light differs from the first batch, so a summary that looked at the first
    // quad alone would miss it.
    extrudeEdge(cubeVertices[3], cubeVertices[2], {-4.0f, 8.0f, 4.0f});
    glEnd();
    EXPECT_EQ(glCallsFolded(), (Calls{"<volume: 8 vertices, light at -4,7,4.5>",
                                      "<volume: 8 vertices, quads from several lights>"}));
}

TEST_F(StencilPasses, EachLitPassSeesOnlyItsOwnLight)
{
    // Follow the enables through the stream: a light left on from its own pass would light the
    // next pass inside its own shadow.
    run(true, true);
    std::set<std::string> enabled;
    std::vector<std::set<std::string>> lightsAtScene;
    for (const std::string& call : glCallsFolded())
    {
        if (call.rfind("glEnable(GL_LIGHT", 0) == 0)
        {
            // "glEnable(" is 9 characters long and "glDisable(" 10, so both calls cut out the same
            // 9-character name, such as GL_LIGHT0.
            enabled.insert(call.substr(9, 9));
        }
        else if (call.rfind("glDisable(GL_LIGHT", 0) == 0)
        {
            enabled.erase(call.substr(10, 9));
        }
        else if (call == "<scene>")
        {
            // Stores a copy of the set, so later enables and disables do not alter what this scene
            // drawing saw.
            lightsAtScene.push_back(enabled);
        }
    }
    ASSERT_EQ(lightsAtScene.size(), 2u);
    EXPECT_EQ(lightsAtScene[0], std::set<std::string>{"GL_LIGHT0"});
    EXPECT_EQ(lightsAtScene[1], std::set<std::string>{"GL_LIGHT1"});
    EXPECT_TRUE(enabled.empty());
}

TEST_F(StencilPasses, BothCountingPassesDrawTheSameQuads)
{
    lightEnabled[0] = true;
    lightEnabled[1] = false;
    renderShadowedLights();
    // The unfolded calls are needed here, because a summary line gives only a vertex count and a
    // light, not each vertex.
    const Calls& calls = glCalls();
    std::vector<Calls> batches;
    for (size_t i = 0; i < calls.size(); i++)
    {
        // The red colour straight after glBegin marks a volume batch; the scene's batches start
        // with a normal instead.
        if (calls[i] == "glBegin(GL_QUADS)" && calls[i + 1] == "glColor3f(1,0,0)")
        {
            batches.emplace_back();
            // Advances the outer loop's index too, so the search for the next batch resumes after
            // this one's glEnd.
            for (; calls[i] != "glEnd()"; i++)
            {
                batches.back().push_back(calls[i]);
            }
        }
    }
    ASSERT_EQ(batches.size(), 2u);
    // The decrements cancel the increments only if both passes cover the same quads; a difference
    // could leave a nonzero count outside the shadow.
    EXPECT_EQ(batches[0], batches[1]);
}
} // namespace
