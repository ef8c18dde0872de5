// The frame's passes as a list, from the scene alone: no GL call.
#include "lab/core/frame_passes.h"

std::vector<FramePass> framePasses(const LabScene& scene)
{
    const bool twoSided = scene.choice.twoSided;
    std::vector<FramePass> passes = {FramePass{}};
    for (int i = 0; i < int(scene.lights.size()); i++)
    {
        if (!scene.lightOn[std::size_t(i)])
        {
            continue;
        }
        const Counting counting = countingForLight(scene, i);
        if (counting.depth == Depth::passFromLight)
        {
            passes.push_back({FramePass::nearStart, i, 0, counting});
        }
        // A clamped volume's dark cap lies in a plane under the floor, facing away from the light
        // above; an infinite one's, at infinity, faces away from every finite point.
        const bool capFacesEye = counting.depth == Depth::fail &&
                                 reachForLight(scene, i, counting) == VolumeReach::clamped &&
                                 double(scene.camera.eye.y) < clampedFloorY;
        for (int half = 0; half < (twoSided ? 1 : 2); half++)
        {
            passes.push_back({FramePass::counting, i, half, counting, capFacesEye});
        }
        passes.push_back({FramePass::lit, i, 0, counting});
    }
    return passes;
}

std::string passName(const FramePass& pass, bool twoSided)
{
    if (pass.kind == FramePass::ambient)
    {
        return "ambient pass, no light: the depth buffer filled";
    }
    const std::string light = "light " + std::to_string(pass.light) + ": ";
    if (pass.kind == FramePass::lit)
    {
        return light + "lit pass, added where the count is 0";
    }
    if (pass.kind == FramePass::nearStart)
    {
        return light + "near-plane start, from the light";
    }
    const bool fail = pass.with.depth == Depth::fail;
    const std::string method = fail ? "depth-fail" : "depth-pass";
    if (twoSided)
    {
        return light + (fail ? "both faces and caps, " : "both faces, ") + method + ", front " +
               (fail ? "down" : "up") + ", back " + (fail ? "up" : "down") + " (two-sided)";
    }
    // Depth-pass counts front faces up first; depth-fail counts back faces up first.
    const bool front = (pass.half == 0) != fail;
    // Depth-fail draws its caps in both passes, each cap in the pass of the face it shows.
    const char* cap = !fail                           ? ""
                      : front == pass.darkCapFacesEye ? " and dark cap"
                                                      : " and light cap";
    return light + (front ? "front faces" : "back faces") + cap + ", " + method + ", count " +
           (pass.half == 0 ? "up" : "down");
}

std::string passBrief(const FramePass& pass, bool twoSided)
{
    if (pass.kind == FramePass::ambient)
    {
        return "ambient";
    }
    const std::string light = "L" + std::to_string(pass.light) + " ";
    if (pass.kind == FramePass::lit)
    {
        return light + "lit";
    }
    if (pass.kind == FramePass::nearStart)
    {
        return light + "start";
    }
    const bool fail = pass.with.depth == Depth::fail;
    const char* method = fail ? "zfail" : "zpass";
    if (twoSided)
    {
        return light + "both, " + method;
    }
    const bool front = (pass.half == 0) != fail;
    const char* cap = !fail ? "" : front == pass.darkCapFacesEye ? "+dark cap" : "+light cap";
    return light + (front ? "front" : "back") + cap + ", " + method + ", " +
           (pass.half == 0 ? "up" : "down");
}

std::string stepLine(const LabScene& scene, int step)
{
    const std::vector<FramePass> passes = framePasses(scene);
    if (step <= 0 || step > int(passes.size()))
    {
        return "steps off";
    }
    return "step " + std::to_string(step) + " of " + std::to_string(passes.size()) + ": " +
           passName(passes[std::size_t(step - 1)], scene.choice.twoSided);
}
