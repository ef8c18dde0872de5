// The shader pipeline in the lab's window: an OpenGL 3.3 core profile context made through GLX
// for the window GLUT opened, beside the window's own compatibility context. Both draw into the
// same window's buffers, so F2 switches the pipeline without a new window: the shaders draw
// the frame in the core context, then the window's context draws the heads-up line over it.
#pragma once

#include "lab/core/input.h"
#include "lab/gl/frame.h"
#include "lab/gl/glx_core.h"
#include "lab/gl/shader_frame.h"

#include <string>

// The frame of the shader pipeline and its views, into the window's back buffer: the core
// context current while the shaders count the selected light (for the count and truth views)
// and each light (for the tint view), draw the frame (with control.step, as drawLabFrame
// steps its own: the whole frame measured pass by pass, then its first passes, their stencil
// read) and the volumes (not over the counts), the window's own again after for the rest
// (drawWindowOverlays). Ends the program with status 1, and one line on standard error,
// if a shader does not build.
FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs);

// Makes the core context current (core) or the one the overlays draw in; false when refused.
using ContextSwitch = bool (*)(bool core);

// The same frame where the two contexts are others than the window's (a snapshot's, on EGL,
// each drawing into a framebuffer of the same storage): switchTo makes each current in turn,
// gl holding the core context's objects. Returns with the overlays' context current.
FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs, ShaderGl& gl, ContextSwitch switchTo);

// The window's shader frame of one pane (panes.h), with the window's context current and the
// pane's framebuffer object bound in it: the core context draws into a framebuffer object of
// its own over the same renderbuffers (colour, depthStencil, which the contexts share), the
// overlays into the bound one. Leaves the window's context current, its framebuffer as it was.
FrameResult drawShaderPaneFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                unsigned colour, unsigned depthStencil);
