// The process entry: the window, the callbacks and GLUT's main loop.
#include "app/app.h"

#include <GL/glut.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A reader that goes away (umbrascope | head -n 1) must not end the program: console
    // writes to a closed pipe then simply fail.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // Line-buffered even on a pipe, so every console line appears as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Gloamworks \n\n");

    openWindow(&argc, argv);

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);

    // Needs the context the window made current; runs before any callback can.
    initScene();

    // GLUT ends the process through exit(), so the edge list's exit-time clean-up runs.
    glutMainLoop();
    return 0;
}
