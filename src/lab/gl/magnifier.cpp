// A pixel and its neighbours read back and drawn again, enlarged, in the magnifier's corner.
#include "lab/gl/magnifier.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace
{
void colour(const Rgb& c) { glColor3ub(c.r, c.g, c.b); }

// The outline of the square from (x0, y0) to (x1, y1), in window pixels.
void ring(float x0, float y0, float x1, float y1)
{
    glBegin(GL_LINE_LOOP);
    {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    }
    glEnd();
}
} // namespace

void drawMagnifier(const MagnifierLayout& m, const LabScene& scene, int pixel)
{
    if (m.rect.empty() || pixel < 0 || m.cells < 1)
    {
        return;
    }
    const int px = pixel % scene.width;
    const int py = pixel / scene.width;
    const int half = m.cells / 2;

    // The window's part of the square, read into its place; the rest stays black.
    std::vector<unsigned char> cells(std::size_t(m.cells) * std::size_t(m.cells) * 3, 0);
    const int x0 = std::max(0, px - half);
    const int y0 = std::max(0, py - half);
    const int x1 = std::min(scene.width, px + half + 1);
    const int y1 = std::min(scene.height, py + half + 1);
    if (x1 > x0 && y1 > y0)
    {
        std::vector<unsigned char> read(std::size_t(x1 - x0) * std::size_t(y1 - y0) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGB, GL_UNSIGNED_BYTE, read.data());
        for (int y = y0; y < y1; y++)
        {
            std::copy_n(&read[std::size_t(y - y0) * std::size_t(x1 - x0) * 3],
                        std::size_t(x1 - x0) * 3,
                        &cells[(std::size_t(y - py + half) * std::size_t(m.cells) +
                                std::size_t(x0 - px + half)) *
                               3]);
        }
    }

    loadWindowSpace(scene.width, scene.height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    colour(magnifierBorderColour);
    glRecti(m.rect.x, m.rect.y, m.rect.x + m.rect.width, m.rect.y + m.rect.height);

    // Each pixel a zoom x zoom block, from the border's inner corner.
    glRasterPos2i(m.rect.x + 1, m.rect.y + 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(float(m.zoom), float(m.zoom));
    glDrawPixels(m.cells, m.cells, GL_RGB, GL_UNSIGNED_BYTE, cells.data());
    glPixelZoom(1.0f, 1.0f);

    // Lines through pixel centres: the middle cell's ring just inside it, the frame's pixel's
    // a pixel outside it.
    colour(magnifierRingColour);
    const float cx = float(m.rect.x + 1 + half * m.zoom);
    const float cy = float(m.rect.y + 1 + half * m.zoom);
    ring(cx + 0.5f, cy + 0.5f, cx + float(m.zoom) - 0.5f, cy + float(m.zoom) - 0.5f);
    ring(float(px) - 1.5f, float(py) - 1.5f, float(px) + 2.5f, float(py) + 2.5f);

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
