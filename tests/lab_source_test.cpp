// What the lab loads: the file limits the command line sets, as --check and --mesh both read with.
#include "lab/core/options.h"
#include "lab/core/source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The arguments come by value because the program name is inserted in front and argv then points
// into these same strings. A failed parse is recorded against the calling test, which still goes
// on with the options returned.
LabOptions parsed(std::vector<std::string> args)
{
    args.insert(args.begin(), "umbrascope-lab");
    std::vector<char*> argv;
    // By reference, so each pointer is into a string that outlives the loop; the insert comes
    // first because it can move the strings. No null entry closes argv, so the count alone bounds
    // it.
    for (std::string& a : args)
    {
        argv.push_back(a.data());
    }
    LabOptions options;
    std::string reason;
    EXPECT_TRUE(parseOptions(int(argv.size()), argv.data(), options, reason)) << reason;
    return options;
}
} // namespace

TEST(MeshLimits, EachFileLimitComesFromItsOption)
{
    struct Case
    {
        std::vector<std::string> args;
        long long maxFileBytes;
        long long importerBytes;
        int importerSeconds;
    };
    // Expected sizes are in bytes: 3 on the command line becomes 3 << 20 = 3145728. The last row
    // changes only the seconds and keeps both default sizes.
    const Case cases[] = {
        {{}, 512ll << 20, 2048ll << 20, 20},
        {{"--max-file-size", "3", "--import-memory", "100", "--import-seconds", "7"},
         3ll << 20,
         100ll << 20,
         7},
        {{"--check", "x.off", "--import-seconds", "1"}, 512ll << 20, 2048ll << 20, 1},
    };
    for (const Case& c : cases)
    {
        const MeshLimits limits = meshLimits(parsed(c.args));
        EXPECT_EQ(limits.maxFileBytes, c.maxFileBytes);
        EXPECT_EQ(limits.importerBytes, c.importerBytes);
        EXPECT_EQ(limits.importerSeconds, c.importerSeconds);
    }
}

// A tetrahedron followed by comments to a little over 2 MiB: refused under --max-file-size 2
// by name, loaded under 3.
TEST(MeshLimits, TheMeshOptionReadsWithinThem)
{
    char folder[] = "/tmp/lab_source_test.XXXXXX";
    // mkdtemp writes the name over the X's, hence a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/large.off";
    {
        // The inner scope closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream off(path);
        // Each edge is walked once in each direction by two faces, which makes the surface closed.
        off << "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
        const std::string comment = "# " + std::string(62, 'x') + "\n";
        // 32769 lines of 65 bytes make 2129985, just past 2 MiB (2097152) and well below 3 MiB.
        for (int i = 0; i < (2 << 20) / 64 + 1; i++)
        {
            off << comment;
        }
    }

    LabSource source;
    std::string reason;
    EXPECT_FALSE(loadLabSource(parsed({"--mesh", path, "--max-file-size", "2"}), source, reason));
    EXPECT_NE(reason.find("large.off: "), std::string::npos) << reason;
    EXPECT_NE(reason.find("over the limit of 2 MiB (--max-file-size)"), std::string::npos)
        << reason;

    reason.clear();
    EXPECT_TRUE(loadLabSource(parsed({"--mesh", path, "--max-file-size", "3"}), source, reason))
        << reason;
    EXPECT_EQ(source.report.polygons, 4);
    EXPECT_TRUE(source.report.closed);

    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    rmdir(folder);
}
