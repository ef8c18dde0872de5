// drawScene's calls, in order, with their exact arguments.
#include "gl_recorder.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> expectedDrawScene()
{
    std::vector<std::string> want = {
        "glLoadIdentity()",
        "gluLookAt(0,3,-3,0,0,1,0,1,0)",
        "glRotatef(20,1,0,0)",
        "glScalef(0.5,0.5,0.5)",
        "glColor3f(0.4,0.4,0.4)",
        "glFrontFace(GL_CW)",
        "glBegin(GL_QUADS)",
        "glNormal3f(0,1,0)",
        "glVertex3f(-50,-1.5,-50)",
        "glVertex3f(50,-1.5,-50)",
        "glVertex3f(50,-1.5,50)",
        "glVertex3f(-50,-1.5,50)",
        "glEnd()",
        "glBegin(GL_QUADS)",
    };
    // Each face: its outward normal, then its corners clockwise from outside.
    const char* cube[6][5] = {
        {"glNormal3f(0,-1,0)", "0,1,0.5", "0,1,1.5", "1,1,1.5", "1,1,0.5"},
        {"glNormal3f(0,1,0)", "0,2,0.5", "1,2,0.5", "1,2,1.5", "0,2,1.5"},
        {"glNormal3f(0,0,-1)", "0,1,0.5", "1,1,0.5", "1,2,0.5", "0,2,0.5"},
        {"glNormal3f(1,0,0)", "1,1,0.5", "1,1,1.5", "1,2,1.5", "1,2,0.5"},
        {"glNormal3f(0,0,1)", "1,1,1.5", "0,1,1.5", "0,2,1.5", "1,2,1.5"},
        {"glNormal3f(-1,0,0)", "0,1,1.5", "0,1,0.5", "0,2,0.5", "0,2,1.5"},
    };
    for (const auto& face : cube)
    {
        want.push_back(face[0]);
        for (int j = 1; j < 5; j++)
        {
            want.push_back(std::string("glVertex3f(") + face[j] + ")");
        }
    }
    want.push_back("glEnd()");
    want.push_back("glFrontFace(GL_CCW)");
    return want;
}

TEST(DrawScene, IssuesTheFloorThenTheCubeUnderTheFixedCamera)
{
    clearGlCalls();
    drawScene();
    EXPECT_EQ(glCalls(), expectedDrawScene());
}

TEST(DrawScene, EveryCallIssuesTheSameStream)
{
    // The lit passes test depth for equality with the ambient pass: nothing may build up.
    clearGlCalls();
    drawScene();
    const std::vector<std::string> first = glCalls();
    clearGlCalls();
    drawScene();
    EXPECT_EQ(glCalls(), first);
}

TEST(CubeTables, FacesAreClosedAndWoundOppositelyOnEveryEdge)
{
    // Each directed edge of the faces appears once, and its reverse once: a closed mesh whose
    // neighbours run along each shared edge in opposite directions.
    int directed[8][8] = {};
    for (const auto& face : cubeFaces)
    {
        for (int j = 0; j < 4; j++)
        {
            directed[face[j]][face[(j + 1) % 4]]++;
        }
    }
    int edges = 0;
    for (int a = 0; a < 8; a++)
    {
        for (int b = 0; b < 8; b++)
        {
            if (directed[a][b])
            {
                EXPECT_EQ(directed[a][b], 1) << a << "->" << b;
                EXPECT_EQ(directed[b][a], 1) << b << "->" << a;
                edges++;
            }
        }
    }
    EXPECT_EQ(edges, 24);
}

TEST(CubeTables, FacesRunClockwiseSeenFromOutside)
{
    // The counter-clockwise normal of a face's first three corners points into the cube,
    // against the face's outward normal.
    for (int i = 0; i < 6; i++)
    {
        const Vec3& a = cubeVertices[cubeFaces[i][0]];
        const Vec3& b = cubeVertices[cubeFaces[i][1]];
        const Vec3& c = cubeVertices[cubeFaces[i][2]];
        const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const Vec3& out = cubeNormals[i];
        EXPECT_LT(n[0] * out.x + n[1] * out.y + n[2] * out.z, 0.0f) << "face " << i;
    }
}
} // namespace
