// One frame of the lab, offscreen, written as a PNG: the shaded frame, one light's mask,
// truth, disagreement or counts, or the window's frame with any of its views.
#pragma once

#include "lab/core/options.h"
#include "lab/core/source.h"
#include "lab/gl/render.h"

// Binds a new framebuffer object of width x height with 8-bit RGBA colour and 24-bit depth with
// 8-bit stencil, for drawing any size whatever the screen. A GL context must be current.
// Returns false when the GL cannot make it complete. It stays bound for the rest of the run.
bool openOffscreenTarget(int width, int height);

// Renders options.view for scene into a framebuffer object of the scene's size (a GL context
// must be current and initLabGl done; in the shader pipeline, a core profile one made by
// openHeadlessContext, with no initLabGl) and writes it to options.snapshotFile: View::window
// through the window's own frame (frame.h; in the shader pipeline shader_window.h's, whose
// overlays draw in a compatibility context made for them, sharing the core one's
// renderbuffers and left current), with options.windowViews, the selected light
// options.maskLight and options.step. source is what the scene was made from; its world-space
// mesh is what the ray casts use. Prints the diff view's count on standard error. Returns the
// exit status: 0 written, 1 when it could not be.
int writeSnapshot(LabScene& scene, const LabOptions& options, const LabSource& source);

// A snapshot's picture as writeSnapshot writes it: rows bottom first, one grey byte a pixel
// (channels 1: the mask and truth views) or three, RGB.
struct SnapshotImage
{
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<unsigned char> bytes;
};

// What writeSnapshot does short of writing: the same frame drawn the same way, into image.
// Returns 0, or 1 with a line on standard error when it could not be drawn.
int drawSnapshot(LabScene& scene, const LabOptions& options, const LabSource& source,
                 SnapshotImage& image);

// image written to path as writeSnapshot writes it (a grey PNG for one channel). Returns 0, or
// 1 with a line on standard error.
int writeSnapshotImage(const std::string& path, const SnapshotImage& image);
