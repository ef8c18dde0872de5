// Renders one steady frame of the scene at given light positions and writes it as a PNG.
#include "app/app.h"
#include "frame_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int frameSize = 600;

void printUsage()
{
    std::fprintf(stderr, "usage: umbrascope_snapshot [GLUT OPTIONS] OUT.png [X0 Y0 Z0 X1 Y1 Z1]\n"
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

// The options freeglut's glutInit takes out of a command line, and whether each takes a value.
struct GlutOption
{
    const char* name;
    bool hasValue;
};
constexpr GlutOption glutOptions[] = {
    {"-display", true}, {"-geometry", true}, {"-direct", false}, {"-indirect", false},
    {"-iconic", false}, {"-gldebug", false}, {"-sync", false}};

// The arguments that are the tool's own, GLUT's options and their values left out; false if a
// GLUT option lacks its value.
bool ownArguments(int argc, char** argv, std::vector<const char*>& own)
{
    for (int i = 1; i < argc; i++)
    {
        const GlutOption* option = nullptr;
        for (const GlutOption& known : glutOptions)
        {
            option = std::strcmp(argv[i], known.name) == 0 ? &known : option;
        }
        if (!option)
        {
            own.push_back(argv[i]);
        }
        else if (option->hasValue && ++i == argc)
        {
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line is checked before any window is opened, so a wrong one gets its usage
    // even with no display; GLUT takes its own options out of it afterwards.
    std::vector<const char*> own;
    if (!ownArguments(argc, argv, own) || (own.size() != 1 && own.size() != 7))
    {
        printUsage();
        return 2;
    }
    const std::string path = own[0];
    float coordinates[6] = {};
    for (std::size_t i = 1; i < own.size(); i++)
    {
        if (!parseFloat(own[i], coordinates[i - 1]))
        {
            std::fprintf(stderr, "umbrascope_snapshot: not a number: %s\n", own[i]);
            printUsage();
            return 2;
        }
    }

    openFrameWindow(argc, argv);

    initScene();
    reshape(frameSize, frameSize);

    if (own.size() == 7)
    {
        lightPositions[0] = {coordinates[0], coordinates[1], coordinates[2]};
        lightPositions[1] = {coordinates[3], coordinates[4], coordinates[5]};
    }

    // The first frame of a run counts the volumes under GL_LESS, later ones under GL_LEQUAL;
    // the second frame is the one the running program keeps showing.
    renderFrame();
    renderFrame();

    if (!writePngRgb(path, frameSize, frameSize, readBackRgb(frameSize, frameSize)))
    {
        std::fprintf(stderr, "umbrascope_snapshot: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s (%i x %i)\n", path.c_str(), frameSize, frameSize);
    return 0;
}
