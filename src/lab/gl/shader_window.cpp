// The shader pipeline's frame in the window: drawn in the core context, overlaid in the window's.
#include "lab/gl/shader_window.h"

#include "lab/gl/glx_core.h"
#include "lab/gl/markers.h"
#include "lab/gl/shader_frame.h"

#include <cstdio>
#include <cstdlib>

namespace
{
ShaderGl shaderGl;
} // namespace

FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs)
{
    return drawShaderWindowFrame(views, scene, control, frameMs, makeCoreCurrent);
}

FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs, ContextSwitch switchTo)
{
    switchTo(true);
    std::string reason;
    if (!prepareShaderGl(shaderGl, scene, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: a shader does not build: %s\n", reason.c_str());
        std::exit(1);
    }
    // The selected light's counts first, for the views that read them; the frame drawn after
    // replaces their colour and leaves the same depths.
    const WindowViews& shown = control.windowViews;
    if (shown.counts || shown.truth)
    {
        renderShaderLightCounts(shaderGl, scene, control.selected);
        readShaderMask(shaderGl, scene, views.mask, views.counts);
    }
    // The tint view counts each light alone, as the count view does the selected one.
    if (shown.tint && !shown.counts)
    {
        views.tintMasks.assign(scene.lights.size(), {});
        std::vector<unsigned char> counts;
        for (std::size_t i = 0; i < scene.lights.size(); i++)
        {
            if (scene.lightOn[i])
            {
                renderShaderLightCounts(shaderGl, scene, int(i));
                readShaderMask(shaderGl, scene, views.tintMasks[i], counts);
            }
        }
    }
    renderShaderFrame(shaderGl, scene);
    if (!shown.counts)
    {
        unsigned char colours[maxLights][3];
        for (int i = 0; i < maxLights; i++)
        {
            colours[i][0] = lightViewColours[i].r;
            colours[i][1] = lightViewColours[i].g;
            colours[i][2] = lightViewColours[i].b;
        }
        drawShaderVolumes(shaderGl, scene, shown.volumes, colours,
                          control.volumesOfSelected ? control.selected : -1);
    }
    // Making the other context current flushes this one's commands first, in order.
    switchTo(false);
    return drawWindowOverlays(views, scene, control, frameMs);
}
