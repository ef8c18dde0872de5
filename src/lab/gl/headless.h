// A GL context with no X server and no window: Mesa's surfaceless EGL platform, for the
// snapshot, which draws into a framebuffer object of its own.
#pragma once

#include <string>

// The kind of context: fixed-function GL, OpenGL 3.3's core profile for the shaders, or
// OpenGL ES 3.0, where the tests compile the shaders as GLSL ES 3.00 (what WebGL 2 runs).
enum class GlProfile
{
    compatibility,
    core33,
    es30,
};

// Makes an OpenGL context of profile current on EGL's surfaceless platform, with no surface
// (draw into a framebuffer object). It lasts until the process ends; its handle goes to
// *handle when that is given. With share, a handle of another, the two share their objects
// (buffers, textures, renderbuffers): how two contexts draw into one framebuffer's storage.
// Returns false with a reason when EGL offers no such platform or context.
bool openHeadlessContext(std::string& reason, GlProfile profile = GlProfile::compatibility,
                         void** handle = nullptr, void* share = nullptr);

// The handle of the context current on this thread, or null.
void* currentHeadlessContext();

// Makes a context openHeadlessContext made current again; false when EGL refuses.
bool makeHeadlessCurrent(void* handle);
