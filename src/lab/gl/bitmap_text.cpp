// The glyphs of freeglut's own font table, drawn with glBitmap by the lab itself, since
// freeglut's drawing functions end the process unless glutInit (which needs X) came first.
#include "lab/gl/bitmap_text.h"

#include <GL/gl.h>

#include <algorithm>

extern "C"
{
    // The layout of freeglut's font record (3.x): a name, the number of characters, the line
    // height, one glyph per character (its width, then its rows bottom first, each row padded
    // to whole bytes) and the glyphs' origin.
    struct FreeglutFont
    {
        const char* name;
        int quantity;
        int height;
        const GLubyte** characters;
        float xorig;
        float yorig;
    };
    extern FreeglutFont fgFontHelvetica10;
    extern FreeglutFont fgFontHelvetica12;
    extern FreeglutFont fgFontHelvetica18;
}

namespace
{
const FreeglutFont& fontOfSize(int size)
{
    return size <= 10 ? fgFontHelvetica10 : size <= 12 ? fgFontHelvetica12 : fgFontHelvetica18;
}
} // namespace

void drawBitmapText(const char* text, int size)
{
    const FreeglutFont& font = fontOfSize(size);
    if (!text || !*text)
    {
        return;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    float x = 0.0f;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++)
    {
        if (*c == '\n')
        {
            glBitmap(0, 0, 0.0f, 0.0f, -x, float(-font.height), nullptr);
            x = 0.0f;
            continue;
        }
        if (int(*c) >= font.quantity)
        {
            continue;
        }
        const GLubyte* glyph = font.characters[*c];
        glBitmap(glyph[0], font.height, font.xorig, font.yorig, float(glyph[0]), 0.0f, glyph + 1);
        x += float(glyph[0]);
    }

    glPopClientAttrib();
}

int bitmapTextLength(const char* text, int size)
{
    const FreeglutFont& font = fontOfSize(size);
    int widest = 0;
    int width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); c && *c; c++)
    {
        if (*c == '\n')
        {
            width = 0;
            continue;
        }
        if (int(*c) < font.quantity)
        {
            width += font.characters[*c][0];
            widest = std::max(widest, width);
        }
    }
    return widest;
}
