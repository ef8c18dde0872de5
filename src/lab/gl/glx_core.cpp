// A core profile context beside the window's own, on the same GLX drawable. Apart from the
// lab's headers: Xlib's names (Depth) are the lab's too.
#include "lab/gl/glx_core.h"

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
Display* display = nullptr;
GLXDrawable drawable = 0;
GLXContext windowContext = nullptr;
GLXContext coreContext = nullptr;

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// X errors from a refused context would end the program through the default handler.
bool refused = false;
int noteRefusal(Display*, XErrorEvent*)
{
    refused = true;
    return 0;
}
} // namespace

bool openCoreBesideWindow(std::string& reason)
{
    display = glXGetCurrentDisplay();
    drawable = glXGetCurrentDrawable();
    windowContext = glXGetCurrentContext();
    if (!display || !windowContext)
    {
        reason = "no GLX context is current";
        return false;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    const auto create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (!extensions || !std::strstr(extensions, "GLX_ARB_create_context_profile") || !create)
    {
        reason = "GLX has no GLX_ARB_create_context_profile";
        return false;
    }
    // The window's own configuration, so the new context can draw into the same window.
    int id = 0;
    glXQueryContext(display, windowContext, GLX_FBCONFIG_ID, &id);
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    if (!configs || count < 1)
    {
        reason = "the window's framebuffer configuration cannot be found";
        return false;
    }
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_MINOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_PROFILE_MASK_ARB,
                              GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                              None};
    XErrorHandler before = XSetErrorHandler(noteRefusal);
    // Sharing the window's objects, so the shaders can draw into its panes' renderbuffers.
    coreContext = create(display, configs[0], windowContext, True, attributes);
    XSync(display, False);
    XSetErrorHandler(before);
    XFree(configs);
    if (!coreContext || refused)
    {
        coreContext = nullptr;
        reason = "the driver made no OpenGL 3.3 core profile context";
        return false;
    }
    return true;
}

bool makeCoreCurrent(bool core)
{
    // The window may have been remade (a new drawable) since: the current one is its own.
    const GLXDrawable now = glXGetCurrentDrawable();
    return glXMakeCurrent(display, now ? now : drawable, core ? coreContext : windowContext);
}
