// The lab's snapshot as it was drawn before EGL: a GLUT window's GLX context holding a
// framebuffer object. lab_headless_test holds the lab's own snapshots, made with no X server,
// against this one's, byte for byte. Usage: glx_snapshot LAB_OPTIONS... --snapshot OUT.png ...
#include "lab/core/options.h"
#include "lab/core/source.h"
#include "lab/gl/render.h"
#include "lab/gl/snapshot.h"

#include <GL/glut.h>

#include <cstdio>

int main(int argc, char** argv)
{
    LabOptions options;
    std::string reason;
    if (!parseOptions(argc, argv, options, reason) || options.snapshotFile.empty())
    {
        std::fprintf(stderr, "glx_snapshot: %s\n", reason.empty() ? "bad options" : reason.c_str());
        return 2;
    }
    LabSource source;
    if (!loadLabSource(options, source, reason))
    {
        std::fprintf(stderr, "glx_snapshot: %s\n", reason.c_str());
        return 2;
    }
    LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);

    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(64, 64);
    glutCreateWindow("glx_snapshot");
    initLabGl(scene);
    return writeSnapshot(scene, options, source);
}
