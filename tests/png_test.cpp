// PNG writing: the pictures come back as written, and no failure ever changes its target.
#include "image/png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// A fresh folder per test, removed with what is left in it.
class PngFolder : public testing::Test
{
  protected:
    void SetUp() override
    {
        char name[] = "/tmp/png_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        for (const std::string& entry : entries())
        {
            const std::string path = dir + "/" + entry;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            {
                rmdir(path.c_str());
            }
            else
            {
                unlink(path.c_str());
            }
        }
        rmdir(dir.c_str());
    }

    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
        {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            {
                names.insert(e->d_name);
            }
        }
        if (d)
        {
            closedir(d);
        }
        return names;
    }

    std::string dir;
};

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The picture as libpng reads it back, top row first, in format.
Bytes readPng(const std::string& path, png_uint_32 format, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        return {};
    }
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        return {};
    }
    return pixels;
}

// A 3 x 2 picture whose every byte differs, bottom row first.
const Bytes rgbBottomUp = {1,  2,  3,  4,  5,  6,  7,  8,  9,   // bottom row
                           10, 11, 12, 13, 14, 15, 16, 17, 18}; // top row

TEST_F(PngFolder, PicturesComeBackTopRowFirst)
{
    int w = 0, h = 0;
    const std::string rgb = dir + "/rgb.png";
    ASSERT_TRUE(writePngRgb(rgb, 3, 2, rgbBottomUp));
    EXPECT_EQ(readPng(rgb, PNG_FORMAT_RGB, w, h),
              (Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    const std::string topDown = dir + "/top.png";
    ASSERT_TRUE(writePngRgbTopDown(topDown, 3, 2, rgbBottomUp));
    EXPECT_EQ(readPng(topDown, PNG_FORMAT_RGB, w, h), rgbBottomUp);

    const std::string grey = dir + "/grey.png";
    ASSERT_TRUE(writePngGrey(grey, 2, 2, {0, 128, 255, 7}));
    EXPECT_EQ(readPng(grey, PNG_FORMAT_GRAY, w, h), (Bytes{255, 7, 0, 128}));

    // Nothing but the pictures is left in the folder.
    EXPECT_EQ(entries(), (std::set<std::string>{"rgb.png", "top.png", "grey.png"}));
}

TEST_F(PngFolder, ReplacesAFileKeepingItsModeAndFollowsALink)
{
    const std::string path = dir + "/old.png";
    {
        std::ofstream(path) << "not a picture";
    }
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writePngGrey(path, 1, 1, {9}));
    int w = 0, h = 0;
    EXPECT_EQ(readPng(path, PNG_FORMAT_GRAY, w, h), Bytes{9});
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Through a link, the file it names is replaced and the link stays a link.
    const std::string link = dir + "/link.png";
    ASSERT_EQ(symlink("old.png", link.c_str()), 0);
    ASSERT_TRUE(writePngGrey(link, 1, 1, {42}));
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readPng(path, PNG_FORMAT_GRAY, w, h), Bytes{42});
    EXPECT_EQ(entries(), (std::set<std::string>{"old.png", "link.png"}));
}

TEST_F(PngFolder, TargetsThatAreNotRegularFilesAreRefusedUnopened)
{
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    // Opened for writing, a FIFO would block until a reader came.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", (dir + "/to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("nowhere/x.png", (dir + "/dangling").c_str()), 0);

    struct Case
    {
        std::string path;
        mode_t type; // what the target must still be afterwards; 0: it must not exist
    };
    // As root, a write to /dev/full that libpng then cleans up would delete the device node.
    const Case cases[] = {
        {dir + "/folder", S_IFDIR},  {dir + "/fifo", S_IFIFO},
        {dir + "/to-fifo", S_IFIFO}, {"/dev/full", S_IFCHR},
        {"/dev/null", S_IFCHR},      {dir + "/dangling", 0},
        {dir + "/missing/x.png", 0}, {"", 0},
    };
    const std::set<std::string> before = entries();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        struct stat st;
        if (c.type == S_IFCHR && stat(c.path.c_str(), &st) != 0)
        {
            continue;
        }
        std::string reason;
        EXPECT_FALSE(writePngRgb(c.path, 3, 2, rgbBottomUp, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        if (c.type != 0)
        {
            ASSERT_EQ(stat(c.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        }
    }
    EXPECT_EQ(entries(), before);
}

TEST_F(PngFolder, AFailedWriteLeavesTheOldPictureAsItWas)
{
    const std::string path = dir + "/picture.png";
    ASSERT_TRUE(writePngGrey(path, 1, 1, {200}));
    const Bytes old = fileBytes(path);

    // Pixels that do not match the size: refused before anything is made.
    std::string reason;
    EXPECT_FALSE(writePngRgb(path, 4, 4, rgbBottomUp, &reason));
    EXPECT_FALSE(reason.empty());

    // A full disk, as a file size limit: every write past 64 bytes fails with EFBIG (the
    // signal it would raise is ignored). Noise does not compress, so the PNG is far larger.
    Bytes noise(64 * 64 * 3);
    unsigned state = 12345;
    for (unsigned char& b : noise)
    {
        state = state * 1103515245u + 12345u;
        b = (unsigned char)(state >> 16);
    }
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    reason.clear();
    const bool written = writePngRgb(path, 64, 64, noise, &reason);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(entries(), std::set<std::string>{"picture.png"});

    // A folder the process may not write in (root may write anywhere).
    if (geteuid() != 0)
    {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        EXPECT_FALSE(writePngGrey(path, 1, 1, {1}, &reason));
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(fileBytes(path), old);
    }
}
} // namespace
