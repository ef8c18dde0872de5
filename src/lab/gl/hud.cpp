// The heads-up text's drawing, in freeglut's bitmap fonts drawn by the lab itself (a snapshot
// has no GLUT).
#include "lab/gl/hud.h"

#include "lab/gl/bitmap_text.h"
#include "lab/gl/render.h"

#include <GL/gl.h>

namespace
{
// Sets the state a panel is blended in. Nothing is saved: endPanel sets fixed values, so callers
// must arrive with lighting, depth test and culling on and blending off.
void beginPanel()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void endPanel()
{
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void text(int x, int y, const std::string& s, int size)
{
    // The raster colour is taken when the position is set.
    glColor3ub(235, 235, 235);
    glRasterPos2i(x, y);
    drawBitmapText(s.c_str(), size);
}
} // namespace

int bitmapTextWidth(const std::string& s, int fontSize)
{
    return bitmapTextLength(s.c_str(), fontSize);
}

void drawHud(const std::vector<std::string>& lines, int width, int height)
{
    const int size = hudFontSize(width);
    const int lineHeight = lineHeightOf(size);
    loadWindowSpace(width, height);
    beginPanel();

    glColor4ub(0, 0, 0, 170);
    glRecti(0, 0, width, hudBandHeight(int(lines.size()), size));

    // The first line goes on top: with 3 lines of height 15, y runs 34, 19, 4, the last line
    // sitting 4 pixels above the window's bottom.
    int y = 4 + lineHeight * (int(lines.size()) - 1);
    for (const std::string& line : lines)
    {
        text(6, y, line, size);
        y -= lineHeight;
    }

    endPanel();
}

void drawHelp(const HelpLayout& help, int width, int height)
{
    if (help.rect.empty())
    {
        return;
    }
    loadWindowSpace(width, height);
    beginPanel();

    const PixelRect& r = help.rect;
    glColor4ub(0, 0, 0, 190);
    glRecti(r.x, r.y, r.x + r.width, r.y + r.height);

    for (std::size_t k = 0; k < help.lines.size(); k++)
    {
        const int column = int(k) / help.perColumn;
        const int row = int(k) % help.perColumn;
        // columnLeft is measured from the window's left edge, so r.x is not added.
        text(help.columnLeft[std::size_t(column)] + 8,
             r.y + r.height - 4 - help.lineHeight + 3 - row * help.lineHeight, help.lines[k],
             help.font);
    }

    endPanel();
}
