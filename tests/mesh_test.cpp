// Meshes as values: the hashed edge builder, welding, the mesh readers, the report and either
// winding; the lab's up axis and its camera looking straight down.
#include "lab/core/options.h"
#include "lab/core/report.h"
#include "scene/generated.h"
#include "scene/mesh_file.h"
#include "scene/scene.h"
#include "shadow/mesh_volume.h"
#include "shadow/method.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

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

TEST(Welding, EqualFloatsWeldAndRepeatedCornersGo)
{
    RawPolygons raw;
    // 0 and 4 are the same point (0 and -0), 1 and 5 the same; 3 is used by no kept polygon.
    raw.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}, {-0.0f, 0, -0.0f}, {1, 0, 0}};
    const std::vector<std::vector<int>> faces = {
        {4, 1, 2},    // a triangle over welded corners
        {0, 5, 2, 4}, // its last corner is its first: a triangle
        {0, 4, 5},    // 0 and 4 weld: 2 corners left, degenerate
        {3, 3, 3},    // one corner: degenerate
        {0, 1, 0, 1}, // a, b, a, b: no two in a row equal, but only two distinct: kept as is
    };
    for (const auto& f : faces)
    {
        raw.faceCorners.insert(raw.faceCorners.end(), f.begin(), f.end());
        raw.faceStarts.push_back(int(raw.faceCorners.size()));
    }
    const MeshLoad load = weldPolygons(raw);
    EXPECT_EQ(load.degenerateDropped, 2);
    EXPECT_EQ(load.mesh.positions.size(), 3u);
    EXPECT_EQ(load.mesh.faceStarts, (std::vector<int>{0, 3, 6, 10}));
    EXPECT_EQ(load.mesh.faceCorners, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 0, 1}));
}

TEST(OffText, CommentsAnywhereAndEveryFaultNamed)
{
    // Comments between the counts, the positions and inside the polygon list, a colour after
    // a polygon's indices: 2 polygons, exactly.
    RawPolygons raw;
    std::string reason;
    ASSERT_TRUE(parseOff("# head\nOFF\n# counts\n4 2 0\n0 0 0\n1 0 0\n\n0 1 0\n0 0 1\n"
                         "3 0 1 2 # first\n# between\n3 0 1 3 0.5 0.5 0.5\n",
                         raw, reason))
        << reason;
    EXPECT_EQ(raw.positions.size(), 4u);
    EXPECT_EQ(raw.faceStarts, (std::vector<int>{0, 3, 6}));

    const std::string tetra = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
    const std::pair<std::string, const char*> bad[] = {
        {"", "no OFF header"},
        {"PLY\n", "no OFF header"},
        {"OFF\n", "truncated: no counts"},
        {"OFF\n4 x 0\n", "malformed counts"},
        {"OFF\n-1 1 0\n", "malformed counts"},
        {"OFF\n4 1 0\n0 0 0\n", "truncated: 1 of 4 positions"},
        {"OFF\n4 1 0\n0 0\n" + tetra, "malformed position at line 3"},
        {"OFF\n4 1 0\n0 0 nan\n1 0 0\n0 1 0\n0 0 1\n", "coordinate not finite at line 3"},
        {"OFF\n4 1 0\n0 0 1e39\n1 0 0\n0 1 0\n0 0 1\n", "not finite as a float at line 3"},
        {"OFF\n4 2 0\n" + tetra + "3 0 1 2\n", "truncated: 1 of 2 polygons"},
        {"OFF\n4 1 0\n" + tetra + "3 0 1 4\n", "index out of range at line 7"},
        {"OFF\n4 1 0\n" + tetra + "3 0 -1 2\n", "index out of range at line 7"},
        {"OFF\n4 1 0\n" + tetra + "4 0 1 2\n", "malformed polygon at line 7"},
    };
    for (const auto& [text, want] : bad)
    {
        RawPolygons r;
        std::string why;
        EXPECT_FALSE(parseOff(text, r, why)) << text;
        EXPECT_NE(why.find(want), std::string::npos) << text << ": " << why;
    }
}

namespace
{
// A little-endian or big-endian binary value's bytes.
template <typename T> std::string bytesOf(T value, bool big = false)
{
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    if (big)
    {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

// Each format's text for the same positions, each written in both forms the test gives: the
// OBJ and OFF as positions and triangles (0, 1, 2), (3, 4, 5) ..., the STL as facets of them.
std::string objOf(const std::vector<std::string>& xyz)
{
    std::string text;
    for (std::size_t i = 0; i < xyz.size(); i++)
    {
        text += "v " + xyz[i] + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
                std::to_string(i + 3) + "\n";
    }
    return text;
}

std::string plyOf(const std::vector<std::string>& xyz)
{
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(xyz.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(xyz.size() / 3) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const std::string& p : xyz)
    {
        text += p + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                std::to_string(i + 2) + "\n";
    }
    return text;
}

std::string stlOf(const std::vector<std::string>& xyz)
{
    std::string text = "solid s\n";
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "facet normal 0 0 0\nouter loop\nvertex " + xyz[i] + "\nvertex " + xyz[i + 1] +
                "\nvertex " + xyz[i + 2] + "\nendloop\nendfacet\n";
    }
    return text + "endsolid s\n";
}

std::string offOf(const std::vector<std::string>& xyz)
{
    std::string text =
        "OFF\n" + std::to_string(xyz.size()) + " " + std::to_string(xyz.size() / 3) + " 0\n";
    for (const std::string& p : xyz)
    {
        text += p + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                std::to_string(i + 2) + "\n";
    }
    return text;
}

std::uint32_t floatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
} // namespace

// 2,000 numbers of 9 significant digits, each written as a decimal (0.1) and with an exponent
// (1e-1): in every text format both land on strtof's float, the nearest, so they weld.
TEST(MeshText, EveryFormatParsesNumbersToTheNearestFloat)
{
    std::vector<std::string> xyz;
    std::vector<float> want;
    unsigned state = 12345;
    for (int k = 0; k < 2000; k++)
    {
        state = state * 1103515245u + 12345u;
        const unsigned digits =
            100000000u + state % 900000000u;           // 9 digits, 1.00000000 to 9.99999999
        const int exponent = int(state >> 24) % 7 - 3; // 10^-3 to 10^3
        const std::string mantissa = std::to_string(digits);
        // d.dddddddde<exponent>, and the same digits with the point moved.
        const std::string scientific =
            mantissa.substr(0, 1) + "." + mantissa.substr(1) + "e" + std::to_string(exponent);
        std::string plain;
        if (exponent >= 0)
        {
            plain = mantissa.substr(0, std::size_t(exponent) + 1) + "." +
                    mantissa.substr(std::size_t(exponent) + 1);
        }
        else
        {
            plain = "0." + std::string(std::size_t(-exponent - 1), '0') + mantissa;
        }
        const float nearest = std::strtof(scientific.c_str(), nullptr);
        ASSERT_EQ(floatBits(nearest), floatBits(std::strtof(plain.c_str(), nullptr))) << plain;
        // Position 2k holds the plain form, 2k + 1 the scientific, each as x with y, z fixed.
        xyz.push_back(plain + " 0 " + std::to_string(k));
        xyz.push_back(scientific + " 0 " + std::to_string(k));
        want.push_back(nearest);
    }
    xyz.resize(xyz.size() / 3 * 3);

    const std::pair<const char*, std::string> texts[] = {
        {"obj", objOf(xyz)}, {"ply", plyOf(xyz)}, {"stl", stlOf(xyz)}, {"off", offOf(xyz)}};
    for (const auto& [format, text] : texts)
    {
        RawPolygons raw;
        std::string reason;
        ASSERT_TRUE(
            parseMeshBytes(detectMeshFormat(std::string("a.") + format, text), text, raw, reason))
            << format << ": " << reason;
        ASSERT_EQ(raw.positions.size(), xyz.size()) << format;
        int apart = 0;
        for (std::size_t i = 0; i < raw.positions.size(); i++)
        {
            apart += floatBits(raw.positions[i].x) != floatBits(want[i / 2]);
        }
        EXPECT_EQ(apart, 0) << format << ": positions off the nearest float";
    }
}

// Polygons exactly as each file gives them, in every layout the readers take.
TEST(MeshText, EachFormatGivesItsPolygonsAsWritten)
{
    // A quad and a triangle over 5 positions: (0, 1, 2, 3) and (1, 4, 2).
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    const std::vector<int> starts = {0, 4, 7};
    const std::vector<int> corners = {0, 1, 2, 3, 1, 4, 2};

    auto binaryPly = [&](bool big)
    {
        // With a property before x, a colour after z and an element of lists to skip.
        std::string b = std::string("ply\nformat ") +
                        (big ? "binary_big_endian" : "binary_little_endian") +
                        " 1.0\ncomment made by the test\nelement vertex 5\nproperty int id\n"
                        "property float x\nproperty float y\nproperty double z\n"
                        "property uchar red\nelement edge 1\nproperty list uchar short ends\n"
                        "element face 2\nproperty list uchar uint vertex_indices\nend_header\n";
        for (int i = 0; i < 5; i++)
        {
            const Vec3& p = positions[std::size_t(i)];
            b += bytesOf(std::int32_t(i), big) + bytesOf(p.x, big) + bytesOf(p.y, big) +
                 bytesOf(double(p.z), big) + "\x7f";
        }
        b += "\x02" + bytesOf(std::int16_t(0), big) + bytesOf(std::int16_t(1), big);
        b += "\x04";
        for (int c : {0, 1, 2, 3})
        {
            b += bytesOf(std::uint32_t(c), big);
        }
        b += "\x03";
        for (int c : {1, 4, 2})
        {
            b += bytesOf(std::uint32_t(c), big);
        }
        return b;
    };
    const std::pair<const char*, std::string> files[] = {
        {"obj, corners of every form, negative indices",
         "# a comment\no quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
         "f 1/1 2/1/1 3//1 -1\nv +2 0 0 # after\nl 1 2\ng rest\nusemtl none\nf -4 -1 -3\n"},
        {"ply, ascii", "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 2\n"
                       "property list uchar int vertex_index\nend_header\n"
                       "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n4 0 1 2 3\n3 1 4 2\n"},
        {"ply, binary little-endian", binaryPly(false)},
        {"ply, binary big-endian", binaryPly(true)},
    };
    for (const auto& [what, bytes] : files)
    {
        RawPolygons raw;
        std::string reason;
        const MeshFormat format = detectMeshFormat("mesh.obj", bytes);
        ASSERT_TRUE(parseMeshBytes(format, bytes, raw, reason)) << what << ": " << reason;
        EXPECT_EQ(raw.positions.size(), positions.size()) << what;
        for (std::size_t i = 0; i < std::min(raw.positions.size(), positions.size()); i++)
        {
            EXPECT_EQ(raw.positions[i].x, positions[i].x) << what << " position " << i;
            EXPECT_EQ(raw.positions[i].y, positions[i].y) << what << " position " << i;
            EXPECT_EQ(raw.positions[i].z, positions[i].z) << what << " position " << i;
        }
        EXPECT_EQ(raw.faceStarts, starts) << what;
        EXPECT_EQ(raw.faceCorners, corners) << what;
    }

    // Binary STL: each facet its own three positions, in order.
    std::string stl = "solid: a binary header may begin so" + std::string(45, ' ');
    stl += bytesOf(std::uint32_t(2));
    for (const int f : {0, 1})
    {
        stl += std::string(12, '\0');
        for (const int c : {0, 1 + f, 2 + f})
        {
            const Vec3& p = positions[std::size_t(c)];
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

// Every reader refuses what is broken, naming the fault.
TEST(MeshText, EveryReaderNamesItsFault)
{
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                "property float y\nproperty float z\nelement face 1\n"
                                "property list uchar int vertex_indices\n";
    const std::string stlFacet = "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                 "vertex 0 1 0\nendloop\nendfacet\n";
    const struct
    {
        MeshFormat format;
        std::string bytes;
        const char* want;
    } bad[] = {
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 1.0abc 1 0\nf 1 2 3\n",
         "malformed number at line 3"},
        {MeshFormat::obj, "v 0 0\n", "malformed position at line 1"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "malformed polygon at line 4"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "malformed polygon at line 4"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "index out of range at line 4"},
        {MeshFormat::obj, "v 0 0 0\nf 1 2 3\nv 1 0 0\n", "index out of range at line 2"},
        {MeshFormat::obj, "v 0 0 inf\n", "not finite at line 1"},
        {MeshFormat::obj,
         std::string("\xFF\xFEv\0 \0"
                     "0\0",
                     8),
         "UTF-16"},
        {MeshFormat::obj, "v 0 0 0\x01\n", "control byte 0x01 at line 1"},
        {MeshFormat::ply, "ply\nformat ascii 1.0\nelement vertex 3\n", "no end_header"},
        {MeshFormat::ply, "ply\nformat text 1.0\nend_header\n", "unknown PLY format"},
        {MeshFormat::ply, "ply\nelement vertex 3\nend_header\n", "no format line"},
        {MeshFormat::ply, "ply\nformat ascii 1.0\nproperty float x\nend_header\n",
         "malformed PLY header at line 3"},
        {MeshFormat::ply, "ply\nformat ascii 1.0\nelement vertex 3000000000\nend_header\n",
         "malformed element count"},
        {MeshFormat::ply, plyHead + "end_header\n0.0 0.0 0.0\n1 0 0\n0 1 0\n", "0 of 1 faces"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n", "truncated"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
         "index out of range in face 0"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n",
         "not finite in vertex 2"},
        {MeshFormat::ply,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n",
         "no x, y and z"},
        {MeshFormat::stl, "solid s\n" + stlFacet, "truncated: no endsolid"},
        {MeshFormat::stl, "solid s\n" + stlFacet.substr(0, 56), "truncated: no endsolid"},
        {MeshFormat::stl, "solid s\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nendloop\n",
         "a facet of 1 vertices at line 2"},
        {MeshFormat::stl, "solid s\nfacet 0 0 0\n", "expected normal at line 2"},
        {MeshFormat::stl, "solid s\n" + stlFacet + "endsolid\nfacet", "expected solid at line 10"},
        {MeshFormat::stl, std::string(80, 'x') + bytesOf(std::uint32_t(3)) + std::string(100, '\0'),
         "truncated: 2 of 3 facets"},
    };
    for (const auto& [format, bytes, want] : bad)
    {
        RawPolygons raw;
        std::string reason;
        EXPECT_FALSE(parseMeshBytes(format, bytes, raw, reason)) << bytes;
        EXPECT_NE(reason.find(want), std::string::npos) << bytes << ": " << reason;
    }
}

// The format by the bytes first, by the name only where the bytes do not tell.
TEST(MeshFormat, ContentFirstThenTheExtension)
{
    const std::string stl80 =
        std::string(80, 'x') + bytesOf(std::uint32_t(1)) + std::string(50, '\0');
    const struct
    {
        const char* name;
        std::string bytes;
        MeshFormat want;
    } cases[] = {
        {"a.obj", "OFF\n", MeshFormat::off},
        {"a", "\xEF\xBB\xBFOFF\n3 1 0\n", MeshFormat::off},
        {"a.ply", std::string(5000, '#') + "\n# more\n\nCNOFF 3 1 0\n", MeshFormat::off},
        {"a.off", "ply\nformat ascii 1.0\n", MeshFormat::ply},
        {"a.off", "glTF\x02\0\0\0", MeshFormat::glb},
        {"a.bin", stl80, MeshFormat::stl},
        {"a.txt", "solid x\nfacet normal 0 0 0\n", MeshFormat::stl},
        {"a.json", "  {\"asset\": {\"version\": \"2.0\"}}", MeshFormat::gltf},
        {"A.OBJ", "v 0 0 0\n", MeshFormat::obj},
        {"dir.off/a", "v 0 0 0\n", MeshFormat::unsupported},
        {"a.raw", "0 0 0 1 0 0 0 1 0\n", MeshFormat::unsupported},
        {"a.off", "noise", MeshFormat::off}, // the OFF reader then says why it is none
    };
    for (const auto& [name, bytes, want] : cases)
    {
        EXPECT_EQ(int(detectMeshFormat(name, bytes)), int(want)) << name;
    }
}

TEST(MeshFormat, HeadersCountTheirPolygonsNoMoreThanTheFileHolds)
{
    const std::string stl = std::string(80, 'x') + bytesOf(std::uint32_t(2));
    const std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 3\n"
                            "property float x\nelement face 7\nproperty list uchar int "
                            "vertex_indices\nend_header\n";
    const struct
    {
        std::string head;
        long long fileBytes;
        long long want;
    } cases[] = {
        {"OFF\n8 12 0\n", 1000, 12},
        {"# a comment\n\nOFF 8 12 0\n0 0 0\n", 1000, 12},
        {"\xEF\xBB\xBFNOFF\n# the counts next\n4 4 0\n", 100, 4},
        // 10^9 polygons of at least 8 bytes each do not fit in 800 bytes.
        {"OFF\n4 1000000000 0\n", 800, 100},
        // Cut where the head ends: the count may have lost digits.
        {"OFF\n4 12", 1 << 20, -1},
        // The whole file: its last line is whole, and 8 bytes hold 1 polygon at most.
        {"OFF\n4 12", 8, 1},
        {"OFF\n", 1000, -1},
        {ply, 1000, 7},
        // A face is a count byte at least: 7 do not fit in 5 bytes past nothing else.
        {ply, 5, 5},
        {"ply\nformat ascii 1.0\nelement face 0\nend_header\n", 1000, 0},
        {"ply\nformat ascii 1.0\nelement vertex 3\n", 1000, -1},
        {stl, 84 + 2 * 50, 2},
        {stl, 84 + 2 * 50 + 1, -1}, // no binary STL by its size
        {"v 0 0 0\nf 1 2 3\n", 100, -1},
        {"solid x\nfacet normal 0 0 0\n", 100, -1},
    };
    for (const auto& [head, fileBytes, want] : cases)
    {
        EXPECT_EQ(declaredPolygons(head, fileBytes), want) << head.substr(0, 30);
    }
}

TEST(MeshFile, NamesStayOnOneLine)
{
    EXPECT_EQ(printableName("a\nb\tc\\d\x01\x7f"
                            "e\xc3\xa9"),
              "a\\nb\\tc\\\\d\\x01\\x7Fe\xc3\xa9");
}

// Each --up axis lands on +y by a rotation: the turned basis keeps its handedness.
TEST(UpAxis, EachAxisTurnsOntoYAndKeepsWinding)
{
    const std::pair<UpAxis, Vec3> axes[] = {{UpAxis::x, {1, 0, 0}},     {UpAxis::y, {0, 1, 0}},
                                            {UpAxis::z, {0, 0, 1}},     {UpAxis::negX, {-1, 0, 0}},
                                            {UpAxis::negY, {0, -1, 0}}, {UpAxis::negZ, {0, 0, -1}}};
    for (const auto& [up, axis] : axes)
    {
        const Vec3 turned = turnUp(axis, up);
        EXPECT_EQ(turned.x, 0.0f);
        EXPECT_EQ(turned.y, 1.0f);
        EXPECT_EQ(turned.z, 0.0f);
        const Vec3 a = turnUp({1, 0, 0}, up), b = turnUp({0, 1, 0}, up), c = turnUp({0, 0, 1}, up);
        const double det = a.x * (double(b.y) * c.z - double(b.z) * c.y) -
                           a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                           a.z * (double(b.x) * c.y - double(b.y) * c.x);
        EXPECT_EQ(det, 1.0) << int(up);
    }
}

// Straight down the y axis +y gives no side vector: the view then takes -z as up, and the
// matrix is a rotation that puts the target straight ahead.
TEST(Camera, AViewAlongTheUpAxisStillHasAFrame)
{
    for (const float eyeY : {6.0f, -6.0f})
    {
        const Matrix4 m = viewMatrix({{0.0f, eyeY, 0.0f}, {0.0f, 0.0f, 0.0f}});
        for (const double v : m)
        {
            ASSERT_TRUE(std::isfinite(v));
        }
        // The target, 6 ahead on the view's -z axis; the side row is unit length.
        EXPECT_DOUBLE_EQ(m[14], -6.0);
        EXPECT_DOUBLE_EQ(m[0] * m[0] + m[4] * m[4] + m[8] * m[8], 1.0);
        // Screen up is world -z.
        EXPECT_DOUBLE_EQ(m[9], -1.0);
    }
}

TEST(ShadowMesh, EitherWindingGivesTheSameSilhouetteAndSides)
{
    // The cube placed as the lab places it, [-1, 1] x [1, 3] x [-1, 1], lit from straight above:
    // only the top faces the light, and its 4 edges are the silhouette, each running the way
    // the top turns counter-clockwise seen from above.
    Mesh cube = cubeMesh();
    fitToScene(cube);
    const Vec3 above = {0.0f, 10.0f, 0.0f};
    LightVolume volumes[2];
    buildLightVolume(makeShadowMesh(cube, Orientation::outwardCw), above, true, volumes[0]);
    buildLightVolume(makeShadowMesh(reversed(cube), Orientation::outwardCcw), above, true,
                     volumes[1]);
    EXPECT_EQ(volumes[0].faceLit, (std::vector<unsigned char>{0, 1, 0, 0, 0, 0}));

    // Top corners 4 (-1, 3, -1), 5 (1, 3, -1), 6 (1, 3, 1), 7 (-1, 3, 1): counter-clockwise
    // seen from above is 4 -> 7 -> 6 -> 5.
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < volumes[0].silhouette.size(); i += 2)
    {
        edges.push_back({volumes[0].silhouette[i], volumes[0].silhouette[i + 1]});
    }
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{4, 7}, {5, 4}, {6, 5}, {7, 6}}));

    EXPECT_EQ(volumes[0].silhouette, volumes[1].silhouette);
    ASSERT_EQ(volumes[0].sides.size(), volumes[1].sides.size());
    EXPECT_EQ(std::memcmp(volumes[0].sides.data(), volumes[1].sides.data(),
                          volumes[0].sides.size() * sizeof(float)),
              0);
    EXPECT_EQ(volumes[0].lightCap, volumes[1].lightCap);
    EXPECT_EQ(volumes[0].darkCap, volumes[1].darkCap);

    // The same holds on a mesh of many triangles from a light off to the side.
    const Mesh sphere = cubeSphere(12, true);
    const Vec3 side = {3.0f, 1.5f, -2.0f};
    buildLightVolume(makeShadowMesh(sphere, Orientation::outwardCw), side, false, volumes[0]);
    buildLightVolume(makeShadowMesh(reversed(sphere), Orientation::outwardCcw), side, false,
                     volumes[1]);
    EXPECT_GT(volumes[0].silhouette.size(), 40u);
    EXPECT_EQ(volumes[0].silhouette, volumes[1].silhouette);
}

TEST(ShadowMesh, SheetEdgesAreExtrudedByTheirMultiplicity)
{
    // One triangle, counter-clockwise seen from +z: from a light on either side all three
    // edges bound its volume, wound towards the light.
    const Mesh triangle = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const ShadowMesh m = makeShadowMesh(triangle, Orientation::none);
    EXPECT_FALSE(m.closed);
    LightVolume volume;
    buildLightVolume(m, {0.2f, 0.2f, 5.0f}, true, volume);
    EXPECT_EQ(volume.silhouette, (std::vector<int>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(volume.multiplicity, (std::vector<int>{1, 1, 1}));
    // Near cap as drawn, far cap reversed.
    EXPECT_EQ(volume.lightCap, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(volume.turnedLightCap, 0u);
    EXPECT_EQ(volume.darkCap, (std::vector<unsigned>{0, 2, 1}));
    // From behind, the near cap keeps the scene's corner order, so it lies at the scene's very
    // depths (corners taken in another order rasterised a few pixels to other depths), and is
    // marked to be drawn with the front face turned.
    buildLightVolume(m, {0.2f, 0.2f, -5.0f}, true, volume);
    EXPECT_EQ(volume.silhouette, (std::vector<int>{1, 0, 2, 1, 0, 2}));
    EXPECT_EQ(volume.lightCap, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(volume.turnedLightCap, 3u);
    EXPECT_EQ(volume.darkCap, (std::vector<unsigned>{0, 1, 2}));
    // In its plane it casts nothing.
    buildLightVolume(m, {3.0f, 3.0f, 0.0f}, true, volume);
    EXPECT_TRUE(volume.silhouette.empty());
    EXPECT_TRUE(volume.lightCap.empty() && volume.darkCap.empty());

    // Two triangles on the edge 1-2, folded along it: 0 1 2 in the plane z = 0 facing +z, and
    // a second one rising from the edge to corner 3 at (1, 1, 1), wound consistently with the
    // first (3 2 1 runs 2 -> 1) or not (1 2 3 runs 1 -> 2). Either winding casts the same: the
    // fold's edge nothing when the light sees the same side of both, twice when it sees the
    // outside of the fold on one and the inside on the other.
    struct Case
    {
        const char* name;
        std::vector<int> second;
        Vec3 light;
        int shared; // the shared edge's multiplicity, 0 when it casts nothing
    };
    const Case cases[] = {
        {"consistent, above", {3, 2, 1}, {0.2f, 0.2f, 5.0f}, 0},
        {"consistent, beyond the fold", {3, 2, 1}, {5.0f, 5.0f, 0.5f}, 2},
        {"inconsistent, above", {1, 2, 3}, {0.2f, 0.2f, 5.0f}, 0},
        {"inconsistent, beyond the fold", {1, 2, 3}, {5.0f, 5.0f, 0.5f}, 2},
    };
    for (const Case& c : cases)
    {
        const Mesh fold =
            meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, c.second});
        const ShadowMesh sheets = makeShadowMesh(fold, Orientation::none);
        buildLightVolume(sheets, c.light, false, volume);
        int shared = 0;
        for (std::size_t e = 0; e < volume.multiplicity.size(); e++)
        {
            const int a = volume.silhouette[2 * e], b = volume.silhouette[2 * e + 1];
            if ((a == 1 && b == 2) || (a == 2 && b == 1))
            {
                shared = volume.multiplicity[e];
            }
        }
        EXPECT_EQ(shared, c.shared) << c.name;
        // Four open edges of one each, and the shared one |m| times.
        EXPECT_EQ(volume.sides.size(), std::size_t(16 * (4 + c.shared))) << c.name;
    }
}

namespace
{
// A cube sphere made into sheets of every kind the pass meets: polygons wound the other way,
// polygons left out (open edges), fins on some edges and some polygons twice (three and four
// sides on one edge), a polygon of no area and, its edges last, a flat quad in the plane
// z = 0.5.
Mesh tangledSheets(int n, bool triangles, unsigned seed)
{
    const Mesh sphere = cubeSphere(n, triangles);
    std::mt19937 random(seed);
    Mesh m;
    m.positions = sphere.positions;
    for (int f = 0; f < sphere.faceCount(); f++)
    {
        std::vector<int> c(sphere.corners(f), sphere.corners(f) + sphere.cornerCount(f));
        const unsigned r = random() % 16;
        if (r == 0)
        {
            continue;
        }
        if (r < 6)
        {
            std::reverse(c.begin(), c.end());
        }
        addFace(m, c.data(), int(c.size()));
        if (r == 7)
        {
            const Vec3& a = m.positions[std::size_t(c[0])];
            const Vec3& b = m.positions[std::size_t(c[1])];
            m.positions.push_back({0.7f * (a.x + b.x), 0.7f * (a.y + b.y), 0.7f * (a.z + b.z)});
            const int fin[3] = {c[0], c[1], int(m.positions.size()) - 1};
            addFace(m, fin, 3);
        }
        if (r == 8)
        {
            addFace(m, c.data(), int(c.size()));
        }
    }
    const int first = int(m.positions.size());
    for (const Vec3& p : {Vec3{2, 2, 0.5f}, Vec3{3, 2, 0.5f}, Vec3{3, 3, 0.5f}, Vec3{2, 3, 0.5f},
                          Vec3{-2, -2, -2}, Vec3{-2.5f, -2, -2}, Vec3{-3, -2, -2}})
    {
        m.positions.push_back(p);
    }
    const int quad[4] = {first, first + 1, first + 2, first + 3};
    const int flat[3] = {first + 4, first + 5, first + 6};
    addFace(m, flat, 3);
    addFace(m, quad, 4);
    return m;
}
} // namespace

TEST(ShadowMesh, SheetsPassGivesThePlainSumOverEverySide)
{
    // The plain walk: each polygon's sign from its plane, every side of every polygon added to
    // its edge, +sign where it runs v0 -> v1; then the edges of nonzero sum in edge order, a
    // quad |m| times each.
    const Mesh sources[] = {tangledSheets(5, false, 1), tangledSheets(8, true, 2),
                            tangledSheets(21, false, 3)};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    bool lastAlone = false, manySides = false, twice = false, inPlane = false;
    for (const Mesh& source : sources)
    {
        for (const Mesh& mesh : {source, reversed(source)})
        {
            const ShadowMesh sheets = makeShadowMesh(mesh, Orientation::none);
            ASSERT_FALSE(sheets.closed);
            std::map<std::pair<int, int>, std::size_t> edgeOf;
            for (std::size_t e = 0; e < sheets.edges.size(); e++)
            {
                const EdgeFaces& edge = sheets.edges[e];
                edgeOf[std::minmax(edge.v0, edge.v1)] = e;
            }
            std::vector<Vec3> lights = {{2.5f, 2.5f, 0.5f}};
            for (int k = 0; k < 12; k++)
            {
                lights.push_back({coordinate(random), coordinate(random), coordinate(random)});
            }
            for (const Vec3& light : lights)
            {
                std::vector<unsigned char> lit;
                std::vector<signed char> side;
                std::vector<int> sum(sheets.edges.size(), 0), sides(sheets.edges.size(), 0);
                for (int f = 0; f < sheets.faceCount(); f++)
                {
                    const float* p = &sheets.planes[4 * std::size_t(f)];
                    const double d = double(p[0]) * light.x + double(p[1]) * light.y +
                                     double(p[2]) * light.z + double(p[3]);
                    const int sign = (d > 0.0) - (d < 0.0);
                    inPlane = inPlane || sign == 0;
                    lit.push_back(d > 0.0);
                    side.push_back(static_cast<signed char>(sign));
                    const int start = sheets.faceStarts[std::size_t(f)];
                    const int n = sheets.faceStarts[std::size_t(f) + 1] - start;
                    for (int k = 0; k < n; k++)
                    {
                        const int a = sheets.faceCorners[std::size_t(start + k)];
                        const int b = sheets.faceCorners[std::size_t(start + (k + 1) % n)];
                        const std::size_t e = edgeOf.at(std::minmax(a, b));
                        sum[e] += a == sheets.edges[e].v0 ? sign : -sign;
                        sides[e]++;
                    }
                }
                side.push_back(0);
                lastAlone = lastAlone || (sum.size() % 4 != 0 && sum.back() != 0);
                std::vector<int> silhouette, multiplicity;
                std::vector<float> quads;
                for (std::size_t e = 0; e < sum.size(); e++)
                {
                    manySides = manySides || sides[e] > 2;
                    if (sum[e] == 0)
                    {
                        continue;
                    }
                    twice = twice || std::abs(sum[e]) > 1;
                    const EdgeFaces& edge = sheets.edges[e];
                    const int a = sum[e] > 0 ? edge.v0 : edge.v1;
                    const int b = sum[e] > 0 ? edge.v1 : edge.v0;
                    silhouette.insert(silhouette.end(), {a, b});
                    multiplicity.push_back(std::abs(sum[e]));
                    const Vec3& pa = sheets.positions[std::size_t(a)];
                    const Vec3& pb = sheets.positions[std::size_t(b)];
                    for (int copy = 0; copy < std::abs(sum[e]); copy++)
                    {
                        quads.insert(quads.end(),
                                     {pa.x, pa.y, pa.z, 1.0f, float(double(pa.x) - light.x),
                                      float(double(pa.y) - light.y), float(double(pa.z) - light.z),
                                      0.0f, float(double(pb.x) - light.x),
                                      float(double(pb.y) - light.y), float(double(pb.z) - light.z),
                                      0.0f, pb.x, pb.y, pb.z, 1.0f});
                    }
                }

                LightVolume volume;
                buildLightVolume(sheets, light, false, volume, 1);
                const std::string where = std::to_string(sheets.faceCount()) + " polygons, light " +
                                          std::to_string(light.x) + " " + std::to_string(light.y) +
                                          " " + std::to_string(light.z);
                ASSERT_EQ(volume.faceLit, lit) << where;
                ASSERT_EQ(volume.faceSide, side) << where;
                ASSERT_EQ(volume.silhouette, silhouette) << where;
                ASSERT_EQ(volume.multiplicity, multiplicity) << where;
                ASSERT_EQ(volume.sides.size(), quads.size()) << where;
                EXPECT_TRUE(quads.empty() || std::memcmp(volume.sides.data(), quads.data(),
                                                         quads.size() * sizeof(float)) == 0)
                    << where;
            }
        }
    }
    // The cases the fast pass takes apart, each met: a last edge that casts, left after the
    // pass's steps of four, edges of more than two sides, a multiplicity above 1 and a light in a
    // polygon's plane.
    EXPECT_TRUE(lastAlone);
    EXPECT_TRUE(manySides);
    EXPECT_TRUE(twice);
    EXPECT_TRUE(inPlane);
}

namespace
{
using Point4 = std::array<std::uint32_t, 4>;

Point4 pointBits(const float* p)
{
    return {floatBits(p[0]), floatBits(p[1]), floatBits(p[2]), floatBits(p[3])};
}

Point4 positionBits(const Vec3& p)
{
    const float xyzw[4] = {p.x, p.y, p.z, 1.0f};
    return pointBits(xyzw);
}

// Every edge of the volume's polygons (sides, light cap, dark cap) counted +1 along the way each
// polygon runs and -1 the other way, by the bits of its ends: a closed surface leaves 0 on
// every edge. The sheets' turned light caps run the other way, as GL draws them.
long unmatchedEdges(const ShadowMesh& mesh, const LightVolume& volume)
{
    std::map<std::pair<Point4, Point4>, int> run;
    const auto edge = [&](const Point4& a, const Point4& b)
    {
        // Ends rounded to one point (p - light from a light far away) make no edge at all.
        if (a == b)
        {
            return;
        }
        if (a < b)
        {
            run[{a, b}]++;
        }
        else
        {
            run[{b, a}]--;
        }
    };
    for (std::size_t q = 0; q + 16 <= volume.sides.size(); q += 16)
    {
        const float* s = &volume.sides[q];
        for (int k = 0; k < 4; k++)
        {
            edge(pointBits(s + 4 * k), pointBits(s + 4 * ((k + 1) % 4)));
        }
    }
    const std::size_t facing = volume.lightCap.size() - volume.turnedLightCap;
    for (std::size_t t = 0; t + 3 <= volume.lightCap.size(); t += 3)
    {
        Point4 c[3];
        for (int k = 0; k < 3; k++)
        {
            const int corner = mesh.triangles[volume.lightCap[t + std::size_t(k)]];
            c[k] = positionBits(mesh.positions[std::size_t(corner)]);
        }
        if (t >= facing)
        {
            std::swap(c[1], c[2]);
        }
        edge(c[0], c[1]);
        edge(c[1], c[2]);
        edge(c[2], c[0]);
    }
    for (std::size_t t = 0; t + 3 <= volume.darkCap.size(); t += 3)
    {
        Point4 c[3];
        for (int k = 0; k < 3; k++)
        {
            c[k] = pointBits(&volume.farPositions[4 * volume.darkCap[t + std::size_t(k)]]);
        }
        edge(c[0], c[1]);
        edge(c[1], c[2]);
        edge(c[2], c[0]);
    }
    long unmatched = 0;
    for (const auto& [ends, count] : run)
    {
        unmatched += std::abs(count);
    }
    return unmatched;
}

// Every far end of the clamped volume for light: on the plane, w = 1, and on the ray from the
// light through its corner, x and z the nearest floats to the exact point.
void expectFarEndsOnTheRays(const ShadowMesh& mesh, const Vec3& light, const LightVolume& volume,
                            const std::string& label)
{
    const auto check = [&](const Vec3& p, const float* far)
    {
        EXPECT_EQ(floatBits(far[1]), floatBits(float(clampedFloorY))) << label;
        EXPECT_EQ(far[3], 1.0f) << label;
        const long double t = ((long double)light.y - (long double)clampedFloorY) /
                              ((long double)light.y - (long double)p.y);
        const long double exact[2] = {light.x + ((long double)p.x - light.x) * t,
                                      light.z + ((long double)p.z - light.z) * t};
        for (int k = 0; k < 2; k++)
        {
            // Half a step to the next float towards the exact value, and the double's own
            // rounding on the way.
            const float got = far[2 * k];
            const float next = std::nextafter(got, exact[k] > got ? INFINITY : -INFINITY);
            EXPECT_LE(std::fabs(got - exact[k]), 0.5L * std::fabs(next - got) * (1.0L + 1e-9L))
                << label << ", " << (k ? "z" : "x");
        }
    };
    for (std::size_t v = 0; v < mesh.positions.size(); v++)
    {
        check(mesh.positions[v], &volume.farPositions[4 * v]);
    }
    for (std::size_t q = 0; q + 16 <= volume.sides.size(); q += 16)
    {
        const float* s = &volume.sides[q];
        check({s[0], s[1], s[2]}, s + 4);
        check({s[12], s[13], s[14]}, s + 8);
    }
}
} // namespace

// Closed meshes and tangled sheets lifted above the floor, lit from above: both reaches give a
// closed surface, the same silhouette and caps, and the clamped far ends on their rays.
TEST(ClampedVolume, EndsOnThePlaneAlongEachRayAndStaysClosed)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    Mesh sphere = cubeSphere(12, true);
    fitToScene(sphere);
    Mesh sheets = tangledSheets(8, false, 7);
    for (Vec3& p : sheets.positions)
    {
        p.y += 4.0f;
    }
    struct Case
    {
        const char* name;
        const Mesh* mesh;
        Orientation orientation;
        Vec3 light;
    };
    const Case cases[] = {
        {"cube", &cube, Orientation::outwardCw, {0.3f, 7.0f, -0.2f}},
        {"sphere", &sphere, Orientation::outwardCw, {-3.0f, 6.0f, 2.0f}},
        {"sphere, light just above", &sphere, Orientation::outwardCw, {2.5f, 3.01f, 0.5f}},
        {"sphere, light far away", &sphere, Orientation::outwardCw, {3e8f, 1e9f, -2e8f}},
        {"sheets", &sheets, Orientation::none, {3.0f, 9.0f, -2.0f}},
    };
    for (const Case& c : cases)
    {
        const ShadowMesh m = makeShadowMesh(*c.mesh, c.orientation);
        LightVolume infinite, clamped;
        buildLightVolume(m, c.light, true, infinite, 1, VolumeReach::infinite);
        buildLightVolume(m, c.light, true, clamped, 1, VolumeReach::clamped);
        EXPECT_EQ(infinite.reach, VolumeReach::infinite) << c.name;
        EXPECT_EQ(clamped.reach, VolumeReach::clamped) << c.name;
        ASSERT_FALSE(clamped.silhouette.empty()) << c.name;
        EXPECT_EQ(clamped.silhouette, infinite.silhouette) << c.name;
        EXPECT_EQ(clamped.lightCap, infinite.lightCap) << c.name;
        EXPECT_EQ(clamped.darkCap, infinite.darkCap) << c.name;
        EXPECT_EQ(unmatchedEdges(m, infinite), 0) << c.name;
        EXPECT_EQ(unmatchedEdges(m, clamped), 0) << c.name;
        expectFarEndsOnTheRays(m, c.light, clamped, c.name);
    }
}

// When a clamped volume counts what the infinite one does: the fitted mesh from 1 to 3 over the
// floor, the default eye 4 above it and the floor's farthest corner 35 away.
TEST(ClampedVolume, CountsAsTheInfiniteOneOnlyWhereDerived)
{
    struct Case
    {
        const char* name;
        double lightY, lowestY, highestY;
        bool depthFail;
        double eyeY, farthest, nearLowestY;
        bool clamped;
    };
    const Case cases[] = {
        {"depth-pass from outside", 6.0, 1.0, 3.0, false, 4.0, 35.0, 3.94, true},
        {"depth-fail from outside", 6.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, true},
        {"light level with the top", 3.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, false},
        {"light under the top", 2.0, 1.0, 3.0, true, 4.0, 35.0, 3.94, false},
        {"mesh on the floor", 6.0, 0.0, 2.0, true, 4.0, 35.0, 3.94, true},
        {"mesh through the floor", 6.0, -0.01, 2.0, true, 4.0, 35.0, 3.94, false},
        // Inside the volume, the near plane in it but above the plane: both wrong alike.
        {"depth-pass inside", 6.0, 1.0, 3.0, false, 0.5, 35.0, 0.44, true},
        {"depth-fail inside", 6.0, 1.0, 3.0, true, 0.5, 35.0, 0.44, true},
        // Under the floor: depth-fail alike; depth-pass, which draws no caps, would miss the
        // clamped dark cap between the near plane and the mesh.
        {"depth-fail under the floor", 6.0, 1.0, 3.0, true, -1.0, 35.0, -1.06, true},
        {"depth-pass under the floor", 6.0, 1.0, 3.0, false, -1.0, 35.0, -1.06, false},
        {"near plane down to the plane", 6.0, 1.0, 3.0, false, 0.0, 35.0, -0.05, false},
        {"near plane just above it", 6.0, 1.0, 3.0, false, 0.0, 35.0, -0.0499, true},
        // The floor and the plane must part by resolvedDepthSteps steps at the farthest receiver.
        {"eye 30 over the floor", 35.0, 1.0, 3.0, true, 30.0, 41.2, 29.94, true},
        {"eye 32 over the floor", 35.0, 1.0, 3.0, true, 32.0, 42.6, 31.94, false},
        {"eye 32 under the floor", 35.0, 1.0, 3.0, true, -32.0, 42.6, -32.06, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(clampedCountsAsInfinite(c.lightY, c.lowestY, c.highestY, c.depthFail, c.eyeY,
                                          c.farthest, c.nearLowestY),
                  c.clamped)
            << c.name;
    }
}

TEST(NearClip, TouchesTheVolumeOnlyWhenTheNearPlaneCan)
{
    // The fitted cube and the lab's two default lights.
    const Bounds box = {{-1.0f, 1.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
    const Vec3 light0 = {-3.0f, 6.0f, 2.0f};
    const Vec3 light1 = {3.0f, 5.0f, -2.0f};
    struct Case
    {
        const char* name;
        Camera camera;
        Vec3 light;
        bool touches;
    };
    const Case cases[] = {
        {"the lab's start, outside", {{0, 4, 8}, {0, 1.5f, 0}}, light0, false},
        {"between the light and the box", {{-2, 5, 1.5f}, {-2, 5, 5}}, light0, false},
        {"under the box, in its shadow", {{0, 0.5f, 0}, {5, 0.3f, 0}}, light0, true},
        // Lit itself, but its near plane reaches into the volume beside it.
        {"beside the volume, looking along it", {{0.8f, 0.5f, 0}, {0.8f, 0.5f, 5}}, light1, true},
        // The near plane through the light: no pyramid at all, so no proof of safety.
        {"the light in the near plane", {{-3, 6, 2.1f}, {-3, 6, -5}}, light0, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(nearPlaneMayTouchVolume(c.camera, 1.0, c.light, box), c.touches) << c.name;
    }
}
