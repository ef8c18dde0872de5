// EGL on Mesa's surfaceless platform: OpenGL with no display connection at all.
#include "lab/gl/headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace
{
EGLDisplay openedDisplay = EGL_NO_DISPLAY;
} // namespace

bool openHeadlessContext(std::string& reason, GlProfile profile, void** handle, void* share)
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
    {
        reason = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        reason = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    const EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        reason = "EGL's surfaceless display cannot be initialised";
        return false;
    }

    // Fixed-function GL, as the window's: the desktop API, not GLES (but for es30).
    const bool es = profile == GlProfile::es30;
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
    {
        reason = es ? "EGL offers no OpenGL ES" : "EGL offers no desktop OpenGL";
        return false;
    }
    // Any config will do, the framebuffer object being the target; the surfaceless platform's
    // are pbuffer configs, and EGL's default surface type is a window.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                             es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &configs) || configs < 1)
    {
        reason = "EGL has no config for desktop OpenGL";
        return false;
    }
    // The core profile has no fixed function and no client arrays: what the shaders' pipeline
    // must draw without.
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           3,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};
    const EGLint es3[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    const EGLContext context =
        eglCreateContext(display, config, share ? EGLContext(share) : EGL_NO_CONTEXT,
                         profile == GlProfile::core33 ? core
                         : es                         ? es3
                                                      : nullptr);
    if (context == EGL_NO_CONTEXT)
    {
        reason = profile == GlProfile::core33 ? "EGL offers no OpenGL 3.3 core profile context"
                 : es                         ? "EGL offers no OpenGL ES 3.0 context"
                                              : "EGL offers no OpenGL context";
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        reason = "EGL cannot make an OpenGL context current without a surface";
        return false;
    }
    openedDisplay = display;
    if (handle)
    {
        *handle = context;
    }
    return true;
}

void* currentHeadlessContext()
{
    const EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

bool makeHeadlessCurrent(void* handle)
{
    if (openedDisplay == EGL_NO_DISPLAY)
    {
        return false;
    }
    // A context is made current for the API bound, which must be the context's own.
    EGLint api = 0;
    eglQueryContext(openedDisplay, EGLContext(handle), EGL_CONTEXT_CLIENT_TYPE, &api);
    return eglBindAPI(EGLenum(api)) &&
           eglMakeCurrent(openedDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGLContext(handle));
}
