// The passes of one lab frame in the order renderLabFrame draws them, and their names: what
// stepping through the frame shows one at a time.
#pragma once

#include "lab/core/scene_state.h"

#include <string>
#include <vector>

struct FramePass
{
    enum Kind
    {
        ambient,   // the scene with no light, filling the depth buffer
        nearStart, // depth-pass from the light: the near plane's start, drawn from the light
        counting,  // one of a light's volume passes into the stencil
        lit,       // a light's additive pass where its count is 0
    } kind = ambient;
    int light = -1;  // counting and lit: the light
    int half = 0;    // counting: 0 its first volume pass, 1 its second (none when two-sided)
    Counting with{}; // counting and lit: as countingForLight picks it now
    // Counting by depth-fail: the dark cap faces the eye, so it is drawn with the front faces
    // (a clamped volume seen from under the plane it ends on); else with the back faces.
    bool darkCapFacesEye = false;
};

// The ambient pass, then for each light that is on its counting passes (two, or one when
// two-sided, after the near-plane start for depth-pass from the light) and its lit pass:
// renderLabFrame(scene, K) draws the first K of them.
std::vector<FramePass> framePasses(const LabScene& scene);

// "ambient pass, ...", "light 1: back faces and dark cap, depth-fail, count up" (depth-fail names
// the cap each of its passes draws), "light 0: near-plane start, from the light", "light 1: lit
// pass, ...".
std::string passName(const FramePass& pass, bool twoSided);

// The same in a few words, for a small window: "ambient", "L0 start", "L1 back+dark cap, zfail,
// up", "L0 both, zpass", "L1 lit".
std::string passBrief(const FramePass& pass, bool twoSided);

// What the step key n prints: "step K of N: <pass name>", or "steps off" for step 0.
std::string stepLine(const LabScene& scene, int step);
