// umbrascope-lab: any mesh, any camera, every counting method, checked against truth.
#include "lab/headless.h"
#include "lab/options.h"
#include "lab/render.h"
#include "lab/report.h"
#include "lab/samples.h"
#include "lab/screen.h"
#include "lab/snapshot.h"
#include "lab/window.h"
#include "scene/mesh_file.h"

#include <GL/glut.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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
    if (!loadMeshFile(findMesh(file).path, load, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: %s: %s\n", file.c_str(), reason.c_str());
        return exitUnusable;
    }
    const Mesh& mesh = load.mesh;

    const auto start = std::chrono::steady_clock::now();
    const PolygonEdges edges =
        buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
    const auto end = std::chrono::steady_clock::now();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();

    const MeshReport report = reportMesh(mesh, edges, load.degenerateDropped);
    printReport(stdout, file, report, us);
    return report.closed ? 0 : 1;
}

// The scene and the snapshot or the window.
int runLab(const LabOptions& options, char* programName)
{
    LabSource source;
    std::string reason;
    if (!loadLabSource(options, source, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: %s\n", reason.c_str());
        return exitUnusable;
    }
    if (source.turned > 0)
    {
        std::fprintf(stderr,
                     "umbrascope-lab: %s: turned %d of %d polygons to wind each piece one way\n",
                     source.name.c_str(), source.turned, source.report.polygons);
    }
    LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
    if (scene.mesh->shadow.irregular > 0)
    {
        std::fprintf(stderr,
                     "umbrascope-lab: %s: %d polygons not planar or crossing themselves, each "
                     "split as a fan from its first corner\n",
                     source.name.c_str(), scene.mesh->shadow.irregular);
    }

    // A snapshot draws into a framebuffer object of its own, in a context that needs no X.
    const bool snapshot = !options.snapshotFile.empty();
    beginDriverNoticeFilter();
    if (snapshot)
    {
        if (!openHeadlessContext(reason))
        {
            endDriverNoticeFilter();
            std::fprintf(stderr, "umbrascope-lab: no GL without a window: %s\n", reason.c_str());
            return 1;
        }
    }
    else
    {
        // The command line is the lab's own; GLUT gets only the program's name.
        int glutArgc = 1;
        char* glutArgv[] = {programName, nullptr};
        glutInit(&glutArgc, glutArgv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
        fitWindowToScreen(scene);
        glutInitWindowSize(scene.width, scene.height);
        glutCreateWindow(labTitle(source.name, scene.choice.method).c_str());
    }
    endDriverNoticeFilter();

    if (options.choice.twoSided && !hasTwoSidedStencil())
    {
        std::fprintf(stderr,
                     "umbrascope-lab: --two-sided needs OpenGL 2.0 (separate front and "
                     "back stencil operations, wrapping counts); this GL is %s\n",
                     reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return 1;
    }
    if (!snapshot && glutGet(GLUT_WINDOW_STENCIL_SIZE) < 1)
    {
        std::fprintf(stderr, "umbrascope-lab: the window has no stencil buffer\n");
        return 1;
    }
    initLabGl(scene);

    if (snapshot)
    {
        return writeSnapshot(scene, options, source);
    }
    return runWindow(scene, source);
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
    return runLab(options, argv[0]);
}
