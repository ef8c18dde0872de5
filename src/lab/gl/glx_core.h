// A second GLX context on the lab's window: OpenGL 3.3's core profile, for the shaders. No lab
// header here: Xlib's names would meet the lab's.
#pragma once

#include <string>

// With the window's context current: makes a core profile context of the same framebuffer
// configuration, sharing the window context's objects, leaving the window's context current. False,
// with a reason, where GLX has no GLX_ARB_create_context_profile or the driver refuses.
bool openCoreBesideWindow(std::string& reason);

// Makes the core context (core) or the window's own current on the window's drawable; false
// when GLX refuses.
bool makeCoreCurrent(bool core);
