// The lab's frame: the shaded passes and every view over them, in the one order that the
// window and the snapshot both draw.
#pragma once

#include "lab/core/frame_passes.h"
#include "lab/core/input.h"
#include "lab/core/source.h"
#include "lab/core/step_list.h"
#include "lab/gl/gpu_timer.h"
#include "lab/gl/views.h"
#include "truth/truth.h"

#include <string>
#include <vector>

// What the frame keeps from one frame to the next: the GL objects it draws from, the mesh's
// open edges, the ray caster and its latest cast, the selected light's read-back and the volume
// of a light that is off. Its GL names belong to the context current while it draws, and are
// deleted with it (that context, or none, current then): it moves but is not copied.
struct FrameViews
{
    LabGl gl;
    const LabSource* source = nullptr;
    std::vector<int> open;
    TruthScenePtr rays; // null without a ray caster: the truth view then says so
    // The mesh open and rays were found on: a scene object moved makes a mesh of another.
    unsigned long meshSerial = 0;
    // True until the truth view is first drawn, which then makes rays: a moment's work on a
    // large mesh, and memory, that a window never showing the view does without.
    bool raysLater = false;

    // The cast and what it was cast for: the camera, the size and the light; castSerial counts
    // the casts made.
    struct CastKey
    {
        Camera camera{};
        int width = 0;
        int height = 0;
        Vec3 light{};
    } castFor;
    TruthImage truth;
    unsigned long castSerial = 0;

    // The selected light's stencil result, read back in the frames that need it and kept while
    // what it depends on stays (maskFor; held false when there is none), maskSerial counting
    // the read-backs; and the counts as a stepped frame's counting pass left them.
    std::vector<unsigned char> mask, counts;
    LightMaskKey maskFor{};
    bool maskHeld = false;
    unsigned long maskSerial = 0;
    std::vector<unsigned char> stepMask, stepCounts;
    // For a frame another context steps (drawWindowOverlays): the stencil as the stepped
    // counting pass found it, and the list's passes measured.
    std::vector<unsigned char> stepBefore;
    std::vector<StepListRow> stepRows;
    LightVolume offLightVolume;

    // The truth view's comparison of mask with truth, made for the read-back and the cast of
    // those serials (0: none), and its serial, which the overlay's texture holds once drawn.
    TruthComparison comparison;
    unsigned long comparedMask = 0, comparedCast = 0, comparisonSerial = 0;

    // The count image's and the truth overlay's textures.
    ImageTexture countTexture;
    ImageTexture truthTexture;

    // The tint view's masks, one per light (empty for a light that is off), and its texture.
    std::vector<std::vector<unsigned char>> tintMasks;
    ImageTexture tintTexture;
    // The fill view's last measure (renderLightFill), and its image's texture.
    std::vector<FillPass> fillPasses;
    std::vector<unsigned char> fillCounts;
    ImageTexture fillTexture;
    // The inspector's lines (storyLines' of each story) for the frame to lay out with its other
    // overlays; none when nothing is picked.
    std::vector<std::string> story;
};

// The views of scene, made from source; with truth, the ray caster too (a moment's work on a
// large mesh). source must outlive them.
FrameViews makeFrameViews(const LabSource& source, const LabScene& scene, bool truth);

// views' ray caster, made now if it was left for later (raysLater): of the source's mesh, or of
// the scene's joined mesh once an object has moved. Null when none could be made.
const TruthScene* frameRays(FrameViews& views, const LabScene& scene);

// What a frame found that its caller may report: the truth view's counts when it was drawn.
struct FrameResult
{
    bool truthShown = false;
    long truthOffBoundary = 0;
    long truthDiffer = 0;
    std::vector<int> truthOffBoundaryPixels; // TruthComparison::offBoundaryPixels
    std::string magnifierLine;               // with the magnifier on: magnifierLine's
    OverlayLayout overlays; // where each overlay went: the story's is for drawInspector
};

// One frame of scene into the current framebuffer with control's views: the selected light
// counted alone first when the count or truth view needs its read-back, the shaded passes
// (timed by timer unless it is null), then the volumes (lines only over counts), the
// silhouettes, the truth overlay, the count legend, the heads-up line (with frameMs, negative
// for not known) and the help. With control.step: first the whole frame measured pass by pass
// (stepper.h; GPU times only with a timer, which then times nothing itself), then only the
// frame's first passes, the stencil as they left it shown as counts at a counting pass or with
// the count view on, or as the delta view (what the stepped pass changed), under the mesh's
// outline; the list of passes in the top left and the stepped pass's name on the heads-up
// line. initLabGl must be done; leaves what renderLabFrame leaves.
FrameResult drawLabFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                         double frameMs, PassTimer* timer);

// What a frame stepped to (control.step > 0, and no shadow map) shows: the pass stepped to,
// from 1, at most the frame's last; whether it is a counting pass (or the near-plane start); the
// stencil shown as the delta view, or as counts (at a counting pass, or at any with the count view
// on).
struct StepShown
{
    int step = 0; // 0: not stepping
    FramePass pass;
    bool counting = false;
    bool delta = false;
    bool counts = false;
};
StepShown stepShown(const LabScene& scene, const LabControl& control);

// Over a frame the shader pipeline drew in another context on the same window (the selected
// light's mask and counts read into views by then when the count or truth view is on): the
// tint image (views.tintMasks read by then), the count image, the selected light's silhouette
// (found for this view alone), the truth overlay, the magnifier, the legend and outline or the
// lights' markers, the heads-up line (no GPU times) and the help,
// as control has them on, drawn in the window's own context (current). Stepping (stepShown),
// the stepped frame's stencil read into views' stepMask, stepCounts and stepBefore, and its
// list into stepRows: the counts or the delta view under the mesh's outline, the list of
// passes and the stepped pass on the heads-up line, as drawLabFrame shows them. Sets the
// viewport to the scene's size; returns what drawLabFrame returns.
FrameResult drawWindowOverlays(FrameViews& views, LabScene& scene, const LabControl& control,
                               double frameMs);

// Frees what the views that went off between before and now held: a cast, a read-back and
// their textures can each be a 4096 x 4096 window's worth.
void releaseFrameViews(FrameViews& views, const LabControl& before, const LabControl& now);
