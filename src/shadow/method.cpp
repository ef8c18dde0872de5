// The counting methods' table and its dispatch, and what the current GL offers them.
#include "shadow/method.h"

#include <GL/gl.h>

#include <cstdlib>

// Depth-fail's rows count behind the surface, so they need the volume closed; the two-sided
// rows need glStencilOpSeparate, core from OpenGL 2.0.
const MethodRow countingMethods[4] = {
    {{Depth::pass, false}, "zpass", countDepthPass, false, false},
    {{Depth::fail, false}, "zfail", countDepthFail, true, false},
    {{Depth::pass, true}, "zpass two-sided", countDepthPassTwoSided, false, true},
    {{Depth::fail, true}, "zfail two-sided", countDepthFailTwoSided, true, true},
};

const MethodRow& methodRow(Counting counting)
{
    for (const MethodRow& row : countingMethods)
    {
        if (row.counting == counting)
        {
            return row;
        }
    }
    // Every value of Counting has its row.
    std::abort();
}

void countVolume(Counting counting, const DrawVolume& volume) { methodRow(counting).count(volume); }

bool glVersionAtLeast(int major, int minor)
{
    int a = 0;
    int b = 0;
    parseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), a, b);
    return a > major || (a == major && b >= minor);
}

bool methodAvailable(const MethodRow& row) { return !row.needsGl2 || glVersionAtLeast(2, 0); }

bool hasTwoSidedStencil() { return methodAvailable(methodRow({Depth::pass, true})); }
