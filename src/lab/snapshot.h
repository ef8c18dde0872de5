// One frame of the lab, offscreen, written as a PNG: the shaded frame or one light's mask,
// truth, disagreement or counts.
#pragma once

#include "lab/options.h"
#include "lab/render.h"

// Renders options.view for scene into a framebuffer object of the scene's size (a GL context
// must be current and initLabGl done) and writes it to options.snapshotFile. truthMesh is the
// world-space mesh the ray casts use. Prints the diff view's count on standard error. Returns
// the exit status: 0 written, 1 when it could not be.
int writeSnapshot(LabScene& scene, const LabOptions& options, const Mesh& truthMesh,
                  Orientation orientation);
