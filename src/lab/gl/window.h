// The lab's interactive window.
#pragma once

#include "lab/core/source.h"
#include "lab/gl/render.h"

#include <string>

// "Umbrascope lab - <mesh file or cube> - <method>".
std::string labTitle(const std::string& meshName, Method method);

// Prints the start-up line, registers the callbacks and runs GLUT's main loop: a frame whenever
// something changes (continuously while the frame rate or the turntable is on, which starts
// on at turntable degrees a frame unless that is 0), one line on standard output for
// each key press and each end of a drag (see the README). q, Escape and closing the window end
// the process with status 0. The window must exist and initLabGl be done.
int runWindow(LabScene& scene, const LabSource& source, float turntable = 0.0f);
