// The shader pipeline's frame in the window: drawn in the core context, overlaid in the window's.
#include "lab/gl/shader_window.h"

#include "lab/gl/glx_core.h"
#include "lab/gl/shader_frame.h"

#include <cstdio>
#include <cstdlib>

namespace
{
ShaderGl shaderGl;
} // namespace

void drawShaderWindowFrame(FrameViews& views, LabScene& scene, const LabControl& control,
                           double frameMs)
{
    makeCoreCurrent(true);
    std::string reason;
    if (!prepareShaderGl(shaderGl, scene, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: a shader does not build: %s\n", reason.c_str());
        std::exit(1);
    }
    renderShaderFrame(shaderGl, scene);
    // Making the other context current flushes this one's commands first, in order.
    makeCoreCurrent(false);
    drawWindowOverlays(views, scene, control, frameMs);
}
