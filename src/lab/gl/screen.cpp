// Fitting the window to the screen.
#include "lab/gl/screen.h"

#include "lab/core/screen_fit.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// Standard error as it was, while the filter holds it; -1 otherwise.
int savedStderr = -1;
std::FILE* held = nullptr;
} // namespace

void fitWindowToScreen(LabScene& scene)
{
    const int asked[2] = {scene.width, scene.height};
    fitToScreen(scene.width, scene.height, glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    if (scene.width != asked[0] || scene.height != asked[1])
    {
        std::fprintf(stderr,
                     "umbrascope-lab: a %dx%d window is larger than the %dx%d screen: made %dx%d\n",
                     asked[0], asked[1], glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT),
                     scene.width, scene.height);
    }
}

void beginDriverNoticeFilter()
{
    if (savedStderr != -1)
    {
        return;
    }
    std::fflush(stderr);
    held = std::tmpfile();
    const int saved = held ? dup(STDERR_FILENO) : -1;
    if (saved == -1 || dup2(fileno(held), STDERR_FILENO) == -1)
    {
        // Without a file to hold it, standard error stays as it is.
        if (saved != -1)
        {
            close(saved);
        }
        if (held)
        {
            std::fclose(held);
            held = nullptr;
        }
        return;
    }
    savedStderr = saved;
    // GLUT ends the process through exit() when it cannot start: what it said still comes out.
    static bool registered = false;
    if (!registered)
    {
        registered = std::atexit(endDriverNoticeFilter) == 0;
    }
}

void endDriverNoticeFilter()
{
    if (savedStderr == -1)
    {
        return;
    }
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    savedStderr = -1;

    std::rewind(held);
    char line[4096];
    bool lineStart = true;
    while (std::fgets(line, sizeof line, held))
    {
        // A line longer than the buffer comes in pieces: only a line's first piece is judged.
        if (!(lineStart && isDriverNotice(line)))
        {
            std::fputs(line, stderr);
        }
        else
        {
            // Skip the rest of a notice, however long.
            while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, held))
            {
            }
            lineStart = true;
            continue;
        }
        lineStart = std::strchr(line, '\n') != nullptr;
    }
    std::fflush(stderr);
    std::fclose(held);
    held = nullptr;
}
