// umbrascope-lab: any closed mesh, any camera, every counting method, checked against truth.
#include "lab/check.h"
#include "lab/options.h"
#include "scene/mesh_file.h"

#include <chrono>
#include <csignal>
#include <cstdio>

namespace
{
constexpr int exitUnusable = 2;

int usageError(const std::string& reason)
{
    if (!reason.empty())
    {
        std::fprintf(stderr, "umbrascope-lab: %s\n", reason.c_str());
        return exitUnusable;
    }
    std::fputs(labUsage(), stderr);
    return exitUnusable;
}

// --check: the report, exit 0 for a closed mesh, 1 for an open one, 2 when it cannot be used.
int checkMesh(const std::string& file)
{
    MeshLoad load;
    std::string reason;
    if (!loadMeshFile(file, load, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: %s: %s\n", file.c_str(), reason.c_str());
        return exitUnusable;
    }
    const Mesh& mesh = load.mesh;

    const auto start = std::chrono::steady_clock::now();
    const PolygonEdges edges =
        buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
    const auto end = std::chrono::steady_clock::now();
    const long long us =
        std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();

    const MeshReport report = reportMesh(mesh, edges, load.degenerateDropped);
    printReport(stdout, file, report, us);
    return report.closed ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Line-buffered on a pipe too, so a session can be followed as it happens; a closed
    // standard output makes writes fail instead of ending the program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);

    LabOptions options;
    std::string reason;
    if (argc < 2 || !parseOptions(argc, argv, options, reason))
    {
        return usageError(reason);
    }
    if (!options.checkFile.empty())
    {
        return checkMesh(options.checkFile);
    }
    std::fprintf(stderr, "umbrascope-lab: only --check is available in this build\n");
    return exitUnusable;
}
