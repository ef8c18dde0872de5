// Panes side by side: in the snapshot each a single run's frame in a context of its own, in the
// window each drawn into one framebuffer object and copied to its place, then labelled.
#include "lab/gl/panes.h"

#include "lab/core/overlay_layout.h"

#include "lab/gl/bitmap_text.h"
#include "lab/gl/headless.h"
#include "lab/gl/hud.h"
#include "lab/gl/render.h"
#include "lab/gl/shader_window.h"
#include "lab/gl/snapshot.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace
{
// The scene a single run with single makes: the same but for its width and its method.
LabScene paneScene(const LabScene& start, const LabOptions& single)
{
    LabScene scene = start;
    scene.width = single.width;
    scene.choice = single.choice;
    return scene;
}

// Pane image's pixels into whole at column left, grey bytes as three equal ones.
void placePane(const SnapshotImage& pane, int left, SnapshotImage& whole)
{
    for (int y = 0; y < pane.height; y++)
    {
        for (int x = 0; x < pane.width; x++)
        {
            const std::size_t from = std::size_t(y) * std::size_t(pane.width) + std::size_t(x);
            const std::size_t to =
                std::size_t(y) * std::size_t(whole.width) + std::size_t(left + x);
            for (int c = 0; c < 3; c++)
            {
                const int channel = pane.channels == 1 ? 0 : c;
                whole.bytes[to * 3 + std::size_t(c)] =
                    pane.bytes[from * std::size_t(pane.channels) + std::size_t(channel)];
            }
        }
    }
}
} // namespace

int writePaneSnapshot(const LabScene& start, const LabOptions& options, const LabSource& source)
{
    std::vector<Pane> panes;
    std::string reason;
    if (!parsePanes(options.panes, panes, reason))
    {
        std::fprintf(stderr, "umbrascope-lab: %s\n", reason.c_str());
        return 1;
    }
    const PaneLayout layout = layoutPanes(start.width, int(panes.size()));
    SnapshotImage whole{start.width, start.height, 3, {}};
    whole.bytes.assign(std::size_t(whole.width) * std::size_t(whole.height) * 3, 0);
    for (int k = 0; k < layout.count; k++)
    {
        // A context as new as a single run's, so no state an earlier pane's frame left (a
        // depth function, a cull face) can decide a tie on an edge: the frames are not held to
        // leaving the state they found.
        // The shaders draw in a core profile context, whose state is theirs alone.
        const bool shaders = start.pipeline == Pipeline::shaders;
        if (!openHeadlessContext(reason, shaders ? GlProfile::core33 : GlProfile::compatibility))
        {
            std::fprintf(stderr, "umbrascope-lab: no GL without a window: %s\n", reason.c_str());
            return 1;
        }
        const LabOptions single = paneOptions(options, panes[std::size_t(k)], layout.width);
        if (single.choice.twoSided && !hasTwoSidedStencil())
        {
            std::fprintf(stderr,
                         "umbrascope-lab: pane %s needs OpenGL 2.0 (separate front and back "
                         "stencil operations, wrapping counts)\n",
                         panes[std::size_t(k)].name.c_str());
            return 1;
        }
        LabScene scene = paneScene(start, single);
        if (!shaders)
        {
            initLabGl(scene);
        }
        SnapshotImage image;
        if (const int status = drawSnapshot(scene, single, source, image); status != 0)
        {
            return status;
        }
        placePane(image, layout.left(k), whole);
    }
    return writeSnapshotImage(options.snapshotFile, whole);
}

namespace
{
// The pane framebuffer at width x height, made anew when the size changes.
void sizePaneTarget(WindowPanes& panes, int width, int height)
{
    if (panes.framebuffer != 0 && panes.width == width && panes.height == height)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, panes.framebuffer);
        return;
    }
    if (panes.framebuffer != 0)
    {
        glDeleteFramebuffers(1, &panes.framebuffer);
        glDeleteRenderbuffers(1, &panes.colour);
        glDeleteRenderbuffers(1, &panes.depthStencil);
    }
    glGenFramebuffers(1, &panes.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, panes.framebuffer);

    glGenRenderbuffers(1, &panes.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, panes.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, panes.colour);

    glGenRenderbuffers(1, &panes.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, panes.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              panes.depthStencil);
    panes.width = width;
    panes.height = height;
}

// The window's views that give a view pane what it shows: its read-back or its overlay.
WindowViews paneWindowViews(const WindowViews& shown, const Pane& pane)
{
    WindowViews views = shown;
    views.help = false;
    if (pane.kind == PaneKind::view)
    {
        views.counts = pane.view == View::count || pane.view == View::mask;
        views.truth = pane.view == View::diff || pane.view == View::truth;
    }
    return views;
}

// A grey image of the pane's size over the whole pane, one byte a pixel, bottom row first.
void drawGrey(const std::vector<unsigned char>& grey, int width, int height)
{
    if (grey.size() != std::size_t(width) * std::size_t(height))
    {
        return;
    }
    loadWindowSpace(width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, grey.data());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// Each pane's name along its top, on a dark band so it reads over any frame.
void drawLabels(const std::vector<Pane>& panes, const PaneLayout& layout, int width, int height)
{
    const int size = hudFontSize(width);
    const int band = lineHeightOf(size) + 4;
    loadWindowSpace(width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    for (int k = 0; k < layout.count; k++)
    {
        const std::string& name = panes[std::size_t(k)].name;
        const int left = layout.left(k);
        glColor4ub(0, 0, 0, 170);
        glRecti(left, height - band, left + bitmapTextWidth(name, size) + 8, height);

        // The raster colour is taken when the position is set.
        glColor3ub(235, 235, 235);
        glRasterPos2i(left + 4, height - band + 4);
        drawBitmapText(name.c_str(), size);
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
} // namespace

void releaseWindowPanes(WindowPanes& panes)
{
    if (panes.framebuffer != 0)
    {
        glDeleteFramebuffers(1, &panes.framebuffer);
        glDeleteRenderbuffers(1, &panes.colour);
        glDeleteRenderbuffers(1, &panes.depthStencil);
    }
    panes = WindowPanes{};
}

void drawWindowPanes(WindowPanes& panes, LabScene& shown, const LabControl& control,
                     const LabSource& source, const PanePixel* mark)
{
    const std::size_t count = control.panes.size();
    const PaneLayout layout = layoutPanes(shown.width, int(count));
    const int width = std::max(layout.width, 1);
    const int height = shown.height;
    while (panes.scenes.size() < count)
    {
        panes.scenes.push_back(shown);
        panes.views.push_back(makeFrameViews(source, shown, false));
    }

    // Behind the panes, and in the columns past the last one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    for (std::size_t k = 0; k < count && layout.width > 0; k++)
    {
        const Pane& pane = control.panes[k];
        LabScene& scene = panes.scenes[k];
        // The window's session, at the pane's width and with its method; the frame state is
        // the pane's own, as its volumes were counted by that method.
        static_cast<LabSession&>(scene) = shown;
        // The mesh as the window now has it: a scene object moved makes another.
        scene.mesh = shown.mesh;
        scene.width = width;
        if (pane.kind == PaneKind::method)
        {
            scene.choice = pane.choice;
        }
        LabControl paneControl = control;
        paneControl.hud = false;
        paneControl.windowViews = paneWindowViews(control.windowViews, pane);

        FrameViews& views = panes.views[k];
        if (paneControl.windowViews.truth && !views.rays)
        {
            // Of the mesh as it now stands, which a moved scene object leaves apart from the
            // source's.
            views.raysLater = true;
            frameRays(views, scene);
        }
        sizePaneTarget(panes, width, height);
        if (scene.pipeline == Pipeline::shaders)
        {
            drawShaderPaneFrame(views, scene, paneControl, panes.colour, panes.depthStencil);
        }
        else
        {
            drawLabFrame(views, scene, paneControl, -1.0, nullptr);
        }
        if (pane.kind == PaneKind::view && pane.view == View::mask)
        {
            drawGrey(views.mask, width, height);
        }
        else if (pane.kind == PaneKind::view && pane.view == View::truth)
        {
            drawGrey(views.truth.lit, width, height);
        }

        glBindFramebuffer(GL_READ_FRAMEBUFFER, panes.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const int left = layout.left(int(k));
        glBlitFramebuffer(0, 0, width, height, left, 0, left + width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The labels, the marks and the help over the whole window, not the last pane's viewport.
    glViewport(0, 0, shown.width, height);
    drawLabels(control.panes, layout, shown.width, height);
    if (mark)
    {
        drawPaneMarks(layout, shown.width, height, *mark);
    }
    if (control.windowViews.help)
    {
        OverlayContent content;
        content.help = helpLines();
        drawHelp(layoutOverlays(shown.width, height, content, bitmapTextWidth).help, shown.width,
                 height);
    }
}

void drawPaneMarks(const PaneLayout& layout, int windowWidth, int height, const PanePixel& mark)
{
    loadWindowSpace(windowWidth, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Pixel centres: a line through x + 0.5 covers column x alone.
    const float y = float(mark.y) + 0.5f;
    for (int k = 0; k < layout.count; k++)
    {
        const float x = float(layout.left(k) + mark.x) + 0.5f;
        glLineWidth(3.0f);
        glColor3ub(0, 0, 0);
        glBegin(GL_LINES);
        {
            glVertex2f(x - 6.0f, y);
            glVertex2f(x + 6.0f, y);
            glVertex2f(x, y - 6.0f);
            glVertex2f(x, y + 6.0f);
        }
        glEnd();

        glLineWidth(1.0f);
        glColor3ub(255, 255, 255);
        glBegin(GL_LINES);
        {
            glVertex2f(x - 5.0f, y);
            glVertex2f(x + 5.0f, y);
            glVertex2f(x, y - 5.0f);
            glVertex2f(x, y + 5.0f);
        }
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
