// Preloaded into a GLX program, makes GLX offer only frame buffer configs without stencil: what
// a program gets from a GLUT that falls back to a visual without stencil bits.
//
// Usage: LD_PRELOAD=libno_stencil_glx.so PROGRAM...
#include <GL/glx.h>
#include <dlfcn.h>

#include <vector>

extern "C" GLXFBConfig* glXChooseFBConfig(Display* display, int screen, const int* attributes,
                                          int* count)
{
    using Choose = GLXFBConfig* (*)(Display*, int, const int*, int*);
    static const auto realChoose = reinterpret_cast<Choose>(dlsym(RTLD_NEXT, "glXChooseFBConfig"));

    // The request without its stencil size, which would rule out every config kept below.
    // Every entry of an FBConfig attribute list is a name and a value.
    std::vector<int> request;
    for (const int* entry = attributes; entry && entry[0] != None; entry += 2)
    {
        if (entry[0] != GLX_STENCIL_SIZE)
        {
            request.push_back(entry[0]);
            request.push_back(entry[1]);
        }
    }
    request.push_back(None);

    int found = 0;
    GLXFBConfig* configs = realChoose(display, screen, request.data(), &found);
    int kept = 0;
    for (int i = 0; i < found; i++)
    {
        int stencilBits = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_STENCIL_SIZE, &stencilBits);
        if (stencilBits == 0)
        {
            configs[kept++] = configs[i];
        }
    }
    *count = kept;
    if (kept == 0 && configs)
    {
        XFree(configs);
        return nullptr;
    }
    return configs;
}
