// The lab's interactive window.
#pragma once

#include "lab/core/source.h"
#include "lab/gl/render.h"

#include <string>

// "Umbrascope lab - <mesh file or cube> - <method>".
std::string labTitle(const std::string& meshName, Method method);

// The same for session's pipeline: with the shaders, " - shaders" after the method, which is
// "shadowmap" with the shadow map.
std::string labTitle(const std::string& meshName, Method method, const LabSession& session);

// Prints the start-up line, registers the callbacks and runs GLUT's main loop: a frame whenever
// something changes (continuously while the frame rate or the turntable is on, which starts
// on at turntable degrees a frame unless that is 0), one line on standard output for
// each key press and each end of a drag (see the README). q, Escape and closing the window end
// the process with status 0. The window must exist and initLabGl be done; its context must be
// current (the shader pipeline's is made beside it, ending with status 1 when it cannot be and
// the scene asks for it). panes, when not empty, is --panes' list (already read by
// parseOptions): the window starts split into them; turntable, when not 0, --turntable's
// degrees a frame.
int runWindow(LabScene& scene, const LabSource& source, const std::string& panes = "",
              float turntable = 0.0f);
