// Points and views as the bits the lab's caches are keyed by.
#include "lab/core/view_bits.h"

#include <cstring>

// Copies float bytes unchanged, so later comparisons are exact: 0.0 and -0.0 differ, while a NaN
// matches its own bits.
void bitsOf(const Vec3& p, unsigned bits[3])
{
    static_assert(sizeof(float) == sizeof(unsigned));
    std::memcpy(&bits[0], &p.x, sizeof(float));
    std::memcpy(&bits[1], &p.y, sizeof(float));
    std::memcpy(&bits[2], &p.z, sizeof(float));
}

bool sameBits(const unsigned bits[3], const Vec3& p)
{
    unsigned now[3];
    bitsOf(p, now);
    return bits[0] == now[0] && bits[1] == now[1] && bits[2] == now[2];
}

ViewBits viewBitsOf(const LabScene& scene)
{
    ViewBits view;
    bitsOf(scene.camera.eye, view.data());
    // The eye fills slots 0 to 2, so the target starts at 3 and the size follows at 6.
    bitsOf(scene.camera.target, view.data() + 3);
    view[6] = unsigned(scene.width);
    view[7] = unsigned(scene.height);
    return view;
}
