// The lab's interactive window.
#pragma once

#include "lab/render.h"
#include "lab/source.h"

#include <string>

// "Umbrascope lab - <mesh file or cube> - <method>".
std::string labTitle(const std::string& meshName, Method method);

// Prints the start-up line, registers the callbacks and runs GLUT's main loop, which ends the
// process when the window is closed. The window must exist and initLabGl be done.
int runWindow(LabScene& scene, const LabSource& source);
