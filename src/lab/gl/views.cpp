// The volume, silhouette, count and truth views, drawn over the frame renderLabFrame left.
#include "lab/gl/views.h"

#include "lab/core/tint.h"
#include "lab/core/volume_outline.h"
#include "lab/gl/bitmap_text.h"
#include "lab/gl/markers.h"

#include <GL/gl.h>

#include <iterator>

namespace
{
void colour(const Rgb& c, unsigned char alpha = 255) { glColor4ub(c.r, c.g, c.b, alpha); }

// Flat colours, no culling, no depth writes: what every overlay draws with.
void beginOverlay()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void endOverlay()
{
    glEnableClientState(GL_NORMAL_ARRAY);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

static_assert(sizeof(GLuint) == sizeof(unsigned), "texture names are GLuint");

// pixels null: the texture already holds the image at this size.
void drawImage(ImageTexture& t, int width, int height, GLenum format, const unsigned char* pixels)
{
    if (t.name == 0)
    {
        glGenTextures(1, &t.name);
    }
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (pixels && (t.width != width || t.height != height))
    {
        // Nearest texels, and a quad over exactly the viewport: texel (x, y) is pixel (x, y).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE,
                     pixels);
        t.width = width;
        t.height = height;
        t.holds = 0;
    }
    else if (pixels)
    {
        t.holds = 0;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    }

    loadWindowSpace(width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);

    glBegin(GL_QUADS);
    {
        glTexCoord2f(0.0f, 0.0f);
        glVertex2i(0, 0);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2i(width, 0);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2i(width, height);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2i(0, height);
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

} // namespace

void drawVolumes(const LabScene& scene, VolumeView view, int only)
{
    if (view == VolumeView::off)
    {
        return;
    }
    loadLabCamera(scene);
    beginOverlay();

    // Filled sides show what lies behind them; depth-fail's are dotted, its lines dashed.
    GLubyte dots[128]; // 32 rows of 32 bits: a checkerboard of single pixels
    for (int row = 0; row < 32; row++)
    {
        for (int k = 0; k < 4; k++)
        {
            dots[row * 4 + k] = row % 2 ? 0x55 : 0xaa;
        }
    }
    glPolygonStipple(dots);
    glLineStipple(1, 0x0f0f);
    if (view == VolumeView::filled)
    {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }

    // Drawn as they were counted: with a finite far plane their far ends are clamped, not cut.
    if (scene.farPlane == FarPlane::clamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }
    std::vector<float> outline;
    for (std::size_t i = 0; i < scene.lights.size() && i < std::size_t(maxLights); i++)
    {
        if (!scene.lightOn[i] || (only >= 0 && int(i) != only))
        {
            continue;
        }
        const LightVolume& volume = scene.volumes[i];
        const bool dashed = scene.countedWith[i].depth == Depth::fail;
        colour(lightViewColours[i], view == VolumeView::lines ? 255 : 77);

        if (view == VolumeView::lines)
        {
            // The silhouette and the outline of the sides: every side's edges would cover a
            // smooth mesh's volume in lines.
            outline = volumeOutline(scene.mesh->shadow.positions, volume.silhouette,
                                    scene.lights[i], scene.camera.eye, volume.reach);
            if (dashed)
            {
                glEnable(GL_LINE_STIPPLE);
            }
            glVertexPointer(4, GL_FLOAT, 0, outline.data());
            glDrawArrays(GL_LINES, 0, GLsizei(outline.size() / 4));
            glDisable(GL_LINE_STIPPLE);
        }
        else
        {
            if (dashed)
            {
                glEnable(GL_POLYGON_STIPPLE);
            }
            glVertexPointer(4, GL_FLOAT, 0, volume.sides.data());
            glDrawArrays(GL_QUADS, 0, GLsizei(volume.sides.size() / 4));
            glDisable(GL_POLYGON_STIPPLE);
        }
    }

    glDisable(GL_DEPTH_CLAMP);
    glDisable(GL_BLEND);
    endOverlay();
}

std::vector<int> openEdges(const ShadowMesh& mesh)
{
    std::vector<int> open;
    for (std::size_t e = 0; e < mesh.edges.size(); e++)
    {
        const EdgeFaces& edge = mesh.edges[e];
        // Sheets list every side: an edge of one polygon is open, a non-manifold one is not.
        const bool one = mesh.edgeSideStarts.empty()
                             ? edge.faceB == -1
                             : mesh.edgeSideStarts[e + 1] - mesh.edgeSideStarts[e] == 1;
        if (one)
        {
            open.insert(open.end(), {edge.v0, edge.v1});
        }
    }
    return open;
}

void drawSilhouettes(const LabScene& scene, const LightVolume& volume, const std::vector<int>& open)
{
    loadLabCamera(scene);
    beginOverlay();
    glDisable(GL_DEPTH_TEST);

    // Indexed straight into the mesh's positions: the very points the volume grows from.
    glVertexPointer(3, GL_FLOAT, 0, scene.mesh->shadow.positions.data());

    // A dark edge first, so the lines read on a surface lit in their own colour.
    glLineWidth(silhouetteWidth + 2.0f);
    colour(silhouetteEdgeColour);
    glDrawElements(GL_LINES, GLsizei(volume.silhouette.size()), GL_UNSIGNED_INT,
                   volume.silhouette.data());
    glLineWidth(silhouetteWidth);
    colour(silhouetteColour);
    glDrawElements(GL_LINES, GLsizei(volume.silhouette.size()), GL_UNSIGNED_INT,
                   volume.silhouette.data());

    // On sheets, an edge extruded more than once is drawn twice as thick.
    std::vector<int> multiple;
    for (std::size_t e = 0; e < volume.multiplicity.size(); e++)
    {
        if (volume.multiplicity[e] > 1)
        {
            multiple.insert(multiple.end(),
                            {volume.silhouette[2 * e], volume.silhouette[2 * e + 1]});
        }
    }
    if (!multiple.empty())
    {
        glLineWidth(2.0f * silhouetteWidth);
        glDrawElements(GL_LINES, GLsizei(multiple.size()), GL_UNSIGNED_INT, multiple.data());
        glLineWidth(silhouetteWidth);
    }

    colour(openEdgeColour);
    glDrawElements(GL_LINES, GLsizei(open.size()), GL_UNSIGNED_INT, open.data());

    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
    endOverlay();
}

std::vector<unsigned char> countImage(const std::vector<unsigned char>& mask,
                                      const std::vector<unsigned char>& counts)
{
    std::vector<unsigned char> rgb(counts.size() * 3);
    for (std::size_t p = 0; p < counts.size(); p++)
    {
        countColour(counts[p], mask[p] != maskUnseen, &rgb[p * 3]);
    }
    return rgb;
}

void releaseImage(ImageTexture& t)
{
    if (t.name != 0)
    {
        glDeleteTextures(1, &t.name);
    }
    t = ImageTexture{};
}

void drawCountImage(ImageTexture& texture, const LabScene& scene,
                    const std::vector<unsigned char>& mask,
                    const std::vector<unsigned char>& counts, unsigned long stamp)
{
    const bool held = stamp != 0 && texture.holds == stamp && texture.width == scene.width &&
                      texture.height == scene.height;
    drawImage(texture, scene.width, scene.height, GL_RGB,
              held ? nullptr : countImage(mask, counts).data());
    texture.holds = stamp;
}

void drawWindowImage(ImageTexture& texture, const LabScene& scene,
                     const std::vector<unsigned char>& rgb)
{
    drawImage(texture, scene.width, scene.height, GL_RGB, rgb.data());
    // No longer the counts any stamp names.
    texture.holds = 0;
}

void drawTintImage(ImageTexture& texture, const LabScene& scene,
                   const std::vector<std::vector<unsigned char>>& masks)
{
    std::vector<unsigned char> rgb(std::size_t(scene.width) * std::size_t(scene.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.width, scene.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const std::vector<Rgb> colours(std::begin(lightViewColours), std::end(lightViewColours));
    drawImage(texture, scene.width, scene.height, GL_RGB, tintShadows(rgb, masks, colours).data());
}

void drawCountLegend(const LegendLayout& legend, int width, int height)
{
    if (legend.rect.empty())
    {
        return;
    }
    const PixelRect& r = legend.rect;
    const int top = r.y + r.height;

    loadWindowSpace(width, height);
    beginOverlay();
    glDisable(GL_DEPTH_TEST);

    // A dark panel, so the labels read over any colour.
    glColor3ub(20, 20, 24);
    glRecti(r.x, r.y, r.x + r.width, top);

    glColor3ub(230, 230, 230);
    glRasterPos2i(r.x + 6, top - legend.row);
    drawBitmapText(legend.title.c_str(), legend.font);

    for (int k = 0; k < int(legend.labels.size()); k++)
    {
        const LegendEntry& e = legendEntries[k];
        const int x = r.x + 6 + k / legend.rowsPerColumn * legend.column;
        const int y = top - legend.row * (k % legend.rowsPerColumn + 2);
        unsigned char rgb[3];
        countColour(e.count, e.surface, rgb);
        glColor3ubv(rgb);
        glRecti(x, y - 2, x + legend.swatch, y - 2 + legend.swatch);
        // A black swatch needs an outline to be seen on the dark panel.
        glColor3ub(120, 120, 120);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glRecti(x, y - 2, x + legend.swatch, y - 2 + legend.swatch);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        // The raster colour is taken when the position is set.
        glColor3ub(230, 230, 230);
        glRasterPos2i(x + legend.swatch + 6, y);
        drawBitmapText(legend.labels[std::size_t(k)].c_str(), legend.font);
    }

    glEnable(GL_DEPTH_TEST);
    endOverlay();
}

void drawTruthOverlay(ImageTexture& texture, const LabScene& scene,
                      const TruthComparison& comparison, unsigned long stamp)
{
    if (comparison.overlay.size() != std::size_t(scene.width) * std::size_t(scene.height) * 4)
    {
        return;
    }
    // Only the pixels that disagree pass; the rest of the frame stays as it is.
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
    const bool held = stamp != 0 && texture.holds == stamp && texture.width == scene.width &&
                      texture.height == scene.height;
    drawImage(texture, scene.width, scene.height, GL_RGBA,
              held ? nullptr : comparison.overlay.data());
    texture.holds = stamp;
    glDisable(GL_ALPHA_TEST);
}

void drawFillImage(ImageTexture& texture, const LabScene& scene,
                   const std::vector<unsigned char>& counts)
{
    drawImage(texture, scene.width, scene.height, GL_RGB, fillImage(counts).data());
}

void drawFillLines(const FillLayout& fill, int width, int height)
{
    const PixelRect& at = fill.rect;
    const int top = at.y + at.height;

    loadWindowSpace(width, height);
    beginOverlay();
    glDisable(GL_DEPTH_TEST);

    // A dark panel, so the lines read over any colour.
    glColor3ub(20, 20, 24);
    glRecti(at.x, at.y, at.x + at.width, top);

    int y = top - 14;
    for (const std::string& line : fill.lines)
    {
        // The raster colour is taken when the position is set.
        glColor3ub(230, 230, 230);
        glRasterPos2i(at.x + 6, y);
        drawBitmapText(line.c_str(), fill.font);
        y -= fill.row;
    }
    // The ramp's nine swatches under the lines: 0 to 7, then 8 and more.
    const int swatch = 12;
    for (int k = 0; k < 9; k++)
    {
        unsigned char rgb[3];
        fillColour(static_cast<unsigned char>(k), rgb);
        glColor3ubv(rgb);
        glRecti(at.x + 6 + k * swatch, y - 2, at.x + 6 + (k + 1) * swatch - 2, y + 10);
    }
    glColor3ub(230, 230, 230);
    glRasterPos2i(at.x + 6 + 9 * swatch + 4, y);
    drawBitmapText("0 .. 8+");

    glEnable(GL_DEPTH_TEST);
    endOverlay();
}
