// The inspector on the GL: each light that is on counted alone, read back at the picked pixels
// and told as their stories (pixel_story.h); and the picked pixel, the faces its eye ray crosses,
// truth's shadow ray and the stories drawn over the frame.
#pragma once

#include "lab/core/overlay_layout.h"
#include "lab/core/pixel_story.h"
#include "lab/gl/render.h"

#include <vector>

// For each light that is on, in order: renderLightCounts, then the depth, the stencil and
// readLightMask's mask at each pixel, and the pixel's story for that light (rays, when not
// null, gives truth's). The stories come light by light, each light's pixels in the order
// given. Leaves the current framebuffer holding the last light's counts, the stencil test off
// and cull face GL_BACK: a frame drawn after draws as if none of this had been.
std::vector<PixelStory> inspectPixels(LabGl& gl, LabScene& scene, const TruthScene* rays,
                                      const std::vector<PixelPos>& pixels);

// Over the frame: each story's crossed faces outlined in its light's colour (dashed where not
// counted), truth's shadow ray from the surface seen towards the light (in white, to where it
// is stopped), the pixel ringed, and the stories' lines as layoutOverlays fitted them in text
// (nothing where its rectangle is empty). Leaves window space loaded, depth test on, lighting on.
void drawInspector(const LabScene& scene, PixelPos pixel, const std::vector<PixelStory>& stories,
                   const StoryLayout& text);
