// The table of mesh formats, its list of names, and every text that reads that list.
#include "lab/core/options.h"
#include "mesh_bytes.h"
#include "meshio/detect.h"
#include "meshio/formats.h"
#include "meshio/load.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The file's text with every line end as a space, so a sentence wrapped anywhere is one line.
// The text with each run of spaces and line ends as one space, as a reader takes it.
std::string words(const std::string& text)
{
    std::string s;
    for (char c : text)
    {
        const bool space = c == ' ' || c == '\n';
        if (!space || (!s.empty() && s.back() != ' '))
        {
            s += space ? ' ' : c;
        }
    }
    return s;
}

std::string joinedText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return words(text.str());
}
} // namespace

TEST(MeshFormats, TheListOfNamesIsTheTablesInItsOrder)
{
    EXPECT_EQ(meshFormatList(), "OFF, OBJ, PLY, STL, glTF 2.0 or GLB");
    // Each row's own extension names it where the content says nothing.
    for (const MeshFormatRow& row : meshFormats)
    {
        EXPECT_EQ(detectMeshFormat(std::string("a.") + row.extension, "\n"), row.format)
            << row.name;
        EXPECT_EQ(meshFormatRow(row.format), &row) << row.name;
    }
    EXPECT_EQ(meshFormatRow(MeshFormat::unsupported), nullptr);
}

// Every text that names the formats names them from the table.
TEST(MeshFormats, EveryTextThatNamesThemReadsTheTable)
{
    const std::string list = meshFormatList();
    EXPECT_NE(words(labUsage()).find(" --mesh FILE " + list + " (default"), std::string::npos);
    EXPECT_NE(joinedText(MAN_DIR "/umbrascope-lab.1").find("loads a mesh (" + list + ";"),
              std::string::npos);
    EXPECT_NE(joinedText(UMBRA_SOURCE_DIR "/README.md").find("loads any mesh (" + list + ";"),
              std::string::npos);

    // A file of no format the content or the name tells is refused with the list.
    const std::string path = ::testing::TempDir() + "formats_test_noname";
    std::ofstream(path) << "no mesh\n";
    MeshLoad load;
    std::string reason;
    EXPECT_FALSE(loadMeshFile(path, load, reason));
    EXPECT_EQ(reason, "unsupported format: not " + list);
}

// Each header that counts its polygons, bounded by what the file can hold of the smallest.
TEST(MeshFormats, HeadersCountTheirPolygonsNoMoreThanTheFileHolds)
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
