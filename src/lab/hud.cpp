// The heads-up text's drawing with GLUT's bitmap font.
#include "lab/hud.h"

#include "lab/bitmap_text.h"
#include "lab/render.h"

#include <GL/gl.h>

namespace
{
// Lays translucent dark panels with light text over the window, in fixed-function GL. drawHud and
// drawHelp both load window space, switch the state with beginPanel, fill a rectangle, write their
// rows through text and end with endPanel. Three rows of 14 plus a margin of 4 give 46, which is
// hudHeight, so a change here must be matched there.
constexpr int lineHeight = 14;

void beginPanel()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

// Sets fixed values instead of saved ones, so callers must arrive with culling, depth test and
// lighting on and blending off.
void endPanel()
{
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void text(int x, int y, const std::string& s)
{
    // The raster colour is taken when the position is set.
    glColor3ub(235, 235, 235);
    glRasterPos2i(x, y);
    drawBitmapText(s.c_str());
}
} // namespace

void drawHud(const std::array<std::string, 3>& lines, int width, int height)
{
    loadWindowSpace(width, height);
    beginPanel();

    glColor4ub(0, 0, 0, 170);
    glRecti(0, 0, width, hudHeight);

    // y grows upwards: the baselines are 32, 18 and 4, so lines[0] is on top.
    text(6, 4 + 2 * lineHeight, lines[0]);
    text(6, 4 + lineHeight, lines[1]);
    text(6, 4, lines[2]);

    endPanel();
}

void drawHelp(int width, int height)
{
    static const char* const lines[] = {
        "keys (lights are numbered from 0: L0 is light 0)",
        "left drag: orbit    right or shift + left drag: pan",
        "wheel, + and -: zoom    r: camera back to the start",
        "1 - 4: light 0 - 3 on or off    l: select the next light",
        "arrows: move it in x and z    Page Up / Page Down: in y",
        "m: method zpass, zfail, auto    t: two-sided stencil",
        "v: volumes off, as lines, filled (blue zpass, orange zfail)",
        "s: silhouette edges of the selected light (red: open edges)",
        "c: its stencil counts    g: where it differs from ray-cast truth",
        "   (truth counts leave out boundary pixels, shown dim)",
        "n: the frame pass by pass, one more each press, then live",
        "h: this help    f: frame rate in the title    q, Esc: quit",
    };
    const int rows = int(sizeof lines / sizeof lines[0]);
    // Twelve rows give 12 * 14 + 10 = 178 pixels.
    const int panelHeight = rows * lineHeight + 10;

    loadWindowSpace(width, height);
    beginPanel();

    glColor4ub(0, 0, 0, 190);
    glRecti(0, height - panelHeight, 430, height);

    // The first baseline is height - 15 and the twelfth height - 169, 9 pixels above the panel's
    // lower edge.
    int y = height - 4 - lineHeight + 3;
    for (const char* line : lines)
    {
        text(8, y, line);
        y -= lineHeight;
    }

    endPanel();
}
