// Light markers, volume outlines and the mesh's outline: drawn over the frame in the window only.
#include "lab/gl/markers.h"

#include "lab/core/light_marks.h"
#include "lab/gl/bitmap_text.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace
{
void colour(const Rgb& c) { glColor3ub(c.r, c.g, c.b); }

// Flat colours, no depth writes, the normal array off: as the other views draw.
void beginLines()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void endLines()
{
    glEnableClientState(GL_NORMAL_ARRAY);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

} // namespace

void drawLightMarkers(const LabScene& scene, int selected)
{
    const MarkerSizes sizes = markerSizes(scene.width, scene.height);
    const int labelWidth = bitmapTextLength("L0", sizes.font);
    const std::vector<LightMark> marks = placeLightMarks(scene, sizes, labelWidth);
    const std::size_t count = std::min(marks.size(), std::size_t(maxLights));

    loadLabCamera(scene);
    beginLines();
    glDisable(GL_DEPTH_TEST);

    const auto point = [&](std::size_t i, int size, const Rgb& c)
    {
        glPointSize(float(size));
        colour(c);
        glBegin(GL_POINTS);
        glVertex3f(scene.lights[i].x, scene.lights[i].y, scene.lights[i].z);
        glEnd();
    };
    for (std::size_t i = 0; i < count; i++)
    {
        if (!marks[i].inView)
        {
            continue;
        }
        if (int(i) == selected)
        {
            point(i, sizes.ring, markerRingColour);
        }
        // A light that is off keeps its place on screen, hollow, so it can still be moved.
        const bool on = scene.lightOn[i];
        point(i, sizes.edge, on ? markerEdgeColour : lightViewColours[i]);
        point(i, sizes.square, on ? lightViewColours[i] : markerEdgeColour);
    }
    glPointSize(1.0f);

    // The arrows and the labels, in window pixels.
    loadWindowSpace(scene.width, scene.height);
    for (std::size_t i = 0; i < count; i++)
    {
        const LightMark& m = marks[i];
        if (!m.inView)
        {
            // Tip on the edge, base a ring's length back, as wide as it is long.
            const float length = float(sizes.ring);
            const float bx = float(m.x - m.dx * length);
            const float by = float(m.y - m.dy * length);
            const float nx = float(-m.dy) * length * 0.5f;
            const float ny = float(m.dx) * length * 0.5f;
            const float corners[6] = {float(m.x), float(m.y), bx + nx, by + ny, bx - nx, by - ny};
            const auto triangle = [&](GLenum mode)
            {
                glBegin(mode);
                {
                    glVertex2f(corners[0], corners[1]);
                    glVertex2f(corners[2], corners[3]);
                    glVertex2f(corners[4], corners[5]);
                }
                glEnd();
            };
            if (int(i) == selected)
            {
                glLineWidth(float(3 * sizes.scale));
                colour(markerRingColour);
                triangle(GL_LINE_LOOP);
            }
            const bool on = scene.lightOn[i];
            colour(on ? lightViewColours[i] : markerEdgeColour);
            triangle(GL_TRIANGLES);
            glLineWidth(float(on ? sizes.scale : 2 * sizes.scale));
            colour(on ? markerEdgeColour : lightViewColours[i]);
            triangle(GL_LINE_LOOP);
            glLineWidth(1.0f);
        }
        // The raster colour is taken when the position is set.
        colour(markerLabelColour);
        glRasterPos2i(m.labelX, m.labelY);
        drawBitmapText(m.label.c_str(), sizes.font);
    }

    glEnable(GL_DEPTH_TEST);
    endLines();
}

void drawMeshOutline(const LabScene& scene)
{
    std::vector<unsigned char> faceLit;
    std::vector<int> outline;
    findLightSilhouette(scene.mesh->shadow, scene.camera.eye, 0, faceLit, outline);

    loadLabCamera(scene);
    beginLines();
    // The edges lie on the surface the depth buffer holds: pulled a little nearer, they pass.
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 0.99995);
    glVertexPointer(3, GL_FLOAT, 0, scene.mesh->shadow.positions.data());
    colour(meshOutlineColour);
    glDrawElements(GL_LINES, GLsizei(outline.size()), GL_UNSIGNED_INT, outline.data());
    glDepthRange(0.0, 1.0);
    endLines();
}
