// The pixel's story: every face of a light's volume, as the frame drew it, that the eye ray
// through one pixel crosses, which pass counts it and whether that pass's depth test lets it,
// beside the stencil count the GPU left and truth's verdict. Pure arithmetic on the scene and
// the read-backs handed in: nothing here calls GL.
#pragma once

#include "lab/core/scene_state.h"
#include "truth/truth.h"

#include <array>
#include <string>
#include <vector>

// A window pixel, from the bottom left.
struct PixelPos
{
    int x = 0;
    int y = 0;
};

// One face of the volume met by the line through the eye and the pixel centre.
struct Crossing
{
    enum Face
    {
        side,     // a side quad, cast from the silhouette edge (or polygon edge) a -> b
        lightCap, // a polygon the light faces, at the scene's own depths
        darkCap,  // its image pushed away from the light
    } face = side;
    int a = -1, b = -1; // side: the edge's two positions
    int polygon = -1;   // caps: the polygon of the triangle crossed
    bool front = true;  // the face the GL sees there: counter-clockwise in the window
    int sign = 0;       // what the pass's stencil operation adds: +1 up, -1 down
    int pass = 0;       // the frame's pass number (frame_passes.h) that draws it; 0 none
    bool counted = false;
    // Why it is not counted, or what counts it: "", "behind the eye", "before the near plane",
    // "beyond the far plane", "off the scissor", "in front of the surface", "behind the
    // surface", "start".
    std::string why;
    double along = 0.0; // s along eye + s (near-plane point - eye): 1 on the near plane
    double depth = 0.0; // its window depth where drawn
    bool tie = false;   // within the rasteriser's rounding of an edge, or of the surface's depth
    // The face's corners as drawn, (x, y, z, w) each in world space, for outlining it; none for
    // a start's crossing.
    int corners = 0;
    std::array<float, 16> at{};
};

// The running count after one pass.
struct PassCount
{
    int pass = 0;
    int count = 0;
    std::string name; // "front faces, depth-pass, count up", as the stepper names it
};

// One light's story of one pixel.
struct PixelStory
{
    PixelPos pixel;
    int light = 0;
    Counting counting;
    VolumeReach reach = VolumeReach::infinite;
    float depth = 1.0f;              // the window depth read back
    int stencil = 0;                 // the count read back
    bool shadowed = false;           // the mask read back: 0 there
    bool seen = false;               // the mask says a surface is seen
    std::vector<Crossing> crossings; // in the order of their passes, then along the ray
    std::vector<PassCount> passes;   // after each of the light's counting passes
    int sum = 0;                     // the count those passes leave, worked out from the crossings
    bool agrees = false;             // sum is the stencil read back (modulo 256 where counts wrap)
    // The volumes the pixel's near-plane point lies in: the polygons the light casts from that
    // the segment from the light to that point crosses. Depth-pass counts from 0 there, so its
    // count is this much short.
    int eyeInside = 0;
    // Under depth-pass with the eye inside: the crossing (an index into crossings) of the face
    // it went in by, behind the near plane and so never drawn; -1 for none.
    int enteredBy = -1;
    TruthPixel truth; // surface none, with truthKnown false, when no ray caster
    bool truthKnown = false;
    int truthPolygon = -1;   // the polygon truth sees
    int blockerPolygon = -1; // the polygon truth's shadow ray meets first
};

// What the GPU left at one pixel for one light.
struct PixelReadBack
{
    float depth = 1.0f;
    int stencil = 0;
    unsigned char mask = 128; // readLightMask's value
};

// The stories of the pixels for light, from the volume scene.volumes[light] that the frame's
// counting drew with scene.countedWith[light] (countingForLight), and the read-backs (one per
// pixel) of that counting. scissor: whether the counting was held to its shadow's rectangle
// where exact (LabGl::scissor). truths: one per pixel, or empty.
std::vector<PixelStory> lightStories(const LabScene& scene, int light,
                                     const std::vector<PixelPos>& pixels,
                                     const std::vector<PixelReadBack>& readBacks,
                                     const std::vector<TruthPixel>& truths, bool scissor);

// The story as one JSON object on one line: pixel, light, counted, two_sided, reach, surface,
// polygon, depth, crossings (face, edge or polygon, facing, sign, pass, counted, why, depth),
// passes, count, sum, agrees, eye_inside, entered_by, shadowed, truth, blocker, boundary.
std::string storyJson(const PixelStory& story);

// The story for people, a few short lines: what is seen, each crossing, the counts and the
// verdicts, with the lesson of a depth-pass count from inside a volume.
std::vector<std::string> storyLines(const PixelStory& story);

// The printed line of the x key.
std::string clearedLine();

// A ring round pixel (x, y) of an image of width x height with channels bytes a pixel, rows
// from the bottom: white, with a black ring outside it, the pixel itself untouched.
void markPixel(std::vector<unsigned char>& image, int width, int height, int channels, int x,
               int y);
