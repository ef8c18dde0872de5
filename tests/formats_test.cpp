// The table of mesh formats, its list of names, and every text that reads that list.
#include "lab/core/options.h"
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
