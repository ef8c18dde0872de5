// The lab's headless snapshot: a framebuffer object, one frame, its read-back and its PNG.
#include "lab/gl/snapshot.h"

#include "image/png.h"
#include "lab/core/hud_text.h"
#include "lab/core/input.h"
#include "lab/gl/frame.h"
#include "lab/gl/inspect_pixels.h"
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

bool writeGrey(const std::string& path, const LabScene& scene,
               const std::vector<unsigned char>& grey, std::string* reason)
{
    return writePngGrey(path, scene.width, scene.height, grey, reason);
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
// The window's frame with the options' views, as the window would show it with those keys
// pressed: the second frame, the steady one.
// With stories, the inspector drawn over it as the window draws it at the inspected pixel.
std::vector<unsigned char> windowFrame(LabScene& scene, const LabOptions& options,
                                       const LabSource& source, bool& castable,
                                       const std::vector<PixelStory>& stories)
{
    LabControl control = makeLabControl(scene, source.scale, true);
    control.selected = options.maskLight;
    control.windowViews = options.windowViews;
    control.step = options.step;

    const bool truth = options.windowViews.truth;
    FrameViews views = makeFrameViews(source, scene, truth);
    castable = !truth || views.rays;
    drawLabFrame(views, scene, control, -1.0, nullptr);
    drawLabFrame(views, scene, control, -1.0, nullptr);
    if (options.inspectX >= 0)
    {
        const int band = control.hud ? hudBandHeight(3, hudFontSize(scene.width)) : 0;
        drawInspector(scene, {options.inspectX, options.inspectY}, stories, true, band);
    }
    return readColour(scene.width, scene.height);
}
} // namespace

int writeSnapshot(LabScene& scene, const LabOptions& options, const LabSource& source)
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
    const auto marked = [&](std::vector<unsigned char> image, int channels)
    {
        if (inspect)
        {
            markPixel(image, w, h, channels, options.inspectX, options.inspectY);
        }
        return image;
    };
    bool written = false;
    std::string reason;
    const std::string& path = options.snapshotFile;
    if (options.view == View::shaded)
    {
        // The second frame is the steady one, as in a window that keeps drawing.
        renderLabFrame(gl, scene);
        renderLabFrame(gl, scene);
        written = writePngRgb(path, w, h, marked(readColour(w, h), 3), &reason);
    }
    else if (options.view == View::window)
    {
        bool castable = true;
        const std::vector<unsigned char> rgb =
            windowFrame(scene, options, source, castable, stories);
        if (!castable)
        {
            std::fputs(noCaster, stderr);
            return 1;
        }
        // The inspector, its ring included, is drawn over the window's frame as the window draws
        // it.
        written = writePngRgb(path, w, h, rgb, &reason);
    }
    else if (options.view == View::truth)
    {
        written = writeGrey(path, scene, marked(truth.lit, 1), &reason);
    }
    else
    {
        renderLightCounts(gl, scene, light);
        std::vector<unsigned char> mask, counts;
        readLightMask(scene, mask, counts);

        if (options.view == View::mask)
        {
            written = writeGrey(path, scene, marked(mask, 1), &reason);
        }
        else if (options.view == View::count)
        {
            written = writePngRgb(path, w, h, marked(countImage(mask, counts), 3), &reason);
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
            written = writePngRgb(path, w, h, marked(rgb, 3), &reason);
        }
    }

    if (!written)
    {
        std::fprintf(stderr, "umbrascope-lab: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}
