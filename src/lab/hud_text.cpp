// The heads-up text, made apart from the GL.
#include "lab/hud.h"

#include "lab/input.h"

namespace
{
// Turns HudFacts into three strings without a GL call: the mesh and method, the lights, then the
// selection, truth counts and times. Their order is the one drawHud places from the top down. A
// negative time becomes "-".
std::string milliseconds(double ms) { return ms < 0.0 ? "-" : formatNumber(ms) + " ms"; }
} // namespace

std::array<std::string, 3> hudText(const HudFacts& f)
{
    const std::string mesh = f.mesh + ", " + std::to_string(f.polygons) + " polygons | method " +
                             methodName(f.choice.method) + ", two-sided " +
                             (f.choice.twoSided ? "on" : "off");

    std::string lights;
    for (std::size_t i = 0; i < f.lights.size(); i++)
    {
        const HudLight& light = f.lights[i];
        // Only later lights get the separator, as in "L0: off | L1: off". A light that is off
        // shows neither its counting nor its edges.
        lights += (i ? " | L" : "L") + std::to_string(i) + ": ";
        lights += light.on ? std::string(depthName(light.countedWith.depth)) + ", " +
                                 std::to_string(light.silhouetteEdges) + " edges"
                           : "off";
    }

    std::string frame = "selected L" + std::to_string(f.selected);
    if (f.truth)
    {
        // Without a ray caster the counts are left out, so their zeros can't pass for a perfect
        // match.
        frame += f.truthAvailable
                     ? " | truth: " + std::to_string(f.truthOffBoundary) + " off the boundaries, " +
                           std::to_string(f.truthDiffer) + " in all"
                     : " | truth: no ray caster";
    }
    frame += " | frame " + milliseconds(f.frameMs) + " | GPU volumes " +
             milliseconds(f.countingMs) + ", lit " + milliseconds(f.litMs);
    return {mesh, lights, frame};
}
