// The hashed edge builder against the plain one: its records, order, wings and side counts.
#include "scene/generated.h"
#include "scene/scene.h"
#include "shadow/edge.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Row
{
    int wingA, wingB, v0, v1;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const EdgeList& list)
{
    std::vector<Row> rows;
    for (const Edge* e : list)
    {
        rows.push_back({e->wingA, e->wingB, e->v0, e->v1});
    }
    return rows;
}

std::vector<Row> rowsOf(const std::vector<Edge>& records)
{
    std::vector<Row> rows;
    for (const Edge& e : records)
    {
        rows.push_back({e.wingA, e.wingB, e.v0, e.v1});
    }
    return rows;
}

// The plain builder's list, its records freed (it never frees them itself).
std::vector<Row> plainRows(const int faces[], int faceCount, int n)
{
    EdgeList list = buildEdgeList(faces, faceCount, n);
    std::vector<Row> rows = rowsOf(list);
    for (Edge* e : list)
    {
        delete e;
    }
    return rows;
}

} // namespace

TEST(PolygonEdges, SameRecordsOrderAndWingsAsThePlainBuilder)
{
    EXPECT_EQ(rowsOf(buildUniformEdges(cubeFaces[0], 6, 4).records), plainRows(cubeFaces[0], 6, 4));

    const Mesh cube = cubeMesh();
    EXPECT_EQ(rowsOf(buildPolygonEdges(cube.faceStarts.data(), cube.faceCorners.data(), 6).records),
              plainRows(cubeFaces[0], 6, 4));

    // Quads and triangles, and a face table that repeats a face, so an edge meets three faces
    // and the last one must win wingB.
    for (int n : {1, 3, 8})
    {
        for (bool triangles : {false, true})
        {
            Mesh m = cubeSphere(n, triangles);
            const int k = triangles ? 3 : 4;
            m.faceCorners.insert(m.faceCorners.end(), m.faceCorners.begin(),
                                 m.faceCorners.begin() + k);
            m.faceStarts.push_back(int(m.faceCorners.size()));
            EXPECT_EQ(rowsOf(buildUniformEdges(m.faceCorners.data(), m.faceCount(), k).records),
                      plainRows(m.faceCorners.data(), m.faceCount(), k))
                << n << (triangles ? " triangles" : " quads");
        }
    }
}

// A fan of triangles round vertex 0, the lower end of every spoke: enough spokes that the
// builder leaves the placement by lower endpoint (whose probes would grow with the square of
// the spokes) for the hash, with the same records in the same order.
TEST(PolygonEdges, AFanOfThousandsOfTrianglesGivesThePlainBuildersRecords)
{
    const int spokes = 5000;
    std::vector<int> fan;
    for (int k = 1; k <= spokes; k++)
    {
        fan.insert(fan.end(), {0, k, k + 1});
    }
    EXPECT_EQ(rowsOf(buildUniformEdges(fan.data(), spokes, 3).records),
              plainRows(fan.data(), spokes, 3));
}

TEST(PolygonEdges, CountsSidesAndDirections)
{
    // Two triangles 0-1-2 and 2-1-3 share 1-2, running it opposite ways; a third, 1-2-4, runs
    // it the first one's way.
    const int faces[] = {0, 1, 2, 2, 1, 3, 1, 2, 4};
    const PolygonEdges two = buildUniformEdges(faces, 2, 3);
    const PolygonEdges three = buildUniformEdges(faces, 3, 3);
    ASSERT_EQ(two.records[1].v0, 1);
    ASSERT_EQ(two.records[1].v1, 2);
    EXPECT_EQ(two.sides[1], 2);
    EXPECT_EQ(two.sameWayLater[1], 0);
    EXPECT_EQ(two.lastFace[1], 1);
    EXPECT_EQ(three.sides[1], 3);
    EXPECT_EQ(three.sameWayLater[1], 1);
    EXPECT_EQ(three.lastFace[1], 2);
    EXPECT_EQ(three.records[1].wingB, 4);
    // Nothing to walk, as with the plain builder.
    EXPECT_TRUE(buildUniformEdges(faces, 0, 3).records.empty());
    EXPECT_TRUE(buildUniformEdges(faces, 3, -2).records.empty());
}
