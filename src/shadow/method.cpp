// The counting methods' dispatch, and what the current GL offers them.
#include "shadow/method.h"

#include <GL/gl.h>

#include <cstdlib>

// The match takes all three fields of Counting, so a caller must pass a combination the table
// holds: twoSided and wrapping both true matches no row and ends in abort.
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

void countVolume(Counting counting, const DrawVolume& volume, const DrawVolume& thinSides,
                 const DrawVolume& start)
{
    const MethodRow& row = methodRow(counting);
    // Tested first because the depth-pass-from-light rows hold a null count; for other rows start
    // is ignored.
    if (row.countFromStart)
    {
        row.countFromStart(start, volume, thinSides);
        return;
    }
    row.count(volume, thinSides);
}

bool glVersionAtLeast(int major, int minor)
{
    int a = 0;
    int b = 0;
    parseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), a, b);
    // The minor number matters only when majors are equal: 3.0 satisfies 2.1.
    return a > major || (a == major && b >= minor);
}

bool methodAvailable(const MethodRow& row) { return !row.needsGl2 || glVersionAtLeast(2, 0); }

// One row answers for every two-sided form, since each sets needsGl2.
bool hasTwoSidedStencil() { return methodAvailable(methodRow({Depth::pass, true})); }
