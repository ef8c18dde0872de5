// The inspector's read-backs and its drawing over the frame.
#include "lab/gl/pixel_stories.h"

#include "lab/gl/bitmap_text.h"
#include "lab/gl/markers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>

// Renders and reads back the whole frame once per lit light, then picks the wanted pixels out of
// memory, so extra pixels cost no extra rendering. Every position must lie inside the frame,
// because the indexing below is unchecked.
std::vector<PixelStory> inspectPixels(LabGl& gl, LabScene& scene, const TruthScene* rays,
                                      const std::vector<PixelPos>& pixels)
{
    std::vector<PixelStory> stories;
    const std::size_t count = std::size_t(scene.width) * std::size_t(scene.height);
    for (int i = 0; i < int(scene.lights.size()); i++)
    {
        if (!scene.lightOn[std::size_t(i)])
        {
            // A light that is off adds no entries, so a story's place in the result does not give
            // its light; drawInspector goes by story.light instead.
            continue;
        }
        // Must come before both read-backs: they take what this leaves in the framebuffer, and the
        // next light's turn replaces it.
        renderLightCounts(gl, scene, i);
        std::vector<float> depth(count);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, scene.width, scene.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        std::vector<unsigned char> mask, counts;
        readLightMask(scene, mask, counts);

        std::vector<PixelReadBack> backs;
        std::vector<TruthPixel> truths;
        for (const PixelPos& p : pixels)
        {
            // Rows run bottom first: in a frame 640 wide, pixel (10, 2) is at 2 * 640 + 10 = 1290.
            const std::size_t at = std::size_t(p.y) * std::size_t(scene.width) + std::size_t(p.x);
            backs.push_back({depth[at], int(counts[at]), mask[at]});
            // Without rays, truths stays empty instead of matching backs entry for entry.
            if (rays)
            {
                truths.push_back(castTruthPixel(*rays, scene.camera, scene.width, scene.height,
                                                scene.lights[std::size_t(i)], p.x, p.y));
            }
        }
        const std::vector<PixelStory> light =
            lightStories(scene, i, pixels, backs, truths, gl.scissor);
        stories.insert(stories.end(), light.begin(), light.end());

        // The counting may leave front faces culled and the stencil test on; the ambient pass
        // draws under the cull face it finds.
        glCullFace(GL_BACK);
        glDisable(GL_STENCIL_TEST);
    }
    return stories;
}

void drawInspector(const LabScene& scene, PixelPos pixel, const std::vector<PixelStory>& stories,
                   const StoryLayout& text)
{
    loadLabCamera(scene);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LINE_STIPPLE);

    // Each crossed face in its light's colour: whole where it counted, dashed where not.
    for (const PixelStory& story : stories)
    {
        const Rgb& c = lightViewColours[std::size_t(story.light) % 4];
        glColor3ub(c.r, c.g, c.b);
        glLineWidth(2.0f);
        for (const Crossing& x : story.crossings)
        {
            // Set before glBegin, since GL rejects the call inside a primitive. 0xFFFF leaves no
            // gaps; 0x0F0F alternates four pixels drawn and four skipped.
            glLineStipple(1, x.counted ? 0xFFFF : 0x0F0F);
            glBegin(GL_LINE_LOOP);
            {
                for (int k = 0; k < x.corners; k++)
                {
                    // Corners are homogeneous, four floats each, so corner 2 starts at index 8.
                    glVertex4fv(&x.at[std::size_t(k * 4)]);
                }
            }
            glEnd();
        }
        glLineWidth(1.0f);
    }
    // Off before the shadow rays, or they would take the last face's dash pattern.
    glDisable(GL_LINE_STIPPLE);

    // Truth's shadow ray, from the point seen to the light: white.
    for (const PixelStory& story : stories)
    {
        if (!story.truthKnown || story.truth.surface == surfaceNone)
        {
            continue;
        }
        const Vec3& l = scene.lights[std::size_t(story.light)];
        glColor3ub(255, 255, 255);
        glBegin(GL_LINES);
        {
            glVertex3dv(story.truth.point);
            glVertex3f(l.x, l.y, l.z);
        }
        glEnd();
    }

    loadWindowSpace(scene.width, scene.height);
    // The picked pixel in a white square ring inside a black one, as markPixel marks a
    // snapshot: each ring four rectangles of whole pixels, which every rasteriser fills alike.
    const int x = pixel.x;
    const int y = pixel.y;
    // glRecti stops short of its right and top edges, hence the + 1: with x = 100 and r = 3 the
    // ring spans columns 97 to 103. The rings touch without overlapping, and the picked pixel
    // stays uncovered.
    for (const auto& [r, grey] : {std::pair{4, 0}, std::pair{3, 255}})
    {
        glColor3ub(GLubyte(grey), GLubyte(grey), GLubyte(grey));
        glRecti(x - r, y - r, x + r + 1, y - r + 1);
        glRecti(x - r, y + r, x + r + 1, y + r + 1);
        // The sides leave out the top and bottom rows, which the first two rectangles already
        // fill.
        glRecti(x - r, y - r + 1, x - r + 1, y + r);
        glRecti(x + r, y - r + 1, x + r + 1, y + r);
    }

    if (!text.rect.empty())
    {
        const PixelRect& at = text.rect;
        const int top = at.y + at.height;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(0, 0, 0, 170);
        glRectf(float(at.x), float(at.y), float(at.x + at.width), float(top));
        glDisable(GL_BLEND);
        glColor3ub(255, 255, 255);
        for (std::size_t k = 0; k < text.lines.size(); k++)
        {
            // The colour is set before this because the raster position captures it. With top =
            // 200 and a line height of 16, the first baseline is at 186 and the second at 170.
            glRasterPos2i(at.x + 4, top - int(k + 1) * text.lineHeight + 2);
            drawBitmapText(text.lines[k].c_str(), text.font);
        }
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Needed before the next frame too: glClear leaves depth untouched while depth writes are
    // masked.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}
