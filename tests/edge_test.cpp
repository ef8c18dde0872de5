// The edge adjacency list: its records in order, field by field, and its console lines.
#include "scene/scene.h"
#include "shadow/edge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One expected record, in the order the fields are printed.
struct EdgeRow
{
    int v0, v1, wingA, wingB;
    bool operator==(const EdgeRow&) const = default;
};

void PrintTo(const EdgeRow& r, std::ostream* os)
{
    *os << "{" << r.v0 << ", " << r.v1 << ", " << r.wingA << ", " << r.wingB << "}";
}

std::vector<EdgeRow> rows(const EdgeList& edges)
{
    std::vector<EdgeRow> out;
    for (const Edge* e : edges)
    {
        out.push_back({e->v0, e->v1, e->wingA, e->wingB});
    }
    return out;
}

struct MeshCase
{
    const char* name;
    std::vector<int> faces;
    int faceCount;
    int verticesPerFace;
    std::vector<EdgeRow> want;
};

// Rows are {v0, v1, wingA, wingB}.
const MeshCase meshCases[] = {
    {"cube",
     {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7},
     6,
     4,
     {{0, 3, 2, 4},
      {3, 2, 1, 7},
      {2, 1, 0, 6},
      {1, 0, 3, 5},
      {4, 5, 6, 0},
      {5, 6, 7, 1},
      {6, 7, 4, 2},
      {7, 4, 5, 3},
      {1, 5, 4, 2},
      {4, 0, 1, 7},
      {2, 6, 5, 3},
      {3, 7, 6, 0}}},
    // An open quad: every edge has one face.
    {"open quad", {0, 1, 2, 3}, 1, 4, {{0, 1, 2, -1}, {1, 2, 3, -1}, {2, 3, 0, -1}, {3, 0, 1, -1}}},
    // Faces {0,1,2} and {2,1,3} share the edge 1-2; every other edge has one face.
    {"two triangles",
     {0, 1, 2, 2, 1, 3},
     2,
     3,
     {{0, 1, 2, -1}, {1, 2, 0, 3}, {2, 0, 1, -1}, {1, 3, 2, -1}, {3, 2, 1, -1}}},
    // Three faces on the edge 0-1, the third running along it as the first does: it still
    // overwrites the second wing.
    {"non-manifold edge",
     {0, 1, 2, 1, 0, 3, 0, 1, 4},
     3,
     3,
     {{0, 1, 2, 4},
      {1, 2, 0, -1},
      {2, 0, 1, -1},
      {0, 3, 1, -1},
      {3, 1, 0, -1},
      {1, 4, 0, -1},
      {4, 0, 1, -1}}},
    // The face's second corner runs the same pair backwards and matches the first record.
    {"two-corner face", {5, 6}, 1, 2, {{5, 6, 5, 6}}},
    {"no faces", {0, 1, 2}, 0, 3, {}},
    {"negative face count", {0, 1, 2}, -1, 3, {}},
    {"no corners", {0, 1, 2}, 1, 0, {}},
    {"negative corner count", {0, 1, 2}, 1, -3, {}},
    // Several faces of a huge negative size: the face offsets must not be computed at all.
    {"most negative corner count", {0, 1, 2}, 3, std::numeric_limits<int>::min(), {}},
};

TEST(EdgeList, BuildsRecordsInOrderOfFirstMeeting)
{
    for (const MeshCase& c : meshCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(buildEdgeList(c.faces.data(), c.faceCount, c.verticesPerFace)), c.want);
    }
}

TEST(EdgeList, CubeTableGivesTheListedEdges)
{
    // The program builds from its own face table; it must give the same list as the literal.
    EXPECT_EQ(rows(buildEdgeList(cubeFaces[0], 6, 4)), meshCases[0].want);
}

TEST(EdgeList, ListsShareRecordsAndNeverFreeThem)
{
    EdgeList kept;
    std::vector<EdgeRow> before;
    {
        EdgeList temporary = buildEdgeList(cubeFaces[0], 6, 4);
        before = rows(temporary);
        kept = temporary;
        ASSERT_EQ(kept, temporary); // the same pointers, not copies of the records
    }
    // The temporary is gone; its records are not.
    EXPECT_EQ(rows(kept), before);
}

TEST(Edge, MatchesEitherDirectionOnly)
{
    const Edge e(9, 2, 5);
    EXPECT_EQ(e.wingA, 9);
    EXPECT_EQ(e.wingB, -1);
    EXPECT_TRUE(e.matches(2, 5));
    EXPECT_TRUE(e.matches(5, 2));
    EXPECT_FALSE(e.matches(2, 9));
    EXPECT_FALSE(e.matches(9, 5));
    EXPECT_FALSE(e.matches(2, 2));
}

TEST(Edge, PrintsEndpointsThenWings)
{
    Edge e(2, 0, 3);
    e.wingB = -1;
    testing::internal::CaptureStdout();
    e.print();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " edge 0 3 between 2 and -1 \n");
}
} // namespace
