// The window, read-back and PNG writing behind the snapshot tool and the render test.
#include "frame_capture.h"

#include "app/app.h"

// glutMainLoopEvent is freeglut's own.
#include <GL/freeglut.h>
#include <png.h>

#include <cstring>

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

bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbBottomUp)
{
    if (width <= 0 || height <= 0 ||
        rgbBottomUp.size() != std::size_t(width) * std::size_t(height) * 3u)
    {
        return false;
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;

    // A negative row stride tells libpng the buffer holds its rows bottom-up, as GL reads them.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    const int written =
        png_image_write_to_file(&image, path.c_str(), 0, rgbBottomUp.data(), stride, nullptr);
    png_image_free(&image);
    return written != 0;
}
