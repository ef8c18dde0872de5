// Watches the X server for windows as they come: prints a line when a top-level window is
// created and one whenever such a window's WM_NAME is set, each with the time it arrived here
// on the monotonic clock, a title also with the server's own time stamp of the change. The end
// to end test times the program's title updates with it.
//
// Usage: window_events   (on $DISPLAY; runs until killed or the server goes away)
// Lines, each flushed as it is written (times in milliseconds):
//   ready                                  listening: windows created from now on are seen
//   created WINDOW ARRIVAL                 WINDOW in decimal, as xdotool prints it
//   title WINDOW SERVER_TIME ARRIVAL TEXT  TEXT the new title as it stands when read
// Exit status: 1 if the display cannot be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <ctime>

namespace
{
double arrivalMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A window may be gone by the time it is looked at; that is no reason to stop.
int ignoreError(Display*, XErrorEvent*) { return 0; }
} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "window_events: cannot open display\n");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    XSetErrorHandler(ignoreError);

    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");

    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        const double arrival = arrivalMs();
        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
        {
            const Window window = event.xcreatewindow.window;
            std::printf("created %lu %.3f\n", window, arrival);
            XSelectInput(display, window, PropertyChangeMask);
        }
        else if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME &&
                 event.xproperty.state == PropertyNewValue)
        {
            char* name = nullptr;
            if (XFetchName(display, event.xproperty.window, &name) && name)
            {
                std::printf("title %lu %lu %.3f %s\n", event.xproperty.window, event.xproperty.time,
                            arrival, name);
                XFree(name);
            }
        }
    }
}
