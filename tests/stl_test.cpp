// The STL reader, binary and ASCII, and every fault named.
#include "mesh_bytes.h"
#include "meshio/readers.h"

#include <gtest/gtest.h>

// Binary STL: each facet its own three positions, in order, whatever its header says.
TEST(Stl, BinaryGivesEachFacetItsOwnPositions)
{
    std::string stl = "solid: a binary header may begin so" + std::string(45, ' ');
    stl += bytesOf(std::uint32_t(2));
    for (const int f : {0, 1})
    {
        stl += std::string(12, '\0');
        for (const int c : {0, 1 + f, 2 + f})
        {
            const Vec3& p = quadTrianglePositions[std::size_t(c)];
            stl += bytesOf(p.x) + bytesOf(p.y) + bytesOf(p.z);
        }
        stl += std::string(2, '\0');
    }
    RawPolygons raw;
    std::string reason;
    ASSERT_EQ(detectMeshFormat("a.stl", stl), MeshFormat::stl);
    ASSERT_TRUE(parseStl(stl, raw, reason)) << reason;
    EXPECT_EQ(raw.faceCorners, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(raw.positions[4].x, 1.0f);
    EXPECT_EQ(raw.positions[5].y, 1.0f);
}

// Broken STL, ASCII or binary, is refused, naming the fault.
TEST(Stl, NamesEveryFault)
{
    const std::string stlFacet = "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                 "vertex 0 1 0\nendloop\nendfacet\n";
    const Refusal bad[] = {
        {MeshFormat::stl, "solid s\n" + stlFacet, "truncated: no endsolid"},
        {MeshFormat::stl, "solid s\n" + stlFacet.substr(0, 56), "truncated: no endsolid"},
        {MeshFormat::stl, "solid s\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nendloop\n",
         "a facet of 1 vertices at line 2"},
        {MeshFormat::stl, "solid s\nfacet 0 0 0\n", "expected normal at line 2"},
        {MeshFormat::stl, "solid s\n" + stlFacet + "endsolid\nfacet", "expected solid at line 10"},
        {MeshFormat::stl, std::string(80, 'x') + bytesOf(std::uint32_t(3)) + std::string(100, '\0'),
         "truncated: 2 of 3 facets"},
    };
    expectRefusals(bad);
}
