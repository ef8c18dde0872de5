// The shader pipeline's frame in the window: drawn in the core context, overlaid in the window's.
#include "lab/gl/shader_window.h"

#include "lab/gl/glx_core.h"
#include "lab/gl/markers.h"
#include "lab/gl/shader_frame.h"
#include "lab/gl/stepper.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// The window's core context's objects.
ShaderGl shaderGl;

// The core context's framebuffer object for the window's panes.
unsigned paneFramebuffer = 0;

bool switchToPane(bool core)
{
    // A shared renderbuffer holds one context's drawing for the other once it is finished.
    glFinish();
    if (!makeCoreCurrent(core))
    {
        return false;
    }
    if (core)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, paneFramebuffer);
    }
    return true;
}

// The whole frame measured pass by pass for the list, then drawn again up to the stepped pass,
// its stencil read for the count or delta view (which cover the colour the read draws over).
void stepFrame(ShaderGl& gl, FrameViews& views, LabScene& scene, const StepShown& stepped)
{
    views.stepRows = measurePasses(scene, false,
                                   [&](const FramePassHook& marks)
                                   { renderShaderFrame(gl, scene, allPasses, marks); });
    const FramePassHook readBefore = [&](int pass, bool begin)
    {
        if (begin && pass == stepped.step)
        {
            readStencil(scene, views.stepBefore);
        }
    };
    renderShaderFrame(gl, scene, stepped.step,
                      stepped.delta && stepped.counting ? readBefore : nullptr);
    if (!stepped.counts && !stepped.delta)
    {
        return;
    }
    // The counts in the stencil are the last counted light's up to this pass.
    const std::vector<FramePass> passes = framePasses(scene);
    for (int k = 0; k < stepped.step; k++)
    {
        const FramePass& p = passes[std::size_t(k)];
        if (p.kind == FramePass::counting || p.kind == FramePass::nearStart)
        {
            scene.countedLight = p.light;
        }
    }
    readShaderMask(gl, scene, views.stepMask, views.stepCounts);
    // Back to what renderShaderFrame leaves.
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(0);
}
} // namespace

FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs)
{
    return drawShaderWindowFrame(views, scene, control, frameMs, shaderGl, makeCoreCurrent);
}

FrameResult drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                  double frameMs, ShaderGl& gl, ContextSwitch switchTo)
{
    switchTo(true);
    std::string reason;
    if (!prepareShaderGl(gl, scene, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: a shader does not build: %s\n", reason.c_str());
        std::exit(1);
    }
    // The selected light's counts first, for the views that read them; the frame drawn after
    // replaces their colour and leaves the same depths.
    const WindowViews& shown = control.windowViews;
    const StepShown stepped = stepShown(scene, control);
    if ((shown.counts && stepped.step == 0) || shown.truth)
    {
        renderShaderLightCounts(gl, scene, control.selected);
        readShaderMask(gl, scene, views.mask, views.counts);
        // A new read-back for the truth view's comparison, and none the fixed frame may keep.
        views.maskHeld = false;
        views.maskSerial++;
    }
    // The tint view counts each light alone, as the count view does the selected one.
    if (shown.tint && !shown.counts && stepped.step == 0)
    {
        views.tintMasks.assign(scene.lights.size(), {});
        std::vector<unsigned char> counts;
        for (std::size_t i = 0; i < scene.lights.size(); i++)
        {
            if (scene.lightOn[i])
            {
                renderShaderLightCounts(gl, scene, int(i));
                readShaderMask(gl, scene, views.tintMasks[i], counts);
            }
        }
    }
    if (stepped.step == 0)
    {
        renderShaderFrame(gl, scene);
    }
    else
    {
        stepFrame(gl, views, scene, stepped);
    }
    if (!shown.counts && !stepped.counts && !stepped.delta)
    {
        unsigned char colours[maxLights][3];
        for (int i = 0; i < maxLights; i++)
        {
            colours[i][0] = lightViewColours[i].r;
            colours[i][1] = lightViewColours[i].g;
            colours[i][2] = lightViewColours[i].b;
        }
        drawShaderVolumes(gl, scene, shown.volumes, colours,
                          control.volumesOfSelected ? control.selected : -1);
    }
    // Making the other context current flushes this one's commands first, in order.
    switchTo(false);
    return drawWindowOverlays(views, scene, control, frameMs);
}

FrameResult drawShaderPaneFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                                unsigned colour, unsigned depthStencil)
{
    makeCoreCurrent(true);
    if (paneFramebuffer == 0)
    {
        glGenFramebuffers(1, &paneFramebuffer);
    }
    // Attached anew each time: the panes' renderbuffers are remade, maybe with the same names,
    // when the window's size changes.
    glBindFramebuffer(GL_FRAMEBUFFER, paneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);
    FrameResult result = drawShaderWindowFrame(views, scene, control, -1.0, shaderGl, switchToPane);
    // The core context's whole frames draw into the window again.
    makeCoreCurrent(true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    makeCoreCurrent(false);
    return result;
}
