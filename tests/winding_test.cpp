// Winding first: pieces wound one way by their shared edges, closed ones out of the solid.
#include "scene/winding.h"

#include "box_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// How many polygon sides run along each directed edge.
std::map<std::pair<int, int>, int> directedSides(const Mesh& mesh)
{
    std::map<std::pair<int, int>, int> sides;
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        for (int k = 0; k < mesh.cornerCount(f); k++)
        {
            sides[{mesh.corners(f)[k], mesh.corners(f)[(k + 1) % mesh.cornerCount(f)]}]++;
        }
    }
    return sides;
}

// Every edge is run once each way: closed and consistently wound.
bool closedAndConsistent(const Mesh& mesh)
{
    const auto sides = directedSides(mesh);
    for (const auto& [edge, count] : sides)
    {
        const auto back = sides.find({edge.second, edge.first});
        if (count != 1 || back == sides.end() || back->second != 1)
        {
            return false;
        }
    }
    return true;
}

// The cube (wound clockwise seen from outside) with faces 1, 2 and 4 turned.
Mesh shuffledCube()
{
    const Mesh cube = cubeMesh();
    const Mesh back = reversed(cube);
    Mesh mesh;
    mesh.positions = cube.positions;
    for (int f = 0; f < 6; f++)
    {
        const Mesh& from = (f == 1 || f == 2 || f == 4) ? back : cube;
        addFace(mesh, from.corners(f), 4);
    }
    return mesh;
}

// A strip of six quads round a ring, given half a twist where it joins itself:
// tops t0..t5 and bottoms b0..b5, quad i (ti, bi, bi+1, ti+1), the last (t5, b5, t0, b0).
Mesh moebiusStrip()
{
    Mesh mesh;
    for (int i = 0; i < 6; i++)
    {
        const double a = i * M_PI / 3.0;
        const double tilt = i * M_PI / 6.0; // half a turn over the ring
        const double r = 2.0 + 0.5 * std::cos(tilt);
        const double h = 0.5 * std::sin(tilt);
        const double r2 = 2.0 - 0.5 * std::cos(tilt);
        mesh.positions.push_back({float(r * std::cos(a)), float(h), float(r * std::sin(a))});
        mesh.positions.push_back({float(r2 * std::cos(a)), float(-h), float(r2 * std::sin(a))});
    }
    for (int i = 0; i < 6; i++)
    {
        const int t = 2 * i, b = 2 * i + 1;
        const int quad[4] = {t, b, i < 5 ? b + 2 : 0, i < 5 ? t + 2 : 1};
        addFace(mesh, quad, 4);
    }
    return mesh;
}
} // namespace

TEST(WindPieces, AShuffledCubeComesOutClosedAndOutward)
{
    const Mesh shuffled = shuffledCube();
    ASSERT_FALSE(closedAndConsistent(shuffled));
    const Winding w = windPieces(shuffled);
    EXPECT_TRUE(w.wound);
    EXPECT_TRUE(closedAndConsistent(w.mesh));
    EXPECT_GT(signedVolume(w.mesh), 0.0);
    // The cube's table winds clockwise: the three faces kept are the ones turned.
    EXPECT_EQ(w.turned, 3);
    for (int f = 0; f < 6; f++)
    {
        EXPECT_EQ(w.mesh.corners(f)[0], shuffled.corners(f)[0]) << "face " << f;
    }
}

TEST(WindPieces, EachPieceOnItsOwn)
{
    // Two cubes apart, one as the table winds it (inward), one shuffled; and two triangles
    // sharing an edge the same way, an open piece: wound as its first polygon is.
    Mesh mesh = cubeMesh();
    const Mesh second = shuffledCube();
    for (const Vec3& p : second.positions)
    {
        mesh.positions.push_back({p.x + 5.0f, p.y, p.z});
    }
    for (int f = 0; f < 6; f++)
    {
        int c[4];
        for (int k = 0; k < 4; k++)
        {
            c[k] = second.corners(f)[k] + 8;
        }
        addFace(mesh, c, 4);
    }
    mesh.positions.insert(mesh.positions.end(), {{0, 9, 0}, {1, 9, 0}, {0, 9, 1}, {1, 9, 1}});
    const int first[3] = {16, 17, 18};
    const int sameWay[3] = {17, 18, 19};
    addFace(mesh, first, 3);
    addFace(mesh, sameWay, 3);

    const Winding w = windPieces(mesh);
    EXPECT_TRUE(w.wound);
    EXPECT_EQ(w.turned, 6 + 3 + 1);
    const int kept[3] = {16, 17, 18};
    EXPECT_TRUE(std::equal(kept, kept + 3, w.mesh.corners(12)));
    const int turned[3] = {17, 19, 18};
    EXPECT_TRUE(std::equal(turned, turned + 3, w.mesh.corners(13)));
    Mesh cubes = w.mesh;
    cubes.faceStarts.resize(13);
    cubes.faceCorners.resize(48);
    EXPECT_TRUE(closedAndConsistent(cubes));
    EXPECT_GT(signedVolume(cubes), 0.0);
}

TEST(WindPieces, WhatCannotBeWoundStaysAsItIs)
{
    // A Moebius strip has no two sides; three polygons on one edge cannot be paired.
    Mesh fin = cubeMesh();
    fin.positions.push_back({0.0f, 3.0f, 0.0f});
    const int third[3] = {fin.corners(0)[0], fin.corners(0)[1], 8};
    addFace(fin, third, 3);
    for (const Mesh& mesh : {moebiusStrip(), fin})
    {
        const Winding w = windPieces(mesh);
        EXPECT_FALSE(w.wound);
        EXPECT_EQ(w.turned, 0);
        EXPECT_EQ(w.mesh.faceCorners, mesh.faceCorners);
    }
    // The strip cut open at its twist is an open strip, and winds.
    Mesh cut = moebiusStrip();
    cut.faceStarts.pop_back();
    cut.faceCorners.resize(20);
    EXPECT_TRUE(windPieces(cut).wound);
}

// Each row: boxes as read, how many of the others each lies inside, and whether the mesh is
// wound right but clockwise as a whole (kept so). A box faces out of the solid: counter-clockwise
// seen from outside at an even depth, clockwise (into its cavity) at an odd one; the other way
// round for a mesh kept clockwise. Expected: the boxes wound so, exactly, and the count turned.
TEST(WindPieces, EachClosedPieceFacesOutOfTheSolidByItsNesting)
{
    struct Row
    {
        const char* what;
        std::vector<BoxPiece> boxes;
        std::vector<int> depth;
        bool clockwiseWhole;
        int turned;
    };
    // A box resting on the floor of the cavity in boxInBox: its bottom corners lie on the
    // cavity's wall, where no winding number is whole.
    const BoxPiece island = {{-0.3f, -0.6f, -0.3f}, {0.3f, -0.2f, 0.3f}, false};
    const Row rows[] = {
        {"two boxes beside a smaller one wound the other way",
         woundApart(false),
         {0, 0, 0},
         false,
         6},
        {"the same, wound alike", woundApart(true), {0, 0, 0}, false, 0},
        {"a box inside a box, both wound as solids", boxInBox(true, true), {0, 1}, false, 6},
        {"a hollow shell wound right", boxInBox(true, false), {0, 1}, false, 0},
        {"a hollow shell wound right, clockwise as a whole",
         boxInBox(false, true),
         {0, 1},
         true,
         0},
        {"a box inside a box, both clockwise", boxInBox(false, false), {0, 1}, false, 6},
        {"a box resting in a cavity, all wound as solids",
         {boxInBox(true, true)[0], boxInBox(true, true)[1], {island.min, island.max, true}},
         {0, 1, 2},
         false,
         6},
        {"a box resting in a cavity wound right",
         {boxInBox(true, false)[0], boxInBox(true, false)[1], island},
         {0, 1, 2},
         false,
         6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<BoxPiece> want = row.boxes;
        for (std::size_t b = 0; b < want.size(); b++)
        {
            want[b].ccw = (row.depth[b] % 2 == 0) != row.clockwiseWhole;
        }
        const Winding w = windPieces(boxPieces(row.boxes));
        EXPECT_TRUE(w.wound);
        EXPECT_EQ(w.turned, row.turned);
        EXPECT_EQ(w.mesh.faceCorners, boxPieces(want).faceCorners);
        for (std::size_t b = 0; b < want.size(); b++)
        {
            Mesh one = w.mesh;
            one.faceStarts.assign(w.mesh.faceStarts.begin() + long(6 * b),
                                  w.mesh.faceStarts.begin() + long(6 * b + 7));
            EXPECT_EQ(signedVolume(one) > 0.0, want[b].ccw) << "box " << b;
        }
    }
}

// windOutward turns every closed piece to face out of the solid, counter-clockwise seen from
// outside at an even depth, even a mesh windPieces keeps as it is (wound right but clockwise as
// a whole). The grate's middle box lies within the frame's box but outside the frame.
TEST(WindOutward, FacesEveryPieceOutOfTheSolidCounterClockwise)
{
    // The frame as drawn in box_pieces.h: 2 x 2 less 1.2 x 1.2, 0.4 high.
    Mesh frame;
    addFrame(frame, true);
    EXPECT_TRUE(closedAndConsistent(frame));
    EXPECT_NEAR(signedVolume(frame), (4.0 - 1.44) * 0.4, 1e-6);
    struct Row
    {
        const char* what;
        Mesh asRead, want;
        int turned;
    };
    const Row rows[] = {
        {"the cube's table", cubeMesh(), reversed(cubeMesh()), 6},
        {"a hollow shell", boxPieces(boxInBox(false, true)), boxPieces(boxInBox(true, false)), 12},
        {"pieces wound apart", boxPieces(woundApart(false)), boxPieces(woundApart(true)), 6},
        {"a frame wound against boxes, one in its hole", grate(false), grate(true), 16},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The wanted mesh is closed and already faces out of the solid.
        EXPECT_TRUE(closedAndConsistent(row.want));
        EXPECT_EQ(windOutward(row.want).turned, 0);
        const Winding outward = windOutward(row.asRead);
        EXPECT_TRUE(outward.wound);
        EXPECT_EQ(outward.mesh.faceCorners, row.want.faceCorners);
        EXPECT_EQ(outward.turned, row.turned);
        EXPECT_EQ(windPieces(row.asRead).turned,
                  row.turned == row.asRead.faceCount() ? 0 : row.turned);
    }
}
