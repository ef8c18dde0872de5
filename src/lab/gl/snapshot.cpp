// The lab's headless snapshot: a framebuffer object, one frame, its read-back and its PNG.
#include "lab/gl/snapshot.h"

#include "image/png.h"
#include "lab/core/hud_text.h"
#include "lab/core/input.h"
#include "lab/gl/frame.h"
#include "lab/gl/headless.h"
#include "lab/gl/markers.h"
#include "lab/gl/pixel_stories.h"
#include "lab/gl/render.h"
#include "lab/gl/shader_frame.h"
#include "lab/gl/shader_window.h"
#include "truth/truth.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace
{
std::vector<unsigned char> readColour(int width, int height)
{
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

} // namespace

bool openOffscreenTarget(int width, int height)
{
    // Any size up to 8192 works whatever the screen, and no window's pixels are needed.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    GLuint depthStencil = 0;
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);

    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

namespace
{
// The shader pipeline's window frame draws in two contexts, as in the window: the core one
// the shaders count and shade in, and a compatibility one sharing its renderbuffers for the
// overlays, each with a framebuffer object of its own over that one storage.
void* coreContext = nullptr;
void* overlayContext = nullptr;

bool switchSnapshotContext(bool core)
{
    // A shared renderbuffer holds one context's drawing for the other once it is finished.
    glFinish();
    return makeHeadlessCurrent(core ? coreContext : overlayContext);
}

// With the core context current and its offscreen target bound: the overlays' context made
// and left current, its framebuffer over the same renderbuffers, the lab's fixed state set.
bool openOverlayContext(const LabScene& scene, std::string& reason)
{
    GLint colour = 0;
    GLint depthStencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &colour);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depthStencil);
    coreContext = currentHeadlessContext();
    if (!openHeadlessContext(reason, GlProfile::compatibility, &overlayContext, coreContext))
    {
        return false;
    }

    // Framebuffer objects are never shared: this context's own, over the shared storage.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              GLuint(colour));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              GLuint(depthStencil));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        reason = "the overlays' context cannot draw into the shaders' renderbuffers";
        return false;
    }
    initLabGl(scene);
    return true;
}

// The window's frame with the options' views, as the window would show it with those keys
// pressed: the second frame, the steady one. In the shader pipeline, the window's shader
// frame; returns with the overlays' context current. With stories, the inspector drawn over it
// as the window draws it at the inspected pixel.
std::vector<unsigned char> windowFrame(LabScene& scene, const LabOptions& options,
                                       const LabSource& source, ShaderGl& shaderGl, bool& castable,
                                       const std::vector<PixelStory>& stories)
{
    LabControl control = makeLabControl(scene, source.scale, true);
    control.selected = options.maskLight;
    control.windowViews = options.windowViews;
    control.step = options.step;
    control.magnifier = options.magnify;

    const bool truth = options.windowViews.truth;
    FrameViews views = makeFrameViews(source, scene, truth);
    castable = !truth || views.rays;
    if (options.inspectX >= 0)
    {
        for (const PixelStory& story : stories)
        {
            const std::vector<std::string> lines = storyLines(story);
            views.story.insert(views.story.end(), lines.begin(), lines.end());
        }
    }
    FrameResult frame;
    for (int k = 0; k < 2; k++)
    {
        if (scene.pipeline == Pipeline::shaders)
        {
            frame =
                drawShaderWindowFrame(views, scene, control, -1.0, shaderGl, switchSnapshotContext);
        }
        else
        {
            frame = drawLabFrame(views, scene, control, -1.0, nullptr);
        }
    }
    if (options.inspectX >= 0)
    {
        drawInspector(scene, {options.inspectX, options.inspectY}, stories, frame.overlays.story);
    }
    return readColour(scene.width, scene.height);
}
} // namespace

int drawSnapshot(LabScene& scene, const LabOptions& options, const LabSource& source,
                 SnapshotImage& image)
{
    const int w = scene.width;
    const int h = scene.height;
    const int light = options.maskLight;

    if (!openOffscreenTarget(w, h))
    {
        std::fprintf(stderr, "umbrascope-lab: no offscreen framebuffer of %dx%d on this GL\n", w,
                     h);
        return 1;
    }
    image = SnapshotImage{w, h, 3, {}};
    std::vector<unsigned char>& out = image.bytes;
    const char* const noCaster = "umbrascope-lab: the ray caster could not be set up\n";

    TruthImage truth;
    if (options.view == View::truth || options.view == View::diff)
    {
        const TruthScenePtr rays = makeTruthScene(source.mesh, source.report.orientation);
        if (!rays)
        {
            std::fputs(noCaster, stderr);
            return 1;
        }
        truth = castTruth(*rays, scene.camera, w, h, scene.lights[std::size_t(light)]);
    }

    // The GL objects of this context's frame; the window's view has its own with its views.
    LabGl gl;
    std::string reason;
    // The shader pipeline draws the frame and one light's counts here; the window's views
    // through the window's shader frame.
    const bool shaders = scene.pipeline == Pipeline::shaders;
    ShaderGl shaderGl;
    if (shaders && !prepareShaderGl(shaderGl, scene, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: a shader does not build: %s\n", reason.c_str());
        return 1;
    }

    // The inspected pixel's stories first, each light counted alone; the view is drawn after,
    // from its own ambient pass, and marked at the pixel.
    const bool inspect = options.inspectX >= 0;
    std::vector<PixelStory> stories;
    if (inspect)
    {
        const TruthScenePtr rays = makeTruthScene(source.mesh, source.report.orientation);
        stories = inspectPixels(gl, scene, rays.get(), {{options.inspectX, options.inspectY}});
        for (const PixelStory& story : stories)
        {
            std::printf("%s\n", storyJson(story).c_str());
        }
        std::fflush(stdout);
    }
    if (options.view == View::shaded)
    {
        // The second frame is the steady one, as in a window that keeps drawing.
        for (int frame = 0; frame < 2; frame++)
        {
            if (shaders)
            {
                renderShaderFrame(shaderGl, scene);
            }
            else
            {
                renderLabFrame(gl, scene);
            }
        }
        out = readColour(w, h);
    }
    else if (options.view == View::window)
    {
        if (shaders && !openOverlayContext(scene, reason))
        {
            std::fprintf(stderr, "umbrascope-lab: no context for the overlays: %s\n",
                         reason.c_str());
            return 1;
        }
        bool castable = true;
        const std::vector<unsigned char> rgb =
            windowFrame(scene, options, source, shaderGl, castable, stories);
        if (!castable)
        {
            std::fputs(noCaster, stderr);
            return 1;
        }
        out = rgb;
    }
    else if (options.view == View::truth)
    {
        image.channels = 1;
        out = truth.lit;
    }
    else
    {
        std::vector<unsigned char> mask, counts;
        if (shaders)
        {
            renderShaderLightCounts(shaderGl, scene, light);
            readShaderMask(shaderGl, scene, mask, counts);
        }
        else
        {
            renderLightCounts(gl, scene, light);
            readLightMask(scene, mask, counts);
        }

        if (options.view == View::mask)
        {
            image.channels = 1;
            out = mask;
        }
        else if (options.view == View::count)
        {
            // As the window's count view shows them: the mesh's outline over the counts, at
            // the depths the counting's ambient pass left.
            glCullFace(GL_BACK);
            glDisable(GL_STENCIL_TEST);
            ImageTexture texture;
            drawCountImage(texture, scene, mask, counts);
            drawMeshOutline(scene);
            releaseImage(texture);
            out = readColour(w, h);
        }
        else
        {
            // The mask in grey, magenta wherever it differs from truth.
            const TruthComparison comparison = compareWithTruth(mask, truth);
            const std::size_t pixels = mask.size();
            std::vector<unsigned char> rgb(pixels * 3);
            for (std::size_t p = 0; p < pixels; p++)
            {
                const bool wrong = comparison.overlay[p * 4 + 3] != 0;
                rgb[p * 3 + 0] = wrong ? 255 : mask[p];
                rgb[p * 3 + 1] = wrong ? 0 : mask[p];
                rgb[p * 3 + 2] = wrong ? 255 : mask[p];
            }
            std::fprintf(stderr, "diff: %s (%.2f%%), %ld off the boundaries\n",
                         countOf(comparison.differ, "pixel differs", "pixels differ").c_str(),
                         100.0 * double(comparison.differ) / double(pixels),
                         comparison.offBoundary);
            const std::string first = firstDifferencesLine(comparison.offBoundaryPixels, w);
            if (!first.empty())
            {
                std::fprintf(stderr, "diff: %s\n", first.c_str());
            }
            out = rgb;
        }
    }
    // The window's view has the inspector, its ring included, drawn over it as the window
    // draws it; any other is marked here.
    if (inspect && options.view != View::window)
    {
        markPixel(out, w, h, image.channels, options.inspectX, options.inspectY);
    }
    return 0;
}

int writeSnapshot(LabScene& scene, const LabOptions& options, const LabSource& source)
{
    SnapshotImage image;
    if (const int status = drawSnapshot(scene, options, source, image); status != 0)
    {
        return status;
    }
    return writeSnapshotImage(options.snapshotFile, image);
}

int writeSnapshotImage(const std::string& path, const SnapshotImage& image)
{
    std::string reason;
    const bool written = image.channels == 1
                             ? writePngGrey(path, image.width, image.height, image.bytes, &reason)
                             : writePngRgb(path, image.width, image.height, image.bytes, &reason);
    if (!written)
    {
        std::fprintf(stderr, "umbrascope-lab: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}
