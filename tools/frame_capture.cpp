// The window and frame read-back behind the snapshot tool and the render test.
#include "frame_capture.h"

#include "app/app.h"

// glutMainLoopEvent is freeglut's own.
#include <GL/freeglut.h>

namespace
{
bool windowShown = false;

// GLUT asks for a first display when the server has mapped and exposed the window.
void markShown() { windowShown = true; }
} // namespace

void openFrameWindow(int& argc, char** argv)
{
    // The program's own window, so what is checked here is what the program asks for.
    openWindow(&argc, argv);

    // Pixels of a window not yet on screen need not belong to the context, so read-backs
    // wait for the first expose.
    glutDisplayFunc(markShown);
    while (!windowShown)
    {
        glutMainLoopEvent();
    }
}

std::vector<unsigned char> readBackRgb(int width, int height)
{
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3u);

    // Rows of 3-byte pixels are not 4-byte aligned for every width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}
