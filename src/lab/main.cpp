// umbrascope-lab: any mesh, any camera, every counting method, checked against truth.
#include "lab/core/input.h"
#include "lab/core/objects.h"
#include "lab/core/options.h"
#include "lab/core/report.h"
#include "lab/core/samples.h"
#include "lab/core/source.h"
#include "lab/gl/headless.h"
#include "lab/gl/panes.h"
#include "lab/gl/render.h"
#include "lab/gl/screen.h"
#include "lab/gl/snapshot.h"
#include "lab/gl/window.h"
#include "meshio/load.h"
#include "meshio/names.h"

#include <GL/freeglut.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int exitUnusable = 2;

// A closed standard stream's number would go to the next file opened (the mesh, the PNG's
// temporary file), and a line meant for the stream would land in that file: each closed one
// is held by /dev/null instead. Returns whether standard output was closed.
bool holdClosedStreams()
{
    bool closed = false;
    for (int fd = 0; fd <= 2; fd++)
    {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
        {
            closed = closed || fd == 1;
            // The lowest number free, which is fd itself.
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
    return closed;
}

bool outputClosed = false; // standard output was closed at start: nothing printed reaches it

// What is printed for a reader (a report, the usage) is the run's result: status, or 2 with
// one line on standard error when it did not all reach standard output.
int afterPrinting(int status)
{
    // A failed write leaves its errno; no call that succeeds since has set another.
    int error = std::ferror(stdout) ? errno : 0;
    if (std::fflush(stdout) != 0 && error == 0)
    {
        error = errno;
    }
    const bool failed = outputClosed || std::ferror(stdout);
    if (std::fclose(stdout) != 0 && !failed)
    {
        error = errno;
    }
    if (!failed && error == 0)
    {
        return status;
    }
    std::fprintf(stderr, "umbrascope-lab: cannot write to standard output: %s\n",
                 outputClosed ? "it is closed"
                 : error != 0 ? std::strerror(error)
                              : "a write failed");
    return exitUnusable;
}

int usageError(const std::string& reason)
{
    std::fprintf(stderr, "umbrascope-lab: %s\nTry 'umbrascope-lab --help' for the usage.\n",
                 reason.c_str());
    return exitUnusable;
}

// --check: the report, exit 0 for a closed mesh, 1 for an open one, 2 when it cannot be used.
int checkMesh(const std::string& path, const LabOptions& options)
{
    MeshLoad load;
    std::string reason;
    // The name stays on its line whatever bytes it holds.
    const std::string file = printableName(path);
    const MeshPath found = findMesh(path);
    if (!loadMeshFile(found.path, load, reason, meshLimits(options)))
    {
        std::fprintf(stderr, "umbrascope-lab: %s: %s%s\n", file.c_str(), reason.c_str(),
                     printableName(found.notFound).c_str());
        return exitUnusable;
    }
    const Mesh& mesh = load.mesh;

    const auto start = std::chrono::steady_clock::now();
    const PolygonEdges edges =
        buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
    const auto end = std::chrono::steady_clock::now();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();

    const MeshReport report = reportMesh(mesh, edges, load.degenerateDropped);
    errno = 0;
    printReport(stdout, file, report, us);
    return afterPrinting(report.closed ? 0 : 1);
}

// --check on a scene file (a name ending in .json): each object's mesh reported as --check
// reports one, after an "object N: NAME" line; exit 0 when every object is closed, 1 when one
// is open, 2 when the scene or a mesh cannot be used.
int checkScene(const std::string& path, const LabOptions& options)
{
    std::string text, reason;
    SceneFile scene;
    const std::string file = printableName(path);
    if (!readSceneFile(path, text, reason) || !parseSceneFile(text, scene, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: %s: %s\n", file.c_str(), reason.c_str());
        return exitUnusable;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    // Every object read before anything is printed: a scene that fails prints nothing.
    struct Checked
    {
        std::string mesh;
        MeshReport report;
        long long us;
    };
    std::vector<Checked> checked;
    bool closed = true;
    for (std::size_t k = 0; k < scene.objects.size(); k++)
    {
        std::string mesh;
        MeshLoad load;
        const bool found =
            resolveSceneMesh(scene.objects[k].mesh, folder, samplesFolder(), mesh, reason);
        if (found && !loadMeshFile(mesh, load, reason, meshLimits(options)))
        {
            reason = printableName(scene.objects[k].mesh) + ": " + reason;
        }
        if (!reason.empty())
        {
            std::fprintf(stderr, "umbrascope-lab: %s: object %zu: mesh: %s\n", file.c_str(), k,
                         reason.c_str());
            return exitUnusable;
        }
        const Mesh& m = load.mesh;
        const auto start = std::chrono::steady_clock::now();
        const PolygonEdges edges =
            buildPolygonEdges(m.faceStarts.data(), m.faceCorners.data(), m.faceCount());
        const auto end = std::chrono::steady_clock::now();
        checked.push_back(
            {printableName(mesh), reportMesh(m, edges, load.degenerateDropped),
             std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()});
        closed = closed && checked.back().report.closed;
    }
    errno = 0;
    for (std::size_t k = 0; k < checked.size(); k++)
    {
        std::printf("object %zu: %s\n", k, printableName(scene.objects[k].mesh).c_str());
        printReport(stdout, checked[k].mesh, checked[k].report, checked[k].us);
    }
    return afterPrinting(closed ? 0 : 1);
}

// With --no-fit the file's coordinates are the scene's: refused beyond the lab's range, and an
// eye inside the mesh's box is said, since it then sees the mesh from within.
bool sceneInRange(const LabSource& source, const LabOptions& options)
{
    const Bounds box = meshBounds(source.mesh);
    const float extremes[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    for (const float v : extremes)
    {
        if (std::fabs(v) > maxCoordinate)
        {
            std::fprintf(stderr,
                         "umbrascope-lab: %s: with --no-fit its coordinates must lie within the "
                         "lab's range, -1e9 to 1e9; it reaches %g\n",
                         source.name.c_str(), double(v));
            return false;
        }
    }
    const Vec3& e = options.camera.eye;
    if (e.x >= box.min.x && e.x <= box.max.x && e.y >= box.min.y && e.y <= box.max.y &&
        e.z >= box.min.z && e.z <= box.max.z)
    {
        std::fprintf(stderr,
                     "umbrascope-lab: warning: the eye (%g, %g, %g) is inside the mesh's box, "
                     "(%g, %g, %g) to (%g, %g, %g), which --no-fit leaves where the file puts "
                     "it\n",
                     double(e.x), double(e.y), double(e.z), double(box.min.x), double(box.min.y),
                     double(box.min.z), double(box.max.x), double(box.max.y), double(box.max.z));
    }
    return true;
}

// What a user without a display needs to hear: freeglut's own line names the binary's whole
// path and not the way out.
constexpr const char* noDisplay = "the window needs an X display; --snapshot OUT.png draws "
                                  "without one";

// freeglut's error while glutInit opens the display, after which freeglut would exit anyway.
[[noreturn]] void displayError(const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "umbrascope-lab: %s: %s\n", printableName(text).c_str(), noDisplay);
    std::exit(1);
}

// The scene and the snapshot or the window.
int runLab(const LabOptions& given, char* programName)
{
    // A scene file's lights and camera take the place of the defaults.
    LabOptions options = given;
    LabSource source;
    std::string reason;
    SceneFile sceneFile;
    const bool loaded = options.sceneFile.empty()
                            ? loadLabSource(options, source, reason)
                            : loadLabSceneFile(options, source, sceneFile, reason) &&
                                  takeSceneSettings(sceneFile, options, reason);
    if (!loaded)
    {
        std::fprintf(stderr, "umbrascope-lab: %s\n", reason.c_str());
        return exitUnusable;
    }
    if (source.turned > 0)
    {
        std::fprintf(stderr, "umbrascope-lab: %s: turned %d of %s to wind each piece one way\n",
                     source.name.c_str(), source.turned,
                     countOf(source.report.polygons, "polygon", "polygons").c_str());
    }
    if (!options.fit && !sceneInRange(source, options))
    {
        return exitUnusable;
    }
    // Refused before anything is drawn: the PNG would take the place of what it was drawn from.
    const std::string clash = snapshotClash(options.snapshotFile, source);
    if (!options.snapshotFile.empty() && !clash.empty())
    {
        std::fprintf(stderr, "umbrascope-lab: %s: refused as the snapshot's file: %s\n",
                     printableName(options.snapshotFile).c_str(), clash.c_str());
        return exitUnusable;
    }
    LabScene scene = makeLabSceneOf(source, options);
    advanceLights(scene.motion, scene.lights, source.scale, options.animate);
    if (scene.mesh->shadow.irregular > 0)
    {
        std::fprintf(
            stderr, "umbrascope-lab: %s: %s as a fan from its first corner\n", source.name.c_str(),
            countOf(scene.mesh->shadow.irregular, "polygon not planar or crossing itself, split",
                    "polygons not planar or crossing themselves, each split")
                .c_str());
    }

    // A snapshot draws into a framebuffer object of its own, in a context that needs no X.
    const bool snapshot = !options.snapshotFile.empty();
    beginDriverNoticeFilter();
    const bool shaders = options.pipeline == Pipeline::shaders;
    if (snapshot)
    {
        if (!openHeadlessContext(reason, shaders ? GlProfile::core33 : GlProfile::compatibility))
        {
            endDriverNoticeFilter();
            std::fprintf(stderr, "umbrascope-lab: no GL without a window: %s\n", reason.c_str());
            return 1;
        }
    }
    else
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
        {
            endDriverNoticeFilter();
            std::fprintf(stderr, "umbrascope-lab: DISPLAY is not set: %s\n", noDisplay);
            return 1;
        }
        // The command line is the lab's own; GLUT gets only the program's name.
        int glutArgc = 1;
        char* glutArgv[] = {programName, nullptr};
        glutInitErrorFunc(displayError);
        glutInit(&glutArgc, glutArgv);
        glutInitErrorFunc(nullptr);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
        fitWindowToScreen(scene);
        glutInitWindowSize(scene.width, scene.height);
        glutCreateWindow(labTitle(source.name, scene.choice.method, scene).c_str());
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
    // The shader pipeline sets its own state: a core profile has none of the fixed path's. The
    // window's own context is a compatibility one whatever the pipeline.
    if (!shaders || !snapshot)
    {
        initLabGl(scene);
    }

    if (snapshot)
    {
        return options.panes.empty() ? writeSnapshot(scene, options, source)
                                     : writePaneSnapshot(scene, options, source);
    }
    return runWindow(scene, source, options.panes, options.turntable);
}
} // namespace

int main(int argc, char** argv)
{
    outputClosed = holdClosedStreams();
    // Line-buffered on a pipe too, so a session can be followed as it happens; a closed
    // standard output makes writes fail instead of ending the program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);

    LabOptions options;
    std::string reason;
    // No arguments at all: the cube in the window.
    if (!parseOptions(argc, argv, options, reason))
    {
        return usageError(reason);
    }
    if (options.help)
    {
        errno = 0;
        std::fputs(labUsage(), stdout);
        return afterPrinting(0);
    }
    if (options.version)
    {
        errno = 0;
        std::puts(labVersion());
        return afterPrinting(0);
    }
    if (!options.checkFile.empty())
    {
        const std::string& check = options.checkFile;
        const bool scene = check.size() > 5 && check.compare(check.size() - 5, 5, ".json") == 0;
        return scene ? checkScene(check, options) : checkMesh(check, options);
    }
    return runLab(options, argv[0]);
}
