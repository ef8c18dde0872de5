// Closes a window the way a window manager's close button does: by sending it the
// WM_DELETE_WINDOW client message, which leaves the client to end itself. (Destroying the
// window instead, as xdotool windowclose does, is an X error to the client, not a close.)
//
// Usage: wm_close WINDOW   (decimal or 0x-prefixed hex id, on $DISPLAY)
// Exit status: 0 sent, 1 the window does not ask for WM_DELETE_WINDOW or is gone, 2 usage.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
bool xFailed = false;

int noteError(Display*, XErrorEvent*)
{
    xFailed = true;
    return 0;
}

// A window manager sends the message only to a window that lists it in WM_PROTOCOLS.
bool asksForDelete(Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
    {
        return false;
    }
    bool found = false;
    for (int i = 0; i < count; i++)
    {
        found = found || protocols[i] == deleteWindow;
    }
    XFree(protocols);
    return found;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (*argv[1] == '\0' || *end != '\0' || window == 0)
    {
        std::fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "wm_close: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(noteError);

    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!asksForDelete(display, window, deleteWindow) || xFailed)
    {
        std::fprintf(stderr, "wm_close: window 0x%lx does not take WM_DELETE_WINDOW\n", window);
        XCloseDisplay(display);
        return 1;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // No event mask: the event goes to the window's owner, as a window manager's does.
    XSendEvent(display, window, False, NoEventMask, &event);

    // Waits for the server's answer, so an error on the send is seen before we report.
    XSync(display, False);
    const bool sent = !xFailed;
    XCloseDisplay(display);
    if (!sent)
    {
        std::fprintf(stderr, "wm_close: sending to window 0x%lx failed\n", window);
        return 1;
    }
    return 0;
}
