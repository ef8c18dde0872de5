// The lab's headless snapshot: a framebuffer object, one frame, its read-back and its PNG.
#include "lab/snapshot.h"

#include "image/png.h"
#include "truth/truth.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace
{
// Draws the chosen view into an offscreen framebuffer and writes it as an image file.
// writeSnapshot opens the target first, because all later drawing and reading goes to the bound
// framebuffer. It casts the reference image where the view needs one, then either draws whole
// frames, writes the reference alone, or counts one light's volume and works from the mask and
// counts read back. It returns 0 once the file is written, or 1 after a message on stderr.
std::vector<unsigned char> readColour(int width, int height)
{
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    // GL pads rows to 4 bytes by default: at width 5 a row of 15 bytes would take 16, and the read
    // would run past the vector.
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

// Needs a current GL context. The new framebuffer stays bound on return, which is what sends the
// later passes and read-backs to it.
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
    // Counting needs both parts at once: volumes are tested against the depth and counted in the
    // stencil, and readLightMask reads both back.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);

    // A size that GL refuses leaves an attachment without storage, which shows up here as
    // incomplete.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The state set by initLabGl must be in place, and options.maskLight must be a valid index into
// the scene's lights.
int writeSnapshot(LabScene& scene, const LabOptions& options, const Mesh& truthMesh,
                  Orientation orientation)
{
    const int w = scene.width;
    const int h = scene.height;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    const int light = options.maskLight;

    if (!openOffscreenTarget(w, h))
    {
        std::fprintf(stderr, "umbrascope-lab: no offscreen framebuffer of %dx%d on this GL\n", w,
                     h);
        return 1;
    }

    TruthImage truth;
    // Only these two views use the ray caster, so the others cannot fail on its setup.
    if (options.view == View::truth || options.view == View::diff)
    {
        const TruthScenePtr rays = makeTruthScene(truthMesh, orientation);
        if (!rays)
        {
            std::fprintf(stderr, "umbrascope-lab: the ray caster could not be set up\n");
            return 1;
        }
        truth = castTruth(*rays, scene.camera, w, h, scene.lights[std::size_t(light)]);
    }

    bool written = false;
    std::string reason;
    const std::string& path = options.snapshotFile;
    if (options.view == View::shaded)
    {
        // The second frame is the steady one, as in a window that keeps drawing.
        renderLabFrame(scene);
        renderLabFrame(scene);
        written = writePngRgb(path, w, h, readColour(w, h), &reason);
    }
    else if (options.view == View::truth)
    {
        written = writeGrey(path, scene, truth.lit, &reason);
    }
    else
    {
        // This order matters: the first call leaves depth and stencil behind and records
        // countedLight, which readLightMask uses to find the light.
        renderLightCounts(scene, light);
        std::vector<unsigned char> mask, counts;
        readLightMask(scene, mask, counts);

        if (options.view == View::mask)
        {
            written = writeGrey(path, scene, mask, &reason);
        }
        else if (options.view == View::count)
        {
            std::vector<unsigned char> rgb(pixels * 3);
            for (std::size_t p = 0; p < pixels; p++)
            {
                // A count alone does not tell whether a surface was drawn at the pixel. The mask
                // does, and empty pixels come out black.
                countColour(counts[p], mask[p] != maskUnseen, &rgb[p * 3]);
            }
            written = writePngRgb(path, w, h, rgb, &reason);
        }
        else
        {
            std::vector<unsigned char> rgb(pixels * 3);
            long differ = 0;
            for (std::size_t p = 0; p < pixels; p++)
            {
                // The bytes must match exactly. A differing pixel becomes magenta, 255 0 255, and
                // an agreeing one keeps its mask value as grey.
                const bool wrong = mask[p] != truth.lit[p];
                differ += wrong;
                rgb[p * 3 + 0] = wrong ? 255 : mask[p];
                rgb[p * 3 + 1] = wrong ? 0 : mask[p];
                rgb[p * 3 + 2] = wrong ? 255 : mask[p];
            }
            const long inside = disagreements(mask, truth, true);
            // The figures are only reported: 36 differing pixels of 600x600 print as 0.01%, and
            // the return value does not depend on them.
            std::fprintf(stderr, "diff: %ld pixels differ (%.2f%%), %ld off the boundaries\n",
                         differ, 100.0 * double(differ) / double(pixels), inside);
            written = writePngRgb(path, w, h, rgb, &reason);
        }
    }

    if (!written)
    {
        std::fprintf(stderr, "umbrascope-lab: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}
