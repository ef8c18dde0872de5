// The lab's frame in its one order: counts read back, shaded passes, views, heads-up line, help.
#include "lab/gl/frame.h"

#include "lab/gl/markers.h"

#include "lab/core/frame_passes.h"
#include "lab/core/objects.h"
#include "lab/core/overlay_layout.h"
#include "lab/core/step_delta.h"
#include "lab/gl/gpu_timer.h"
#include "lab/gl/hud.h"
#include "lab/gl/magnifier.h"
#include "lab/gl/markers.h"
#include "lab/gl/near_inside.h"
#include "lab/gl/stepper.h"
#include "lab/gl/volume_caps.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
bool sameVec(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameKey(const FrameViews::CastKey& a, const FrameViews::CastKey& b)
{
    return sameVec(a.camera.eye, b.camera.eye) && sameVec(a.camera.target, b.camera.target) &&
           a.width == b.width && a.height == b.height && sameVec(a.light, b.light);
}

const LightVolume& selectedVolume(FrameViews& views, LabScene& scene, int selected)
{
    const std::size_t i = std::size_t(selected);
    if (scene.lightOn[i])
    {
        // renderLabFrame has just built it.
        return scene.volumes[i];
    }
    buildLabVolume(*scene.mesh, scene.lights[i], false, views.offLightVolume, 0,
                   VolumeReach::infinite, scene.volumesFrom);
    return views.offLightVolume;
}

// The truth view of this frame: the cast brought up to date, the comparison drawn.
TruthComparison truthView(FrameViews& views, LabScene& scene, int selected)
{
    if (!frameRays(views, scene))
    {
        return {};
    }
    const FrameViews::CastKey key = {scene.camera, scene.width, scene.height,
                                     scene.lights[std::size_t(selected)]};
    if (views.truth.lit.empty() || !sameKey(key, views.castFor))
    {
        views.truth = castTruth(*views.rays, key.camera, key.width, key.height, key.light);
        views.castFor = key;
        views.castSerial++;
    }
    // Compared again, and its overlay sent to the texture again, only when a new read-back or
    // a new cast came in.
    if (views.comparedMask != views.maskSerial || views.comparedCast != views.castSerial)
    {
        views.comparison = compareWithTruth(views.mask, views.truth);
        views.comparedMask = views.maskSerial;
        views.comparedCast = views.castSerial;
        views.comparisonSerial++;
    }
    drawTruthOverlay(views.truthTexture, scene, views.comparison, views.comparisonSerial);
    return views.comparison;
}

HudFacts hudFacts(const FrameViews& views, const LabScene& scene, const LabControl& control,
                  const TruthComparison& comparison, double frameMs, const PassTimes& times)
{
    HudFacts facts;
    const std::string& name = views.source->name;
    const std::size_t slash = name.find_last_of('/');
    facts.mesh = fontText(slash == std::string::npos ? name : name.substr(slash + 1));
    facts.polygons = views.source->report.polygons;
    facts.choice = scene.choice;
    facts.volumes = scene.volumeReach;
    facts.far = scene.farPlane;
    facts.pipeline = scene.pipeline;
    facts.shadowMap = scene.shadowMap;
    for (std::size_t i = 0; i < scene.lights.size(); i++)
    {
        // The shaders keep no volume on the CPU: the reach is the one they were drawn with.
        const VolumeReach reach = scene.pipeline == Pipeline::shaders
                                      ? reachForLight(scene, int(i), scene.countedWith[i])
                                      : scene.volumes[i].reach;
        facts.lights.push_back(
            {bool(scene.lightOn[i]), scene.countedWith[i],
             int(scene.volumes[i].silhouette.size() / 2), reach,
             scene.lightOn[i] ? reasonForLight(scene, int(i)) : ChoiceReason::asked});
    }
    facts.selected = control.selected;
    facts.frameMs = frameMs;
    facts.countingMs = times.countingMs;
    facts.litMs = times.litMs;
    facts.truth = control.windowViews.truth;
    facts.truthAvailable = bool(views.rays);
    facts.truthOffBoundary = comparison.offBoundary;
    facts.truthDiffer = comparison.differ;
    return facts;
}
// The joined mesh of a scene as it now stands, for the ray caster.
void refreshForMesh(FrameViews& views, const LabScene& scene)
{
    const ShadowMesh& m = scene.mesh->shadow;
    views.open = openEdges(m);
    // A caster left for later is made of the mesh as it now is, not the source's.
    if (views.rays || views.raysLater)
    {
        views.raysLater = false;
        Mesh mesh;
        mesh.positions = m.positions;
        mesh.faceStarts = m.faceStarts;
        mesh.faceCorners = m.faceCorners;
        views.rays = makeTruthScene(mesh, m.closed ? Orientation::outwardCcw : Orientation::none);
        views.truth = TruthImage{};
    }
    views.meshSerial = scene.mesh->serial;
}
} // namespace

const TruthScene* frameRays(FrameViews& views, const LabScene& scene)
{
    // A scene's objects may have moved since its source was read: its caster is made of the
    // joined mesh as it now stands; one mesh never moves.
    if (views.meshSerial != scene.mesh->serial || (views.raysLater && !scene.mesh->parts.empty()))
    {
        refreshForMesh(views, scene);
    }
    if (views.raysLater)
    {
        views.rays = makeTruthScene(views.source->mesh, views.source->report.orientation);
        views.raysLater = false;
    }
    return views.rays.get();
}

FrameViews makeFrameViews(const LabSource& source, const LabScene& scene, bool truth)
{
    FrameViews views;
    views.source = &source;
    views.open = openEdges(scene.mesh->shadow);
    if (truth)
    {
        views.rays = makeTruthScene(source.mesh, source.report.orientation);
    }
    views.meshSerial = scene.mesh->serial;
    return views;
}

FrameResult drawLabFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                         double frameMs, PassTimer* timer)
{
    // A scene object moved: the open edges and the ray caster of the mesh as it now is.
    if (views.meshSerial != scene.mesh->serial)
    {
        refreshForMesh(views, scene);
    }

    // The frame stepped through: at most its own passes, which keys may have made fewer.
    const std::vector<FramePass> passes = framePasses(scene);
    const int step = control.step > 0 ? std::min(control.step, int(passes.size())) : 0;
    const FramePass::Kind stepped =
        step > 0 ? passes[std::size_t(step - 1)].kind : FramePass::ambient;
    const bool countingStep = stepped == FramePass::counting || stepped == FramePass::nearStart;
    const WindowViews& shown = control.windowViews;
    // Stepping shows the stencil as it stands after the pass: as counts at a counting pass, and
    // at every pass with the count view on; or, in the delta view, what the pass changed.
    const bool delta = step > 0 && shown.delta;
    const bool stepCounts = step > 0 && !delta && (countingStep || shown.counts);

    // The selected light's counts for the count and truth views: read from the frame's own
    // counting when that reads without drawing, else counted alone first (the shaded frame
    // then replaces its colour and leaves the very same depths for the views drawn over it).
    const int selected = control.selected;
    // Read again only when what it depends on changed.
    const LightMaskKey maskKey = lightMaskKey(scene, selected);
    const bool readCounts = ((shown.counts && step == 0) || shown.truth) &&
                            !(views.maskHeld && views.maskFor == maskKey);
    const bool inFrame = readCounts && step == 0 && scene.lightOn[std::size_t(selected)] &&
                         maskReadDrawsNothing(scene, selected);
    const auto readMask = [&]
    {
        readLightMask(scene, views.mask, views.counts);
        views.maskFor = maskKey;
        views.maskHeld = true;
        views.maskSerial++;
    };
    if (readCounts && !inFrame)
    {
        renderLightCounts(views.gl, scene, selected);
        readMask();

        // Depth-pass counting leaves front faces culled, and the ambient pass draws under the
        // cull face it finds: back to the one renderLabFrame itself leaves.
        glCullFace(GL_BACK);
        glDisable(GL_STENCIL_TEST);
    }
    // The tint view counts each light alone first, as the count view does the selected one.
    const bool tint = shown.tint && step == 0 && !shown.counts;
    if (tint)
    {
        views.tintMasks.assign(scene.lights.size(), {});
        std::vector<unsigned char> counts;
        for (std::size_t i = 0; i < scene.lights.size(); i++)
        {
            if (scene.lightOn[i])
            {
                renderLightCounts(views.gl, scene, int(i));
                readLightMask(scene, views.tintMasks[i], counts);
            }
        }
        glCullFace(GL_BACK);
        glDisable(GL_STENCIL_TEST);
    }
    // The fill view measures the selected light's volume alone first, as the count view
    // counts it.
    if (shown.fill > 0)
    {
        renderLightFill(views.gl, scene, selected, shown.fill == 1, views.fillPasses,
                        views.fillCounts);
    }
    const CountedHook readSelected = [&](int light)
    {
        if (light == selected)
        {
            scene.countedLight = light;
            readMask();
        }
    };

    // Stepping: the whole frame measured pass by pass for the list, then the frame as it stands
    // after the stepped pass, drawn over it. The GPU timer's queries would nest in the list's.
    std::vector<StepListRow> passCosts;
    if (step > 0)
    {
        passCosts = measureFramePasses(views.gl, scene, timer != nullptr);
    }
    std::vector<unsigned char> before;
    const FramePassHook readBefore = [&](int pass, bool begin)
    {
        if (begin && pass == step)
        {
            readStencil(scene, before);
        }
    };
    if (timer && step == 0)
    {
        timer->beginFrame();
    }
    renderLabFrame(views.gl, scene, step > 0 ? step : allPasses,
                   timer && step == 0 ? timer->hook() : nullptr, inFrame ? readSelected : nullptr,
                   delta && countingStep ? readBefore : nullptr);

    if (tint)
    {
        drawTintImage(views.tintTexture, scene, views.tintMasks);
    }
    if (stepCounts || delta)
    {
        // The counts in the stencil are the last counted light's up to this pass.
        for (int k = 0; k < step; k++)
        {
            const FramePass& p = passes[std::size_t(k)];
            if (p.kind == FramePass::counting || p.kind == FramePass::nearStart)
            {
                scene.countedLight = p.light;
            }
        }
        readLightMask(scene, views.stepMask, views.stepCounts);
        // Back to what renderLabFrame leaves: the read may turn the stencil test on.
        glDisable(GL_STENCIL_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    if (delta)
    {
        // A pass that counts nothing changed nothing.
        const std::vector<unsigned char>& from = countingStep ? before : views.stepCounts;
        drawWindowImage(views.countTexture, scene,
                        deltaImage(views.stepMask, from, views.stepCounts));
    }
    else if (stepCounts)
    {
        drawCountImage(views.countTexture, scene, views.stepMask, views.stepCounts);
    }
    else if (shown.counts)
    {
        // Made again only from a new read-back.
        drawCountImage(views.countTexture, scene, views.mask, views.counts, views.maskSerial);
    }
    if (shown.fill > 0)
    {
        drawFillImage(views.fillTexture, scene, views.fillCounts);
    }
    // Over the counts, volumes are outlines only: a translucent side blends a count's colour
    // into another of the legend's (light 0's red over count 1's blue reads as "wrapped").
    const bool countsShown = (shown.counts && !delta) || stepCounts;
    const bool imageShown = countsShown || delta;
    const VolumeView volumes =
        imageShown && shown.volumes == VolumeView::filled ? VolumeView::lines : shown.volumes;
    drawVolumes(scene, volumes, control.volumesOfSelected ? control.selected : -1);
    // Depth-fail's own parts: its caps apart from the sides, and the near plane inside a volume.
    for (int i = 0; volumes != VolumeView::off && i < int(scene.lights.size()); i++)
    {
        if ((!control.volumesOfSelected || i == control.selected) && i < maxLights &&
            nearPlaneInsideShown(scene, i))
        {
            drawVolumeCaps(scene, i, volumes);
            drawNearPlaneInside(views.gl, scene, i);
        }
    }
    if (shown.silhouettes)
    {
        drawSilhouettes(scene, selectedVolume(views, scene, control.selected), views.open);
    }
    TruthComparison comparison;
    if (shown.truth)
    {
        comparison = truthView(views, scene, control.selected);
    }
    // Every overlay laid out at once, so none covers another.
    const int font = hudFontSize(scene.width);
    const TextWidth measure = [font](const std::string& s) { return bitmapTextWidth(s, font); };
    OverlayContent content;
    if (control.hud)
    {
        content.hud = fitHudText(hudFacts(views, scene, control, comparison, frameMs,
                                          timer ? timer->last() : PassTimes{}),
                                 scene.width, measure);
        if (step > 0)
        {
            // The stepped pass in place of the mesh's line: its name holds the method.
            content.hud[0] = stepLine(scene, step);
        }
    }
    // A counting pass stepped to shows the light it counts; the count view, the selected one.
    content.legendLight = !countsShown ? -1 : selected;
    if (stepCounts && passes[std::size_t(step - 1)].light >= 0)
    {
        content.legendLight = passes[std::size_t(step - 1)].light;
    }
    if (shown.help)
    {
        content.help = helpLines();
    }
    const int magnified = shown.truth && control.magnifier > 0
                              ? magnifiedPixel(comparison.offBoundaryPixels, control.magnifier)
                              : -1;
    content.magnifier = magnified >= 0;
    if (step > 0)
    {
        content.steps = passCosts;
        content.step = step;
    }
    if (shown.fill > 0)
    {
        content.fill = fillLines(selected, shown.fill == 1, views.fillPasses);
    }
    content.story = views.story;
    const OverlayLayout layout =
        layoutOverlays(scene.width, scene.height, content, bitmapTextWidth);
    // Before the other overlays, so it shows the frame and the truth view alone.
    drawMagnifier(layout.magnifier, scene, magnified);

    if (imageShown)
    {
        // The occluder's outline tells where the mesh lies among the counts.
        drawMeshOutline(scene);
        if (countsShown)
        {
            drawCountLegend(layout.legend, scene.width, scene.height);
        }
    }
    else if (control.markers)
    {
        drawLightMarkers(scene, control.selected);
    }
    if (!layout.steps.rect.empty())
    {
        const PixelRect& at = layout.steps.rect;
        drawStepList(layout.steps.list, at.x, at.y + at.height, scene.width, scene.height,
                     layout.steps.font);
    }
    drawObjectOutline(scene, control.selectedObject);
    if (control.hud)
    {
        drawHud(layout.hudLines, scene.width, scene.height);
    }
    if (!layout.fill.rect.empty())
    {
        drawFillLines(layout.fill, scene.width, scene.height);
    }
    if (shown.help)
    {
        drawHelp(layout.help, scene.width, scene.height);
    }

    FrameResult result;
    result.truthShown = shown.truth && views.rays;
    result.truthOffBoundary = comparison.offBoundary;
    result.truthDiffer = comparison.differ;
    if (shown.truth && views.rays && control.magnifier > 0)
    {
        result.magnifierLine =
            magnifierLine(comparison.offBoundaryPixels, scene.width, control.magnifier);
    }
    result.truthOffBoundaryPixels = std::move(comparison.offBoundaryPixels);
    result.overlays = layout;
    return result;
}

void releaseFrameViews(FrameViews& views, const LabControl& before, const LabControl& now)
{
    const WindowViews& was = before.windowViews;
    const WindowViews& on = now.windowViews;
    if (!on.truth && was.truth)
    {
        views.truth = TruthImage{};
        views.comparison = TruthComparison{};
        views.comparedCast = 0;
        releaseImage(views.truthTexture);
    }
    if ((!on.counts && was.counts) || (!on.counts && now.step == 0 && before.step != 0))
    {
        releaseImage(views.countTexture);
    }
    if (on.fill == 0 && was.fill != 0)
    {
        releaseImage(views.fillTexture);
        std::vector<unsigned char>().swap(views.fillCounts);
        views.fillPasses.clear();
    }
    if (!on.counts && !on.truth && (was.counts || was.truth))
    {
        std::vector<unsigned char>().swap(views.mask);
        std::vector<unsigned char>().swap(views.counts);
        views.maskHeld = false;
    }
    if (!on.tint && was.tint)
    {
        std::vector<std::vector<unsigned char>>().swap(views.tintMasks);
        releaseImage(views.tintTexture);
    }
    if (now.step == 0 && before.step != 0)
    {
        std::vector<unsigned char>().swap(views.stepMask);
        std::vector<unsigned char>().swap(views.stepCounts);
        std::vector<unsigned char>().swap(views.stepBefore);
        std::vector<StepListRow>().swap(views.stepRows);
    }
}

StepShown stepShown(const LabScene& scene, const LabControl& control)
{
    StepShown shown;
    // A shadow map's frame has no volume passes to step through.
    if (scene.shadowMap)
    {
        return shown;
    }
    const std::vector<FramePass> passes = framePasses(scene);
    shown.step = control.step > 0 ? std::min(control.step, int(passes.size())) : 0;
    if (shown.step == 0)
    {
        return shown;
    }
    shown.pass = passes[std::size_t(shown.step - 1)];
    shown.counting =
        shown.pass.kind == FramePass::counting || shown.pass.kind == FramePass::nearStart;
    shown.delta = control.windowViews.delta;
    shown.counts = !shown.delta && (shown.counting || control.windowViews.counts);
    return shown;
}

FrameResult drawWindowOverlays(FrameViews& views, LabScene& scene, const LabControl& control,
                               double frameMs)
{
    // The frame may have been drawn by another context: this one's viewport may be older.
    glViewport(0, 0, scene.width, scene.height);
    const WindowViews& shown = control.windowViews;
    const StepShown stepped = stepShown(scene, control);
    if (shown.tint && !shown.counts && stepped.step == 0)
    {
        drawTintImage(views.tintTexture, scene, views.tintMasks);
    }
    // A pass that counts nothing changed nothing.
    if (stepped.delta)
    {
        drawWindowImage(views.countTexture, scene,
                        deltaImage(views.stepMask,
                                   stepped.counting ? views.stepBefore : views.stepCounts,
                                   views.stepCounts));
    }
    else if (stepped.counts)
    {
        drawCountImage(views.countTexture, scene, views.stepMask, views.stepCounts);
    }
    else if (shown.counts)
    {
        drawCountImage(views.countTexture, scene, views.mask, views.counts);
    }
    const bool countsShown = (shown.counts && !stepped.delta) || stepped.counts;
    if (shown.silhouettes)
    {
        // Found on the CPU for this view alone: the shaders' frame walks no silhouette.
        const std::size_t i = std::size_t(control.selected);
        buildLightVolume(scene.mesh->shadow, scene.lights[i], false, views.offLightVolume, 0,
                         VolumeReach::infinite, scene.volumesFrom);
        drawSilhouettes(scene, views.offLightVolume, views.open);
    }
    TruthComparison comparison;
    if (shown.truth)
    {
        comparison = truthView(views, scene, control.selected);
    }
    // Laid out together, as the fixed frame's overlays are, so none covers another.
    OverlayContent content;
    const int font = hudFontSize(scene.width);
    const TextWidth measure = [font](const std::string& s) { return bitmapTextWidth(s, font); };
    if (control.hud)
    {
        content.hud = fitHudText(hudFacts(views, scene, control, comparison, frameMs, PassTimes{}),
                                 scene.width, measure);
        if (stepped.step > 0)
        {
            content.hud[0] = stepLine(scene, stepped.step);
        }
    }
    content.legendLight = !countsShown ? -1 : control.selected;
    if (stepped.counts && stepped.pass.light >= 0)
    {
        content.legendLight = stepped.pass.light;
    }
    if (shown.help)
    {
        content.help = helpLines();
    }
    const int magnified = shown.truth && control.magnifier > 0
                              ? magnifiedPixel(comparison.offBoundaryPixels, control.magnifier)
                              : -1;
    content.magnifier = magnified >= 0;
    const OverlayLayout layout =
        layoutOverlays(scene.width, scene.height, content, bitmapTextWidth);
    drawMagnifier(layout.magnifier, scene, magnified);
    if (countsShown || stepped.delta)
    {
        drawMeshOutline(scene);
        if (countsShown)
        {
            drawCountLegend(layout.legend, scene.width, scene.height);
        }
    }
    else if (control.markers)
    {
        drawLightMarkers(scene, control.selected);
    }
    if (stepped.step > 0)
    {
        // The list in the top left, clear of the legend and of the heads-up band.
        const int roomWidth = layout.legend.rect.empty() ? scene.width : layout.legend.rect.x - 1;
        const int bottom = layout.hud.empty() ? 0 : layout.hud.y + layout.hud.height;
        const StepListLayout list = layStepList(views.stepRows, stepped.step, roomWidth,
                                                scene.height - bottom, lineHeightOf(font), measure);
        drawStepList(list, 0, scene.height, scene.width, scene.height, font);
    }
    if (control.hud)
    {
        drawHud(layout.hudLines, scene.width, scene.height);
    }
    if (shown.help)
    {
        drawHelp(layout.help, scene.width, scene.height);
    }
    FrameResult result;
    result.truthShown = shown.truth && views.rays;
    result.truthOffBoundary = comparison.offBoundary;
    result.truthDiffer = comparison.differ;
    if (shown.truth && views.rays && control.magnifier > 0)
    {
        result.magnifierLine =
            magnifierLine(comparison.offBoundaryPixels, scene.width, control.magnifier);
    }
    result.truthOffBoundaryPixels = std::move(comparison.offBoundaryPixels);
    return result;
}
