// A GL context with no X server and no window: Mesa's surfaceless EGL platform, for the
// snapshot, which draws into a framebuffer object of its own.
#pragma once

#include <string>

// Makes a compatibility-profile OpenGL context current on EGL's surfaceless platform, with no
// surface (draw into a framebuffer object). It lasts until the process ends. Returns false
// with a reason when EGL offers no such platform or context.
bool openHeadlessContext(std::string& reason);
