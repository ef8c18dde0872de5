// The panes of a snapshot held against real single runs of the lab, byte for byte: each pane
// is the snapshot the same command line draws at the pane's width with the pane's method or
// view, on the fetched bunny and sheets; and --animate N draws the lights where N steps of the
// motion put them.
#include "lab/core/light_motion.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string meshDir()
{
    const char* dir = std::getenv("LAB_MESHES");
    return dir ? dir : "";
}

// A PNG as RGB, grey ones widened, top row first; false when it cannot be read.
struct Rgb
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
};

bool readRgb(const std::string& path, Rgb& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

// The lab run with args in dir, its standard error kept in dir/err; its exit status.
int runLab(const std::string& dir, const std::string& args)
{
    const std::string command = "cd '" + dir + "' && '" LAB_BINARY "' " + args + " 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a pane's name asks of a single run: the method and two-sided, or the view.
std::string singleArgs(const std::string& pane)
{
    const std::string suffix = "+two-sided";
    if (pane == "truth" || pane == "diff" || pane == "count" || pane == "mask")
    {
        return "--view " + pane;
    }
    if (pane.size() > suffix.size() && pane.substr(pane.size() - suffix.size()) == suffix)
    {
        return "--method " + pane.substr(0, pane.size() - suffix.size()) + " --two-sided";
    }
    return "--method " + pane;
}

std::vector<std::string> splitPanes(const std::string& list)
{
    std::vector<std::string> panes;
    std::istringstream words(list);
    for (std::string word; std::getline(words, word, ',');)
    {
        panes.push_back(word);
    }
    return panes;
}

struct PaneCase
{
    const char* mesh;
    const char* panes;
    int width, height;
    const char* rest; // the rest of the command line, every pane's and every single run's
};

// Methods with and without two-sided counting, each view, a view beside the options' own, the
// window's frame with volumes and with its heads-up line (which names two-sided counting, where
// the frames alone agree), and lights moved by the animation; in both pipelines.
const PaneCase paneCases[] = {
    {"bunny00.off", "zpass,zfail+two-sided,truth", 480, 200, ""},
    {"bunny00.off", "auto,zpplus,diff,count", 400, 150, "--camera 3 4 6 0 1.2 0"},
    {"bunny00.off", "zpass+two-sided,auto+two-sided", 320, 160, "--view count --mask-light 1"},
    {"bunny00.off", "zpass,zfail", 300, 150, "--view volumes-lines,silhouettes"},
    {"bunny00.off", "zfail,zfail+two-sided", 600, 200, "--view window"},
    {"bunny00.off", "zfail,mask", 240, 120, "--animate 40"},
    {"quad.off", "zpass,zfail,mask,diff", 400, 150, "--camera 0 0.5 5 0 1 0"},
    {"open_cube.off", "zpplus,count,truth", 360, 150, ""},
    // The same in the shader pipeline: its frames, its views and the window's frame over them.
    {"bunny00.off", "zpass,zfail+two-sided,auto,count", 400, 150, "--pipeline shaders"},
    {"open_cube.off", "zpplus,diff,mask", 360, 150, "--pipeline shaders --camera 3 4 6 0 1.2 0"},
    {"bunny00.off", "zfail,auto+two-sided", 300, 150,
     "--pipeline shaders --view counts,volumes-lines"},
};

TEST(LabPanesSnapshot, EachPaneIsTheSingleRunOfItsMethodOrView)
{
    if (meshDir().empty())
    {
        GTEST_SKIP() << "LAB_MESHES is not set: the fetched meshes are needed";
    }
    char folder[] = "/tmp/lab_panes.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    for (const PaneCase& c : paneCases)
    {
        const std::string mesh = meshDir() + "/" + c.mesh;
        if (access(mesh.c_str(), R_OK) != 0)
        {
            ADD_FAILURE() << mesh << " is missing";
            continue;
        }
        const std::vector<std::string> panes = splitPanes(c.panes);
        const int paneWidth = c.width / int(panes.size());
        const std::string common = "--mesh '" + mesh + "' " + c.rest;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(std::string(c.mesh) + " --panes " + c.panes + " " + c.rest);

        ASSERT_EQ(runLab(dir, common + " --size " + size + " --panes " + c.panes +
                                  " --snapshot panes.png"),
                  0);
        Rgb whole;
        ASSERT_TRUE(readRgb(dir + "/panes.png", whole));
        ASSERT_EQ(whole.width, c.width);
        ASSERT_EQ(whole.height, c.height);

        for (std::size_t k = 0; k < panes.size(); k++)
        {
            const std::string paneSize = std::to_string(paneWidth) + "x" + std::to_string(c.height);
            ASSERT_EQ(runLab(dir, common + " --size " + paneSize + " " + singleArgs(panes[k]) +
                                      " --snapshot single.png"),
                      0)
                << panes[k];
            Rgb single;
            ASSERT_TRUE(readRgb(dir + "/single.png", single));
            ASSERT_EQ(single.width, paneWidth);
            ASSERT_EQ(single.height, c.height);
            long differ = 0;
            for (int y = 0; y < c.height; y++)
            {
                const std::size_t row = std::size_t(y) * std::size_t(c.width);
                const std::size_t left = row + k * std::size_t(paneWidth);
                const std::size_t from = std::size_t(y) * std::size_t(paneWidth);
                for (std::size_t b = 0; b < std::size_t(paneWidth) * 3; b++)
                {
                    differ += whole.bytes[left * 3 + b] != single.bytes[from * 3 + b];
                }
            }
            EXPECT_EQ(differ, 0) << "pane " << k << ", " << panes[k];
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
TEST(LabPanesSnapshot, AnimatedLightsAreWhereTheirStepsPutThem)
{
    if (meshDir().empty())
    {
        GTEST_SKIP() << "LAB_MESHES is not set: the fetched meshes are needed";
    }
    char folder[] = "/tmp/lab_animate.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string common = "--mesh '" + meshDir() + "/bunny00.off' --size 200x150";

    // Light 0 past its turn at 10 (step 21), light 1 at 0.8 radians on its orbit.
    std::vector<Vec3> lights = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}};
    LightMotion motion;
    advanceLights(motion, lights, 1.0f, 40);
    std::string given;
    for (const Vec3& light : lights)
    {
        char text[128];
        // Nine digits: each float read back as itself.
        std::snprintf(text, sizeof text, " --light %.9g %.9g %.9g", double(light.x),
                      double(light.y), double(light.z));
        given += text;
    }
    ASSERT_EQ(runLab(dir, common + " --animate 40 --snapshot animated.png"), 0);
    ASSERT_EQ(runLab(dir, common + given + " --snapshot placed.png"), 0);
    ASSERT_EQ(runLab(dir, common + " --snapshot still.png"), 0);
    Rgb animated, placed, still;
    ASSERT_TRUE(readRgb(dir + "/animated.png", animated));
    ASSERT_TRUE(readRgb(dir + "/placed.png", placed));
    ASSERT_TRUE(readRgb(dir + "/still.png", still));
    EXPECT_TRUE(animated.bytes == placed.bytes) << given;
    EXPECT_FALSE(animated.bytes == still.bytes);
    std::system(("rm -rf '" + dir + "'").c_str());
}
} // namespace
