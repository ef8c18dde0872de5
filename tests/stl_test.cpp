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
        // Text of 84 bytes or more that is no STL either way: not read as a binary count.
        {MeshFormat::stl,
         "A note about a mesh, not a mesh: it names no solid and holds no facet; 84 bytes long.\n",
         "not an STL: a text that does not begin with solid"},
    };
    expectRefusals(bad);
}

// ASCII STL's keywords in any case: recognised by content and read as in lower case.
TEST(Stl, AsciiKeywordsInAnyCase)
{
    const std::string upper = "SOLID PART\nFACET NORMAL 0 0 1\n OUTER LOOP\n  VERTEX 0 0 0\n"
                              "  VERTEX 1 0 0\n  VERTEX 0 1 0\n ENDLOOP\nENDFACET\n"
                              "Facet Normal 0 0 1\nOuter Loop\nVertex 1 0 0\nVertex 1 1 0\n"
                              "Vertex 0 1 0\nEndLoop\nEndFacet\nENDSOLID PART\n";
    ASSERT_GE(upper.size(), 84u); // long enough to be taken for a binary header
    EXPECT_EQ(detectMeshFormat("part.txt", upper), MeshFormat::stl);
    RawPolygons raw;
    std::string reason;
    ASSERT_TRUE(parseStl(upper, raw, reason)) << reason;
    EXPECT_EQ(raw.faceStarts, (std::vector<int>{0, 3, 6}));
    ASSERT_EQ(raw.positions.size(), 6u);
    EXPECT_EQ(raw.positions[4].x, 1.0f);
    EXPECT_EQ(raw.positions[4].y, 1.0f);
}
