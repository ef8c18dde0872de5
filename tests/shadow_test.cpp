// Silhouette detection and extrusion, checked bit for bit against values worked out by hand.
#include "app/app.h"
#include "gl_recorder.h"
#include "shadow/edge_volume.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
const Vec3 light0Start = {-4.0f, 7.0f, 4.5f};
const Vec3 light1Start = {-4.0f, 8.0f, 4.0f};

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Exact comparison: -0 differs from 0, and every bit counts.
bool sameBits(const Vec3& a, const Vec3& b)
{
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

std::string text(const Vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

void expectSameVertices(const std::vector<Vec3>& got, const std::vector<Vec3>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
    {
        EXPECT_TRUE(sameBits(got[i], want[i]))
            << "vertex " << i << ": got " << text(got[i]) << ", want " << text(want[i]);
    }
}

class ShadowVolume : public testing::Test
{
  protected:
    void SetUp() override
    {
        sceneEdges = buildEdgeList(cubeFaces[0], 6, 4);
        clearGlCalls();
    }
    void TearDown() override { sceneEdges.clear(); }
};

// The plane values d of both tests of every cube edge, for both lights at their start
// positions; all exact. Rows follow the order of the cube's edge list.
struct PlaneRow
{
    float light0First, light0Second, light1First, light1Second;
    bool silhouette, firstFacesLight;
};
const PlaneRow planeRows[12] = {
    {6.0f, -4.0f, 7.0f, -4.0f, true, true},     // 0-3
    {6.0f, -3.0f, 7.0f, -2.5f, true, true},     // 3-2
    {6.0f, 5.0f, 7.0f, 5.0f, false, true},      // 2-1
    {6.0f, 4.0f, 7.0f, 3.5f, false, true},      // 1-0
    {-5.0f, 4.0f, -6.0f, 3.5f, true, false},    // 4-5
    {-5.0f, 5.0f, -6.0f, 5.0f, true, false},    // 5-6
    {-5.0f, -3.0f, -6.0f, -2.5f, false, false}, // 6-7
    {-5.0f, -4.0f, -6.0f, -4.0f, false, false}, // 7-4
    {4.0f, 5.0f, 3.5f, 5.0f, false, true},      // 1-5
    {4.0f, -4.0f, 3.5f, -4.0f, true, true},     // 4-0
    {5.0f, -3.0f, 5.0f, -2.5f, true, true},     // 2-6
    {-3.0f, -4.0f, -2.5f, -4.0f, false, false}, // 3-7
};

TEST_F(ShadowVolume, PlaneValuesAndVerdictsAtTheStartPositions)
{
    ASSERT_EQ(sceneEdges.size(), 12u);
    for (int r = 0; r < 12; r++)
    {
        SCOPED_TRACE("edge row " + std::to_string(r + 1));
        const Edge& e = *sceneEdges[r];
        const PlaneRow& want = planeRows[r];
        EXPECT_EQ(lightPlaneDistance(e.v0, e.v1, e.wingA, cubeVertices, light0Start),
                  want.light0First);
        EXPECT_EQ(lightPlaneDistance(e.v0, e.wingB, e.v1, cubeVertices, light0Start),
                  want.light0Second);
        EXPECT_EQ(lightPlaneDistance(e.v0, e.v1, e.wingA, cubeVertices, light1Start),
                  want.light1First);
        EXPECT_EQ(lightPlaneDistance(e.v0, e.wingB, e.v1, cubeVertices, light1Start),
                  want.light1Second);

        for (const Vec3& light : {light0Start, light1Start})
        {
            // Start from the opposite value so a missed write shows, silhouette or not.
            bool firstFacesLight = !want.firstFacesLight;
            EXPECT_EQ(isSilhouetteEdge(e, cubeVertices, light, firstFacesLight), want.silhouette);
            EXPECT_EQ(firstFacesLight, want.firstFacesLight);
        }
    }
}

TEST(FacesLight, PlaneValueRoundsWhereTheTestSays)
{
    // Corners and a light off every grid, so each rounding shows. Worked out apart from this
    // code: all-float arithmetic would give -0x1.17a5f2p+7, measuring from the first corner
    // instead of the third -0x1.17a5ecp+7.
    const Vec3 corners[3] = {{6.7f, 1.7f, 0.6f}, {2.5f, -5.6f, -3.6f}, {-5.0f, -8.3f, 1.2f}};
    const Vec3 light = {0.4f, 0.9f, 9.6f};
    EXPECT_EQ(bitsOf(lightPlaneDistance(0, 1, 2, corners, light)), bitsOf(-0x1.17a5fp+7f));
    EXPECT_FALSE(facesLight(0, 1, 2, corners, light));
    EXPECT_TRUE(facesLight(0, 2, 1, corners, light));
}

TEST(FacesLight, MissingOrRepeatedCornersGiveFalse)
{
    // A negative index must yield false before any vertex is read: there is no table here.
    const Vec3* noVertices = nullptr;
    EXPECT_FALSE(facesLight(0, 1, -1, noVertices, light0Start));
    EXPECT_FALSE(facesLight(-1, 1, 2, noVertices, light0Start));
    EXPECT_FALSE(facesLight(0, -1, 2, noVertices, light0Start));

    // A repeated corner spans no plane: d is exactly 0, and 0 does not count as facing.
    EXPECT_EQ(lightPlaneDistance(0, 0, 3, cubeVertices, light0Start), 0.0f);
    EXPECT_FALSE(facesLight(0, 0, 3, cubeVertices, light0Start));
    EXPECT_FALSE(facesLight(0, 3, 3, cubeVertices, light0Start));
}

TEST(FacesLight, LightInTheFacePlaneOrNotANumberGivesFalse)
{
    // Top face 4-5-6 seen from a light in its plane y = 2.
    const Vec3 inPlane = {-4.0f, 2.0f, 4.5f};
    EXPECT_EQ(lightPlaneDistance(4, 5, 6, cubeVertices, inPlane), 0.0f);
    EXPECT_FALSE(facesLight(4, 5, 6, cubeVertices, inPlane));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 notANumber = {nan, 7.0f, 4.5f};
    // Both windings of the face: one of them would be true for any real light off the plane.
    EXPECT_FALSE(facesLight(4, 5, 6, cubeVertices, notANumber));
    EXPECT_FALSE(facesLight(6, 5, 4, cubeVertices, notANumber));
}

TEST(Extrusion, RoundsOnceWhenStored)
{
    // (1.5 - 4.8f) * 10 + 1.5 in double lies just below -31.5; rounding the difference or the
    // product to float on the way would land on -31.5 itself.
    const float light = 4.8f;
    const Vec3 far = extrudedPoint({1.5f, 1.5f, 1.5f}, {light, light, light});
    const float want = std::nextafter(-31.5f, -INFINITY);
    ASSERT_EQ(bitsOf(want), bitsOf(-31.5f - 0x1p-19f));
    EXPECT_EQ(bitsOf(far.x), bitsOf(want));
    EXPECT_EQ(bitsOf(far.y), bitsOf(want));
    EXPECT_EQ(bitsOf(far.z), bitsOf(want));

    const float roundedEachStep = float(float(1.5f - light) * extrusionFactor) + 1.5f;
    EXPECT_EQ(roundedEachStep, -31.5f);
}

TEST(Extrusion, VertexAtTheLightStaysPut)
{
    const Vec3 p = {1.0f, 2.0f, 1.5f};
    EXPECT_TRUE(sameBits(extrudedPoint(p, p), p));
}

TEST(Extrusion, EdgeEmitsItsQuadAndNothingElse)
{
    clearGlCalls();
    extrudeEdge(cubeVertices[0], cubeVertices[3], light0Start);
    EXPECT_EQ(glCalls(),
              (std::vector<std::string>{"glVertex3fv(0,1,0.5)", "glVertex3fv(40,-59,-39.5)",
                                        "glVertex3fv(40,-59,-28.5)", "glVertex3fv(0,1,1.5)"}));
}

// A light, the quads its volume must hold (start and end vertex of each, in edge-list order)
// and the far point of every silhouette vertex, worked out by hand.
struct BatchCase
{
    const char* name;
    Vec3 light;
    std::vector<std::pair<int, int>> quads;
    std::vector<std::pair<int, Vec3>> far;
};

const BatchCase batchCases[] = {
    {"light 0 at its start",
     light0Start,
     {{0, 3}, {3, 2}, {5, 4}, {6, 5}, {4, 0}, {2, 6}},
     {{0, {40.0f, -59.0f, -39.5f}},
      {3, {40.0f, -59.0f, -28.5f}},
      {2, {51.0f, -59.0f, -28.5f}},
      {6, {51.0f, -48.0f, -28.5f}},
      {5, {51.0f, -48.0f, -39.5f}},
      {4, {40.0f, -48.0f, -39.5f}}}},
    {"light 1 at its start",
     light1Start,
     {{0, 3}, {3, 2}, {5, 4}, {6, 5}, {4, 0}, {2, 6}},
     {{0, {40.0f, -69.0f, -34.5f}},
      {3, {40.0f, -69.0f, -23.5f}},
      {2, {51.0f, -69.0f, -23.5f}},
      {6, {51.0f, -58.0f, -23.5f}},
      {5, {51.0f, -58.0f, -34.5f}},
      {4, {40.0f, -58.0f, -34.5f}}}},
    // Straight above: the top face's outline, scaled by 11 about the light.
    {"light above the cube",
     {0.5f, 7.0f, 1.0f},
     {{5, 4}, {6, 5}, {7, 6}, {4, 7}},
     {{4, {-5.0f, -48.0f, -4.5f}},
      {5, {6.0f, -48.0f, -4.5f}},
      {6, {6.0f, -48.0f, 6.5f}},
      {7, {-5.0f, -48.0f, 6.5f}}}},
    // Level with the middle of the face x = 0: that face's outline, every quad from v0.
    {"light in front of the face x = 0",
     {-4.0f, 1.5f, 1.0f},
     {{0, 3}, {7, 4}, {4, 0}, {3, 7}},
     {{0, {40.0f, -4.0f, -4.5f}},
      {3, {40.0f, -4.0f, 6.5f}},
      {7, {40.0f, 7.0f, 6.5f}},
      {4, {40.0f, 7.0f, -4.5f}}}},
    // In the top face's plane: that face counts as turned away, giving light 0's six edges.
    {"light in the plane of the top face",
     {-4.0f, 2.0f, 4.5f},
     {{0, 3}, {3, 2}, {5, 4}, {6, 5}, {4, 0}, {2, 6}},
     {{0, {40.0f, -9.0f, -39.5f}},
      {3, {40.0f, -9.0f, -28.5f}},
      {2, {51.0f, -9.0f, -28.5f}},
      {6, {51.0f, 2.0f, -28.5f}},
      {5, {51.0f, 2.0f, -39.5f}},
      {4, {40.0f, 2.0f, -39.5f}}}},
    // Every face's test is true from inside: no edge is a silhouette edge.
    {"light at the centre", {0.5f, 1.5f, 1.0f}, {}, {}},
    {"light not a number", {std::numeric_limits<float>::quiet_NaN(), 7.0f, 4.5f}, {}, {}},
};

TEST_F(ShadowVolume, EmitsOneBatchOfSilhouetteQuads)
{
    for (const BatchCase& c : batchCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> want;
        auto farOf = [&](int v)
        {
            for (const auto& [vertex, point] : c.far)
            {
                if (vertex == v)
                {
                    return point;
                }
            }
            ADD_FAILURE() << "no far point for vertex " << v;
            return Vec3{};
        };
        for (const auto& [start, end] : c.quads)
        {
            want.insert(want.end(),
                        {cubeVertices[start], farOf(start), farOf(end), cubeVertices[end]});
        }

        for (int lightIndex : {0, 1})
        {
            lightPositions[lightIndex] = c.light;
            clearGlCalls();
            drawShadowVolume(lightIndex);

            const std::vector<std::string>& calls = glCalls();
            ASSERT_EQ(calls.size(), want.size() + 3);
            EXPECT_EQ(calls.front(), "glBegin(GL_QUADS)");
            EXPECT_EQ(calls[1], "glColor3f(1,0,0)");
            EXPECT_EQ(calls.back(), "glEnd()");
            EXPECT_EQ(glCallsStartingWith("glVertex3fv(").size(), want.size());
            expectSameVertices(glVertices(), want);
        }
    }
}

TEST_F(ShadowVolume, QuadsFaceOutOfTheVolume)
{
    // The counter-clockwise normal (a' - a) x (b' - a) of every quad points away from the cube:
    // under GL_CCW the front faces are the volume's outer sides.
    lightPositions[0] = light0Start;
    drawShadowVolume(0);
    const std::vector<Vec3>& v = glVertices();
    ASSERT_EQ(v.size(), 24u);
    const Vec3 centre = {0.5f, 1.5f, 1.0f};
    for (size_t q = 0; q < v.size(); q += 4)
    {
        const Vec3 &a = v[q], &farA = v[q + 1], &farB = v[q + 2];
        const double e1[3] = {farA.x - a.x, farA.y - a.y, farA.z - a.z};
        const double e2[3] = {farB.x - a.x, farB.y - a.y, farB.z - a.z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double toCentre[3] = {centre.x - a.x, centre.y - a.y, centre.z - a.z};
        EXPECT_LT(n[0] * toCentre[0] + n[1] * toCentre[1] + n[2] * toCentre[2], 0.0)
            << "quad " << q / 4;
    }
}

TEST_F(ShadowVolume, EmptyListGivesAnEmptyBatch)
{
    sceneEdges.clear();
    lightPositions[0] = light0Start;
    drawShadowVolume(0);
    EXPECT_EQ(glCalls(),
              (std::vector<std::string>{"glBegin(GL_QUADS)", "glColor3f(1,0,0)", "glEnd()"}));
}

TEST_F(ShadowVolume, OneFacedEdgeIsASilhouetteWhenItsFaceTestIsTrue)
{
    // An open quad's edges have no second face: the second test is false without reading.
    const int quad[4] = {0, 1, 2, 3};
    const EdgeList open = buildEdgeList(quad, 1, 4);
    bool firstFacesLight = false;
    // Seen from below, the bottom loop 0-1-2 runs counter-clockwise.
    const Vec3 below = {0.5f, -5.0f, 1.0f};
    EXPECT_TRUE(isSilhouetteEdge(*open[0], cubeVertices, below, firstFacesLight));
    EXPECT_TRUE(firstFacesLight);
    EXPECT_FALSE(isSilhouetteEdge(*open[0], cubeVertices, light0Start, firstFacesLight));
    EXPECT_FALSE(firstFacesLight);
}
} // namespace
