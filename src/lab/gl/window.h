// The lab's interactive window.
#pragma once

#include "lab/core/source.h"
#include "lab/gl/render.h"

#include <string>

// "Umbrascope lab - <mesh file or cube> - <method>".
std::string labTitle(const std::string& meshName, Method method);

// Prints the start-up line, registers the callbacks and runs GLUT's main loop: a frame whenever
// something changes (continuously while the frame rate is on), one line on standard output for
// each key press and each end of a drag (see the README). q, Escape and closing the window end
// the process with status 0. The window must exist and initLabGl be done. panes, when not
// empty, is --panes' list (already read by parseOptions): the window starts split into them.
int runWindow(LabScene& scene, const LabSource& source, const std::string& panes = "");
