// Renders one steady frame of the scene at given light positions and writes it as a PNG.
#include "app/app.h"
#include "frame_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int frameSize = 600;

void printUsage()
{
    std::fprintf(stderr, "usage: umbrascope_snapshot OUT.png [X0 Y0 Z0 X1 Y1 Z1]\n"
                         "  Both lights are on; their positions default to the start positions\n"
                         "  (-4 7 4.5) and (-4 8 4), in the cube's object space.\n");
}

bool parseFloat(const char* text, float& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && errno == 0;
}
} // namespace

int main(int argc, char** argv)
{
    // GLUT takes its own options (-display and the like) out of the command line first.
    openFrameWindow(argc, argv);

    if (argc != 2 && argc != 8)
    {
        printUsage();
        return 2;
    }

    initScene();
    reshape(frameSize, frameSize);

    if (argc == 8)
    {
        float* coordinates[6] = {&lightPositions[0].x, &lightPositions[0].y, &lightPositions[0].z,
                                 &lightPositions[1].x, &lightPositions[1].y, &lightPositions[1].z};
        for (int i = 0; i < 6; i++)
        {
            if (!parseFloat(argv[2 + i], *coordinates[i]))
            {
                std::fprintf(stderr, "umbrascope_snapshot: not a number: %s\n", argv[2 + i]);
                printUsage();
                return 2;
            }
        }
    }

    // The first frame of a run counts the volumes under GL_LESS, later ones under GL_LEQUAL;
    // the second frame is the one the running program keeps showing.
    renderFrame();
    renderFrame();

    const char* path = argv[1];
    if (!writePngRgb(path, frameSize, frameSize, readBackRgb(frameSize, frameSize)))
    {
        std::fprintf(stderr, "umbrascope_snapshot: cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s (%i x %i)\n", path, frameSize, frameSize);
    return 0;
}
