// The window's views over the shaded frame: the lights' volumes, one light's silhouette, its
// stencil counts as colours, and where its stencil result differs from ray-cast truth.
#pragma once

#include "lab/core/input.h"
#include "lab/core/overlay_layout.h"
#include "lab/core/truth_compare.h"
#include "lab/gl/render.h"

#include <vector>

// The colours the views draw in besides truthColour and truthBoundaryColour.
constexpr Rgb silhouetteColour = {255, 255, 0};
constexpr Rgb silhouetteEdgeColour = {20, 20, 20}; // a pixel each side of the silhouette lines
constexpr float silhouetteWidth = 3.0f;
constexpr Rgb openEdgeColour = {255, 40, 40};

// Every GL call below expects the state renderLabFrame leaves (depth test, lighting and culling
// of back faces on, blending and the stencil test off, vertex and normal arrays enabled) and
// leaves it so, with the depth mask on, polygons filled and lines 1 pixel wide.

// The volume of each light that is on (of light only alone, when it is 0 or more) in the
// light's colour (lightViewColours), hidden where the depth buffer holds something nearer;
// writes no depth. As lines, volumeOutline's; filled, the sides translucent, both sides. A
// light counted by depth-fail (LabFrameState::countedWith) has dashed lines, dotted sides. Loads
// the scene's camera; with FarPlane::clamp, depth clamping is on while they are drawn and off
// after.
void drawVolumes(const LabScene& scene, VolumeView view, int only = -1);

// The open edges of a mesh: two position indices per edge with one polygon.
std::vector<int> openEdges(const ShadowMesh& mesh);

// The silhouette edges of volume as silhouetteWidth lines over a dark edge (twice as wide for
// an edge of a set of sheets extruded more than once), then the open edges over them in their
// own colour, over everything (hidden edges too, so the whole loop a volume grows from shows).
// Loads the scene's camera.
void drawSilhouettes(const LabScene& scene, const LightVolume& volume,
                     const std::vector<int>& open);

// The counts of readLightMask's arrays as countColour paints them: RGB, in the arrays' order.
std::vector<unsigned char> countImage(const std::vector<unsigned char>& mask,
                                      const std::vector<unsigned char>& counts);

// A window-sized image's texture, kept from one frame to the next (in the context it was made
// in): drawn through a texture rather than glDrawPixels, since Mesa keeps staging copies of the
// largest images glDrawPixels was given, hundreds of megabytes after a 4096 x 4096 window.
struct ImageTexture
{
    unsigned name = 0; // 0: none yet
    int width = 0;
    int height = 0;
    unsigned long holds = 0; // the stamp of the image it holds (drawTruthOverlay); 0 unknown
};

// Deletes the texture, a window's worth of memory; the next drawing makes another.
void releaseImage(ImageTexture& texture);

// Replaces the window's colour with the counts as countColour paints them, from readLightMask's
// arrays, through texture; the depth and stencil buffers keep what they hold. A stamp other
// than 0 names the arrays: when texture already holds that stamp at this size, the image is
// neither made nor sent again. Leaves window space in the matrices and no texture bound.
void drawCountImage(ImageTexture& texture, const LabScene& scene,
                    const std::vector<unsigned char>& mask,
                    const std::vector<unsigned char>& counts, unsigned long stamp = 0);

// Replaces the window's colour with rgb (a window's pixels, rows bottom first) through texture,
// as drawCountImage does.
void drawWindowImage(ImageTexture& texture, const LabScene& scene,
                     const std::vector<unsigned char>& rgb);

// The count colours' legend in the top right corner, at most legendWidth x legendHeight pixels.
// Replaces the window's colour with itself tinted by tintShadows: each light's shadow, as masks
// (readLightMask's, one per light, empty for a light that is off) show it, towards the light's
// colour in lightViewColours. Reads the colour back from the current framebuffer, draws through
// texture; the depth and stencil buffers keep what they hold. Leaves window space in the
// matrices and no texture bound.
void drawTintImage(ImageTexture& texture, const LabScene& scene,
                   const std::vector<std::vector<unsigned char>>& masks);

// The count colours' legend as legend lays it out (layoutOverlays): in the top right corner, at
// most legendWidth x legendHeight pixels, titled with its light.
constexpr int legendWidth = 132;
constexpr int legendHeight = 134;
void drawCountLegend(const LegendLayout& legend, int width, int height);

// Draws comparison.overlay over the window's colour, opaque where it is not transparent,
// through texture. A stamp other than 0 names the overlay: when texture already holds that
// stamp at this size, the overlay is not sent again. Leaves window space in the matrices, no
// texture bound and the alpha test off.
void drawTruthOverlay(ImageTexture& texture, const LabScene& scene,
                      const TruthComparison& comparison, unsigned long stamp = 0);

// Replaces the window's colour with the fill counts (renderLightFill's) as fillColour paints
// them, through texture; the depth and stencil buffers keep what they hold. Leaves window space
// in the matrices and no texture bound.
void drawFillImage(ImageTexture& texture, const LabScene& scene,
                   const std::vector<unsigned char>& counts);

// fill's lines (fillLines' as layoutOverlays fits them) on a dark panel at fill's rectangle,
// the colour ramp's swatches under them, over everything. Leaves window space in the matrices.
void drawFillLines(const FillLayout& fill, int width, int height);
