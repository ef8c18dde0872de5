// The mesh report: closed, open, non-manifold and inconsistent edges, and the orientation.
#include "lab/core/report.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "shadow/edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
MeshReport reportOf(const Mesh& mesh)
{
    const PolygonEdges edges =
        buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
    return reportMesh(mesh, edges, 0);
}

Mesh meshOf(std::vector<Vec3> positions, std::initializer_list<std::vector<int>> faces)
{
    Mesh mesh;
    mesh.positions = std::move(positions);
    for (const auto& f : faces)
    {
        addFace(mesh, f.data(), int(f.size()));
    }
    return mesh;
}
} // namespace

TEST(MeshReport, ClosedOpenNonManifoldAndInconsistent)
{
    const Mesh cube = cubeMesh();
    // The cube with its top face (4 5 6 7) wound the other way.
    Mesh flippedTop = cube;
    std::reverse(flippedTop.faceCorners.begin() + 4, flippedTop.faceCorners.begin() + 8);
    // The cube without its top.
    Mesh open;
    open.positions = cube.positions;
    for (int f : {0, 2, 3, 4, 5})
    {
        addFace(open, cubeFaces[f], 4);
    }
    // A fin: three triangles on the edge 0-1.
    const Mesh fin = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                            {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});

    struct Case
    {
        const char* name;
        Mesh mesh;
        long long edges, open, nonManifold, inconsistent;
        Orientation orientation;
    };
    const Case cases[] = {
        {"cube", cube, 12, 0, 0, 0, Orientation::outwardCw},
        {"cube reversed", reversed(cube), 12, 0, 0, 0, Orientation::outwardCcw},
        {"top flipped", flippedTop, 12, 0, 0, 4, Orientation::none},
        {"no top", open, 12, 4, 0, 0, Orientation::none},
        {"fin", fin, 7, 6, 1, 0, Orientation::none},
    };
    for (const Case& c : cases)
    {
        const MeshReport r = reportOf(c.mesh);
        EXPECT_EQ(r.edges, c.edges) << c.name;
        EXPECT_EQ(r.open, c.open) << c.name;
        EXPECT_EQ(r.nonManifold, c.nonManifold) << c.name;
        EXPECT_EQ(r.inconsistent, c.inconsistent) << c.name;
        EXPECT_EQ(r.closed, c.open + c.nonManifold + c.inconsistent == 0) << c.name;
        EXPECT_EQ(r.orientation, c.orientation) << c.name;
    }
    EXPECT_EQ(reportOf(cube).euler, 2);
    EXPECT_DOUBLE_EQ(signedVolume(cube), -1.0);
}
