// The caps of a depth-fail light's volume, striped or by their rim, over the frame.
#include "lab/gl/volume_caps.h"

#include "lab/core/volume_outline.h"

#include "lab/gl/markers.h"

#include <GL/gl.h>

void drawVolumeCaps(const LabScene& scene, int i, VolumeView view)
{
    const LightVolume& volume = scene.volumes[std::size_t(i)];
    const Rgb& c = lightViewColours[i];
    loadLabCamera(scene);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (scene.farPlane == FarPlane::clamp)
    {
        glEnable(GL_DEPTH_CLAMP);
    }

    if (view == VolumeView::lines)
    {
        // The rim runs between the far ends of the silhouette's edges; under the floor for a
        // clamped volume, so drawn through everything.
        glDisable(GL_DEPTH_TEST);
        glDisableClientState(GL_NORMAL_ARRAY);
        glLineStipple(1, 0x27ff);
        glEnable(GL_LINE_STIPPLE);
        const Rgb& rim = volumeRimColours[i];
        glColor3ub(rim.r, rim.g, rim.b);
        glVertexPointer(4, GL_FLOAT, 0, volume.farPositions.data());
        glDrawElements(GL_LINES, GLsizei(volume.silhouette.size()), GL_UNSIGNED_INT,
                       volume.silhouette.data());
        // The clamp plane itself where the volume meets it, in fine dots round the rim.
        float plane[12];
        if (clampPlaneRect(scene.mesh->shadow.positions, volume.silhouette, scene.lights[i],
                           volume.reach, plane))
        {
            glLineStipple(1, 0x3333);
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 4; k++)
            {
                glVertex3fv(plane + 3 * k);
            }
            glEnd();
        }
        glDisable(GL_LINE_STIPPLE);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnable(GL_DEPTH_TEST);
    }
    else if (view == VolumeView::filled)
    {
        // Rows of 2 pixels on, 2 off: stripes, where the sides are dotted.
        GLubyte stripes[128];
        for (int row = 0; row < 32; row++)
        {
            for (int k = 0; k < 4; k++)
            {
                stripes[row * 4 + k] = row % 4 < 2 ? 0xff : 0x00;
            }
        }
        glPolygonStipple(stripes);
        glEnable(GL_POLYGON_STIPPLE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        GLint depthFunc = GL_LESS;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glDepthFunc(GL_LEQUAL);
        glColor4ub(c.r, c.g, c.b, 128);
        glDisableClientState(GL_NORMAL_ARRAY);

        glVertexPointer(3, GL_FLOAT, 0, scene.mesh->corners.data());
        glDrawElements(GL_TRIANGLES, GLsizei(volume.lightCap.size()), GL_UNSIGNED_INT,
                       volume.lightCap.data());
        glVertexPointer(4, GL_FLOAT, 0, volume.farPositions.data());
        glDrawElements(GL_TRIANGLES, GLsizei(volume.darkCap.size()), GL_UNSIGNED_INT,
                       volume.darkCap.data());

        glEnableClientState(GL_NORMAL_ARRAY);
        glDepthFunc(GLenum(depthFunc));
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_STIPPLE);
    }
    glDisable(GL_DEPTH_CLAMP);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}
