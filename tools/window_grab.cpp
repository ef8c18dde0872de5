// Writes what an X window shows as a PNG: the screenshot of a run, with no image suite needed.
//
// Usage: window_grab WINDOW_ID OUT.png   (decimal or 0x-prefixed hex id, on $DISPLAY)
// The PNG holds the part of the window that lies on the screen, top row first.
// Exit status: 0 written; otherwise one line "window_grab: <reason>" on stderr and 1, or 2 for
// a wrong command line.
#include "image/png.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
int lastError = 0; // the error code of the last X error, 0 for none

int noteError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    return 0;
}

int fail(const char* reason, const char* detail = "")
{
    std::fprintf(stderr, "window_grab: %s%s\n", reason, detail);
    return 1;
}

// Decimal, or hexadecimal after 0x: the two forms xdotool and xwininfo print.
bool parseWindow(const char* text, Window& window)
{
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    // strtoul would also take a sign or spaces in front.
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(*digits))
              : std::isdigit(static_cast<unsigned char>(*digits))))
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
    window = value;
    return *end == '\0' && errno == 0 && value != 0;
}

// One channel of a TrueColor pixel, scaled from however many bits its mask holds to 8.
unsigned char channel(unsigned long pixel, unsigned long mask)
{
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    const unsigned long top = (1ul << std::popcount(mask)) - 1ul;
    return static_cast<unsigned char>(top == 255ul ? value : (value * 255ul + top / 2ul) / top);
}
} // namespace

int main(int argc, char** argv)
{
    Window window = 0;
    if (argc != 3 || !parseWindow(argv[1], window))
    {
        std::fprintf(stderr, "window_grab: usage: window_grab WINDOW_ID OUT.png\n");
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        const char* name = std::getenv("DISPLAY");
        return fail("cannot open display ", name && *name ? name : "(DISPLAY is not set)");
    }
    // X errors are reported here as failures instead of ending the process in Xlib.
    XSetErrorHandler(noteError);

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || lastError != 0)
    {
        return fail("no such window: ", argv[1]);
    }
    const Visual* visual = attributes.visual;
    if (visual->c_class != TrueColor || visual->red_mask == 0 || visual->green_mask == 0 ||
        visual->blue_mask == 0)
    {
        return fail("the window's visual is not TrueColor");
    }
    if (attributes.map_state != IsViewable)
    {
        return fail("the window is not shown: ", argv[1]);
    }

    // X holds no pixels for the part of a window off the screen, and refuses to read a
    // rectangle that includes any: only the part on screen is read (freeglut, with no window
    // manager, places its window at -1, -1).
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const int left = std::max(0, -rootX);
    const int top = std::max(0, -rootY);
    const int right = std::min(attributes.width, WidthOfScreen(attributes.screen) - rootX);
    const int bottom = std::min(attributes.height, HeightOfScreen(attributes.screen) - rootY);
    if (lastError != 0 || right <= left || bottom <= top)
    {
        return fail("the window is off the screen: ", argv[1]);
    }

    XImage* image = XGetImage(display, window, left, top, unsigned(right - left),
                              unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image || lastError != 0)
    {
        return fail("cannot read the window: ", argv[1]);
    }

    // XGetPixel reads any depth and byte order the server hands back.
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(image->width) * std::size_t(image->height) * 3u);
    for (int y = 0; y < image->height; y++)
    {
        for (int x = 0; x < image->width; x++)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb.push_back(channel(pixel, visual->red_mask));
            rgb.push_back(channel(pixel, visual->green_mask));
            rgb.push_back(channel(pixel, visual->blue_mask));
        }
    }
    const int width = image->width;
    const int height = image->height;
    XDestroyImage(image);
    XCloseDisplay(display);

    if (!writePngRgbTopDown(argv[2], width, height, rgb))
    {
        return fail("cannot write ", argv[2]);
    }
    return 0;
}
