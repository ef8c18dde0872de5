// The stepper's measured passes, its read-backs between passes and its list's panel.
#include "lab/gl/stepper.h"

#include "lab/core/frame_passes.h"
#include "lab/gl/bitmap_text.h"
#include "shadow/method.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace
{
// Timer queries are core from GL 3.3, so the extension string is consulted only below that
// version. That order matters in a core profile context, where glGetString(GL_EXTENSIONS) is an
// error and returns null.
bool timerQueries()
{
    if (glVersionAtLeast(3, 3))
    {
        return true;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_timer_query");
}
} // namespace

std::vector<StepListRow> measureFramePasses(LabGl& gl, LabScene& scene, bool timed)
{
    return measurePasses(scene, timed,
                         [&](const FramePassHook& marks)
                         { renderLabFrame(gl, scene, allPasses, nullptr, nullptr, marks); });
}

// Works in two stages: draw runs the whole frame while marks opens and closes the queries, and
// only then are results read, so waiting for one pass never stalls the next one's drawing.
std::vector<StepListRow> measurePasses(const LabScene& scene, bool timed,
                                       const std::function<void(const FramePassHook&)>& draw)
{
    const std::vector<FramePass> passes = framePasses(scene);
    const std::size_t n = passes.size();
    // Narrowed once here, so the timer queries are made, begun, ended, read and deleted under the
    // same condition.
    timed = timed && timerQueries();
    std::vector<GLuint> samples(n), times(n);
    glGenQueries(GLsizei(n), samples.data());
    if (timed)
    {
        glGenQueries(GLsizei(n), times.data());
    }
    std::vector<bool> drawn(n, false);
    const FramePassHook marks = [&](int pass, bool begin)
    {
        const std::size_t k = std::size_t(pass - 1);
        // Passes count from 1, so pass 1 uses slot 0. Pass 0 becomes -1, which wraps to the
        // largest size_t, so this one test turns away numbers on both sides of the range.
        if (k >= n)
        {
            return;
        }
        if (begin)
        {
            // GL allows one active query per target, so each pass must end before the next begins;
            // samples and time are different targets and may overlap.
            glBeginQuery(GL_SAMPLES_PASSED, samples[k]);
            if (timed)
            {
                glBeginQuery(GL_TIME_ELAPSED, times[k]);
            }
            drawn[k] = true;
            return;
        }
        if (timed)
        {
            glEndQuery(GL_TIME_ELAPSED);
        }
        glEndQuery(GL_SAMPLES_PASSED);
    };
    draw(marks);

    std::vector<StepListRow> rows(n);
    for (std::size_t k = 0; k < n; k++)
    {
        rows[k].name = passName(passes[k], scene.choice.twoSided);
        rows[k].brief = passBrief(passes[k], scene.choice.twoSided);
        // A name from glGenQueries becomes a query object only once begun, and asking an unbegun
        // one for its result is a GL error. A pass that was not drawn keeps its row's default
        // figures.
        if (!drawn[k])
        {
            continue;
        }
        // Waits for the GPU: this frame is drawn once per key, not every frame.
        GLuint fragments = 0;
        glGetQueryObjectuiv(samples[k], GL_QUERY_RESULT, &fragments);
        rows[k].fragments = long(fragments);
        if (timed)
        {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(times[k], GL_QUERY_RESULT, &ns);
            // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
            rows[k].gpuMs = double(ns) * 1e-6;
        }
    }
    glDeleteQueries(GLsizei(n), samples.data());
    if (timed)
    {
        glDeleteQueries(GLsizei(n), times.data());
    }
    return rows;
}

void readStencil(const LabScene& scene, std::vector<unsigned char>& counts)
{
    counts.resize(std::size_t(scene.width) * std::size_t(scene.height));
    // Rows are packed tightly to match the buffer. With the default alignment of 4, a window 5
    // pixels wide would take 8 bytes a row and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 counts.data());
}

void drawStepList(const StepListLayout& layout, int x, int top, int width, int height, int fontSize)
{
    if (layout.lines.empty())
    {
        return;
    }
    loadWindowSpace(width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    // The early return above keeps this divisor from being zero.
    const int lineHeight = (layout.height - 2 * stepListMargin) / int(layout.lines.size());
    // Lighter than the heads-up band's: the scene under the list stays in sight.
    glColor4ub(0, 0, 0, 130);
    glRecti(x, top - layout.height, x + layout.width, top);
    for (std::size_t k = 0; k < layout.lines.size(); k++)
    {
        const StepListLine& line = layout.lines[k];
        const int lineTop = top - stepListMargin - int(k) * lineHeight;
        if (line.current)
        {
            glColor4ub(70, 70, 140, 220);
            glRecti(x, lineTop - lineHeight, x + layout.width, lineTop);
        }
        // The raster colour is taken when the position is set; a baseline 3 pixels up leaves
        // the descenders inside the line.
        const int baseline = lineTop - lineHeight + 3;
        if (line.current)
        {
            glColor3ub(255, 230, 120);
        }
        else
        {
            glColor3ub(235, 235, 235);
        }
        glRasterPos2i(x + stepListMargin, baseline);
        drawBitmapText(line.text.c_str(), fontSize);
        if (!line.figures.empty())
        {
            // Measured first, so that the figures end one margin short of the panel's right edge
            // whatever their length.
            const int w = bitmapTextLength(line.figures.c_str(), fontSize);
            glRasterPos2i(x + layout.width - stepListMargin - w, baseline);
            drawBitmapText(line.figures.c_str(), fontSize);
        }
    }

    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
