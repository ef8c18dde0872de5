// The lab's frame in its one order: counts read back, shaded passes, views, heads-up line, help.
#include "lab/gl/frame.h"

#include "lab/gl/markers.h"

#include "lab/core/frame_passes.h"
#include "lab/gl/gpu_timer.h"
#include "lab/gl/hud.h"
#include "lab/gl/markers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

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
    buildLightVolume(scene.mesh->shadow, scene.lights[i], false, views.offLightVolume, 0,
                     VolumeReach::infinite, scene.volumesFrom);
    return views.offLightVolume;
}

// The truth view of this frame: the cast brought up to date, the comparison drawn.
TruthComparison truthView(FrameViews& views, LabScene& scene, int selected)
{
    TruthComparison comparison;
    if (!views.rays)
    {
        return comparison;
    }
    const FrameViews::CastKey key = {scene.camera, scene.width, scene.height,
                                     scene.lights[std::size_t(selected)]};
    if (views.truth.lit.empty() || !sameKey(key, views.castFor))
    {
        views.truth = castTruth(*views.rays, key.camera, key.width, key.height, key.light);
        views.castFor = key;
    }
    comparison = compareWithTruth(views.mask, views.truth);
    drawTruthOverlay(views.truthTexture, scene, comparison);
    return comparison;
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
    for (std::size_t i = 0; i < scene.lights.size(); i++)
    {
        facts.lights.push_back({bool(scene.lightOn[i]), scene.countedWith[i],
                                int(scene.volumes[i].silhouette.size() / 2),
                                scene.volumes[i].reach});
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
} // namespace

FrameViews makeFrameViews(const LabSource& source, const LabScene& scene, bool truth)
{
    FrameViews views;
    views.source = &source;
    views.open = openEdges(scene.mesh->shadow);
    if (truth)
    {
        views.rays = makeTruthScene(source.mesh, source.report.orientation);
    }
    return views;
}

FrameResult drawLabFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                         double frameMs, PassTimer* timer)
{
    // The frame stepped through: at most its own passes, which keys may have made fewer.
    const std::vector<FramePass> passes = framePasses(scene);
    const int step = control.step > 0 ? std::min(control.step, int(passes.size())) : 0;
    const FramePass::Kind stepped =
        step > 0 ? passes[std::size_t(step - 1)].kind : FramePass::ambient;
    const bool stepCounts = stepped == FramePass::counting || stepped == FramePass::nearStart;

    // The selected light's counts for the count and truth views: read from the frame's own
    // counting when that reads without drawing, else counted alone first (the shaded frame
    // then replaces its colour and leaves the very same depths for the views drawn over it).
    const int selected = control.selected;
    const WindowViews& shown = control.windowViews;
    const bool readCounts = shown.counts || shown.truth;
    const bool inFrame = readCounts && step == 0 && scene.lightOn[std::size_t(selected)] &&
                         maskReadDrawsNothing(scene, selected);
    if (readCounts && !inFrame)
    {
        renderLightCounts(views.gl, scene, selected);
        readLightMask(scene, views.mask, views.counts);

        // Depth-pass counting leaves front faces culled, and the ambient pass draws under the
        // cull face it finds: back to the one renderLabFrame itself leaves.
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
            readLightMask(scene, views.mask, views.counts);
        }
    };

    if (timer)
    {
        timer->beginFrame();
    }
    renderLabFrame(views.gl, scene, step > 0 ? step : allPasses, timer ? timer->hook() : nullptr,
                   inFrame ? readSelected : nullptr);

    // A counting pass shows what it left in the stencil, in the count view's colours.
    if (stepCounts)
    {
        readLightMask(scene, views.stepMask, views.stepCounts);
        drawCountImage(views.countTexture, scene, views.stepMask, views.stepCounts);
    }
    else if (shown.counts)
    {
        drawCountImage(views.countTexture, scene, views.mask, views.counts);
    }
    if (shown.fill > 0)
    {
        drawFillImage(views.fillTexture, scene, views.fillCounts);
    }
    // Over the counts, volumes are outlines only: a translucent side blends a count's colour
    // into another of the legend's (light 0's red over count 1's blue reads as "wrapped").
    const bool countsShown = shown.counts || stepCounts;
    const VolumeView volumes =
        countsShown && shown.volumes == VolumeView::filled ? VolumeView::lines : shown.volumes;
    drawVolumes(scene, volumes, control.volumesOfSelected ? control.selected : -1);
    if (shown.silhouettes)
    {
        drawSilhouettes(scene, selectedVolume(views, scene, control.selected), views.open);
    }
    TruthComparison comparison;
    if (shown.truth)
    {
        comparison = truthView(views, scene, control.selected);
    }
    if (countsShown)
    {
        if (shown.counts)
        {
            drawMeshOutline(scene);
        }
        drawCountLegend(scene.width, scene.height);
    }
    else if (control.markers)
    {
        drawLightMarkers(scene, control.selected);
    }
    if (control.hud)
    {
        const int font = hudFontSize(scene.width);
        const TextWidth measure = [font](const std::string& s) { return bitmapTextWidth(s, font); };
        std::vector<std::string> hud =
            fitHudText(hudFacts(views, scene, control, comparison, frameMs,
                                timer ? timer->last() : PassTimes{}),
                       scene.width, measure);
        if (step > 0)
        {
            // The stepped pass in place of the mesh's line: its name holds the method.
            hud[0] = stepLine(scene, step);
        }
        drawHud(hud, scene.width, scene.height);
    }
    if (shown.fill > 0)
    {
        drawFillLines(fillLines(selected, shown.fill == 1, views.fillPasses), scene.width,
                      scene.height);
    }
    if (shown.help)
    {
        drawHelp(scene.width, scene.height);
    }

    FrameResult result;
    result.truthShown = shown.truth && views.rays;
    result.truthOffBoundary = comparison.offBoundary;
    result.truthDiffer = comparison.differ;
    return result;
}

void releaseFrameViews(FrameViews& views, const LabControl& before, const LabControl& now)
{
    const WindowViews& was = before.windowViews;
    const WindowViews& on = now.windowViews;
    if (!on.truth && was.truth)
    {
        views.truth = TruthImage{};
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
    }
    if (now.step == 0 && before.step != 0)
    {
        std::vector<unsigned char>().swap(views.stepMask);
        std::vector<unsigned char>().swap(views.stepCounts);
    }
}
