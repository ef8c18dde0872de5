// umbrascope's light animation for the lab's lights, and the camera put at a light.
#include "lab/core/light_motion.h"

#include <cmath>

void stepLightMotion(LightMotion& motion, std::vector<Vec3>& lights, float scale)
{
    // The orbit angle first, in double and stored as float, as umbrascope steps it; the wrap
    // takes off 6.28, not 2 pi.
    motion.angle1 = float(double(motion.angle1) + 0.02);
    if (double(motion.angle1) > 6.28)
    {
        motion.angle1 = float(double(motion.angle1) - 6.28);
    }
    if (!lights.empty())
    {
        // A float sum, and not clamped: the step past a bound stays beyond it.
        Vec3& bobbing = lights[0];
        const float speed = 0.2f * scale;
        bobbing.y = bobbing.y + (motion.rising ? speed : -speed);
        if (bobbing.y > 10.0f * scale)
        {
            motion.rising = false;
        }
        else if (bobbing.y < 4.0f * scale)
        {
            motion.rising = true;
        }
    }
    if (lights.size() > 1)
    {
        const double angle = motion.angle1;
        const double radius = 5.0 * double(scale);
        lights[1].x = float(radius * std::cos(angle));
        lights[1].z = float(radius * std::sin(angle));
    }
}

void advanceLights(LightMotion& motion, std::vector<Vec3>& lights, float scale, int steps)
{
    for (int k = 0; k < steps; k++)
    {
        stepLightMotion(motion, lights, scale);
    }
}

bool lightsEyeCamera(const Vec3& light, const Bounds& box, Camera& camera)
{
    // The centre in double, rounded once.
    const Vec3 centre = {float((double(box.min.x) + double(box.max.x)) * 0.5),
                         float((double(box.min.y) + double(box.max.y)) * 0.5),
                         float((double(box.min.z) + double(box.max.z)) * 0.5)};
    if (light.x == centre.x && light.y == centre.y && light.z == centre.z)
    {
        return false;
    }
    camera = {light, centre};
    return true;
}
