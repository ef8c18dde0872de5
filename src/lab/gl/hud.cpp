// The heads-up text's drawing, in freeglut's bitmap fonts drawn by the lab itself (a snapshot
// has no GLUT).
#include "lab/gl/hud.h"

#include "lab/core/input.h"
#include "lab/gl/bitmap_text.h"
#include "lab/gl/render.h"

#include <GL/gl.h>

#include <algorithm>

namespace
{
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

    int y = 4 + lineHeight * (int(lines.size()) - 1);
    for (const std::string& line : lines)
    {
        text(6, y, line, size);
        y -= lineHeight;
    }

    endPanel();
}

void drawHelp(int width, int height)
{
    const std::vector<std::string> lines = helpLines();
    const int size = hudFontSize(width);
    const int lineHeight = lineHeightOf(size);
    // As many columns as it takes to keep clear of the bottom line.
    const int room = height - hudBandHeight(3, size) - 10;
    const int perColumn = std::max(1, std::min(int(lines.size()), room / lineHeight));
    const int columns = (int(lines.size()) + perColumn - 1) / perColumn;

    std::vector<int> left = {0};
    for (int c = 0; c < columns; c++)
    {
        int widest = 0;
        for (int k = c * perColumn; k < std::min(int(lines.size()), (c + 1) * perColumn); k++)
        {
            widest = std::max(widest, bitmapTextWidth(lines[std::size_t(k)], size));
        }
        left.push_back(left.back() + widest + 16);
    }
    const int panelHeight = perColumn * lineHeight + 10;

    loadWindowSpace(width, height);
    beginPanel();

    glColor4ub(0, 0, 0, 190);
    glRecti(0, height - panelHeight, left.back(), height);

    for (std::size_t k = 0; k < lines.size(); k++)
    {
        const int column = int(k) / perColumn;
        const int row = int(k) % perColumn;
        text(left[std::size_t(column)] + 8, height - 4 - lineHeight + 3 - row * lineHeight,
             lines[k], size);
    }

    endPanel();
}
