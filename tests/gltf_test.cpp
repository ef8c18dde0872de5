// The glTF importer's child process ends with the process that started it, even one killed.
#include "meshio/gltf.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A grid of n x n positions in two triangles a square, its buffer in a file beside it: large
// enough that importing it takes a while.
std::string writeGrid(const std::string& folder, int n)
{
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < n; i++)
    {
        for (int j = 0; j < n; j++)
        {
            positions.insert(positions.end(), {float(i), 0.0f, float(j)});
            if (i + 1 < n && j + 1 < n)
            {
                const std::uint32_t a = std::uint32_t(i * n + j), b = a + 1,
                                    c = a + std::uint32_t(n), d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        }
    }
    const std::size_t positionBytes = positions.size() * sizeof(float);
    const std::size_t indexBytes = indices.size() * sizeof(std::uint32_t);
    std::ofstream(folder + "grid.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(positions.data()), std::streamsize(positionBytes))
        .write(reinterpret_cast<const char*>(indices.data()), std::streamsize(indexBytes));
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{"
        "\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":"
        "1}]}],\"buffers\":[{\"byteLength\":" +
        std::to_string(positionBytes + indexBytes) +
        ",\"uri\":\"grid.bin\"}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":" +
        std::to_string(positionBytes) +
        "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes) +
        ",\"byteLength\":" + std::to_string(indexBytes) +
        "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
        std::to_string(n * n) + ",\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[" +
        std::to_string(n - 1) + ",0," + std::to_string(n - 1) +
        "]},{\"bufferView\":1,\"componentType\":5125,\"count\":" + std::to_string(indices.size()) +
        ",\"type\":\"SCALAR\"}]}";
    std::ofstream(folder + "grid.gltf") << json;
    return json;
}

// The first process whose parent is parent, by /proc; 0 when there is none.
pid_t childOf(pid_t parent)
{
    DIR* proc = opendir("/proc");
    pid_t found = 0;
    while (dirent* entry = proc ? readdir(proc) : nullptr)
    {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == parent)
        {
            found = pid_t(std::stoi(entry->d_name));
            break;
        }
    }
    if (proc)
    {
        closedir(proc);
    }
    return found;
}

// Waits up to seconds for pid, a child of this process, to end; its status, or -1.
int waitFor(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}
} // namespace

// A process importing a glTF is killed by SIGKILL: the importer's child, caught and stopped
// mid-import so it cannot finish on its own, must end with it.
TEST(GltfImport, TheImportersChildEndsWithItsParent)
{
    // The orphaned importer is then this process's child, so its end can be waited for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    const std::string folder = ::testing::TempDir();
    const std::string bytes = writeGrid(folder, 500);

    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    struct Files
    {
        std::string folder;
        ~Files()
        {
            std::remove((folder + "grid.gltf").c_str());
            std::remove((folder + "grid.bin").c_str());
        }
    } files{folder};
    if (parent == 0)
    {
        RawPolygons raw;
        std::vector<FileId> opened;
        std::string reason;
        importGltf(folder + "grid.gltf", bytes, MeshLimits(), raw, opened, reason);
        _exit(0);
    }
    pid_t importer = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (importer == 0 && std::chrono::steady_clock::now() < end)
    {
        importer = childOf(parent);
    }
    const bool stopped = importer > 0 && kill(importer, SIGSTOP) == 0;
    kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(stopped) << "the importer was not caught running (pid " << importer << ")";
    // Caught before it asked for its parent's death, it sees at once that its parent is gone
    // and ends itself once it runs again; after, SIGKILL has already ended it, stopped or not.
    kill(importer, SIGCONT);

    status = waitFor(importer, 5.0);
    if (status == -1)
    {
        kill(importer, SIGKILL);
        waitpid(importer, &status, 0);
        FAIL() << "the importer outlived its parent by 5 s";
    }
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 1))
        << "status " << status;
}
