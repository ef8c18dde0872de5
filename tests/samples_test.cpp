// The sample lookup: which file a --mesh name opens, and where the samples folder is.
#include "lab/core/samples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A working folder holding here.off, and beside it the samples folder:
//   work/here.off   work/both.off
//   samples/bunny.off   samples/both.off   samples/sub/cube.ply   outside.off (next to samples/)
class SampleLookup : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root =
            fs::temp_directory_path() /
            ("samples_test." + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "." + std::to_string(::getpid()));
        fs::create_directories(root / "work");
        fs::create_directories(root / "samples" / "sub");
        for (const char* f : {"work/here.off", "work/both.off", "samples/bunny.off",
                              "samples/both.off", "samples/sub/cube.ply", "outside.off"})
        {
            std::ofstream(root / f) << "OFF\n";
        }
        previous = fs::current_path();
        fs::current_path(root / "work");
        folder = (root / "samples").string();
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    fs::path root, previous;
    std::string folder;
};
} // namespace

TEST_F(SampleLookup, WorkingFolderFirstThenSamplesNeverOutside)
{
    struct Case
    {
        std::string name;
        std::string path; // relative to root when it starts with "samples/"
        std::string label;
    };
    const Case cases[] = {
        {"here.off", "here.off", "here.off"},                     // only here
        {"both.off", "both.off", "both.off"},                     // here wins
        {"bunny.off", "samples/bunny.off", "bunny.off (sample)"}, // only a sample
        {"sub/cube.ply", "samples/sub/cube.ply", "sub/cube.ply (sample)"},
        {"missing.off", "missing.off", "missing.off"},          // the error names it
        {"../outside.off", "../outside.off", "../outside.off"}, // no way out of samples/
        {"sub/../bunny.off", "sub/../bunny.off", "sub/../bunny.off"},
    };
    for (const Case& c : cases)
    {
        const MeshPath got = findMesh(c.name, folder);
        const std::string want =
            c.path.rfind("samples/", 0) == 0 ? (root / c.path).string() : c.path;
        EXPECT_EQ(got.path, want) << c.name;
        EXPECT_EQ(got.label, c.label) << c.name;
    }

    // An absolute name is never looked up, and with no folder nothing is.
    const std::string absent = (root / "bunny.off").string();
    EXPECT_EQ(findMesh(absent, folder).path, absent);
    EXPECT_EQ(findMesh("bunny.off", "").path, "bunny.off");
}

// A name found nowhere: the error says the samples folder was searched, and names the nearest
// sample when one is close.
TEST_F(SampleLookup, AMissingNameSaysTheFolderWasSearchedAndTheNearestSample)
{
    const std::string searched = "; the samples folder " + folder + " was searched too";
    const std::string nearest = searched + "; nearest name there: ";
    struct Case
    {
        std::string name;
        std::string notFound;
    };
    const Case cases[] = {
        {"bunny0.off", nearest + "bunny.off"},     // one letter in
        {"BUNNY.OFF", nearest + "bunny.off"},      // case alone
        {"bunnny00.off", nearest + "bunny.off"},   // three apart in 12 letters
        {"sub/cube.py", nearest + "sub/cube.ply"}, // in a folder of the samples
        {"bth.off", nearest + "both.off"},         // one apart in 7 letters
        {"zebra.off", searched},                   // nothing near
        {"bunnny000.off", searched},               // four apart: too far
        {"here.off", ""},                          // found: nothing to add
        {"bunny.off", ""},                         // found among the samples
        {"../outside0.off", ""},                   // never looked for in the folder
        {(root / "bunny0.off").string(), ""},      // absolute: never looked for either
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(findMesh(c.name, folder).notFound, c.notFound) << c.name;
    }
    EXPECT_EQ(findMesh("bunny0.off", "").notFound, "");
    const std::string none = (root / "none").string();
    EXPECT_EQ(findMesh("bunny0.off", none).notFound,
              "; the samples folder " + none +
                  ", searched too, does not exist (umbrascope-samples fills it)");
}

TEST(SamplesFolder, FromTheCacheVariablesOnlyWhenAbsolute)
{
    struct Case
    {
        const char* xdg; // nullptr: unset
        const char* home;
        std::string want;
    };
    const Case cases[] = {
        {"/c", "/h", "/c/umbrascope/meshes"},
        {nullptr, "/h", "/h/.cache/umbrascope/meshes"},
        {"", "/h", "/h/.cache/umbrascope/meshes"},
        {"rel", "/h", "/h/.cache/umbrascope/meshes"}, // a relative cache is ignored
        {nullptr, "rel", ""},
        {nullptr, nullptr, ""},
    };
    const char* savedXdg = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "", keepHome = savedHome ? savedHome : "";
    auto put = [](const char* name, const char* value)
    { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
    for (const Case& c : cases)
    {
        put("XDG_CACHE_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(samplesFolder(), c.want)
            << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
    put("XDG_CACHE_HOME", savedXdg ? keepXdg.c_str() : nullptr);
    put("HOME", savedHome ? keepHome.c_str() : nullptr);
}
