// The lights' marks placed in window pixels from the scene's camera, apart from the GL.
#include "lab/core/light_marks.h"

#include <algorithm>
#include <cmath>

MarkerSizes markerSizes(int width, int height)
{
    MarkerSizes sizes;
    const int shorter = std::min(width, height);
    sizes.scale = std::max(1, shorter / 600);
    sizes.square = 7 * sizes.scale;
    sizes.edge = 11 * sizes.scale;
    sizes.ring = 15 * sizes.scale;
    sizes.font = sizes.scale >= 3 ? 18 : sizes.scale == 2 ? 12 : 10;
    return sizes;
}

std::vector<LightMark> placeLightMarks(const LabScene& scene, const MarkerSizes& sizes,
                                       int labelWidth)
{
    const Matrix4 view = viewMatrix(scene.camera);
    const Matrix4 projection = labProjection(scene);
    const double w = scene.width;
    const double h = scene.height;
    std::vector<LightMark> marks;
    for (std::size_t i = 0; i < scene.lights.size(); i++)
    {
        const Vec3& p = scene.lights[i];
        const double world[4] = {p.x, p.y, p.z, 1.0};
        double eye[4] = {0.0, 0.0, 0.0, 0.0};
        double clip[4] = {0.0, 0.0, 0.0, 0.0};
        for (int r = 0; r < 4; r++)
        {
            for (int c = 0; c < 4; c++)
            {
                eye[r] += view[std::size_t(c * 4 + r)] * world[c];
            }
        }
        for (int r = 0; r < 4; r++)
        {
            for (int c = 0; c < 4; c++)
            {
                clip[r] += projection[std::size_t(c * 4 + r)] * eye[c];
            }
        }

        LightMark mark;
        mark.light = int(i);
        mark.label = "L" + std::to_string(i);
        const bool ahead = clip[3] > 0.0;
        const double sx = ahead ? (clip[0] / clip[3] + 1.0) * 0.5 * w : 0.0;
        const double sy = ahead ? (clip[1] / clip[3] + 1.0) * 0.5 * h : 0.0;
        mark.inView = ahead && sx >= 0.0 && sx <= w && sy >= 0.0 && sy <= h;
        if (mark.inView)
        {
            mark.x = sx;
            mark.y = sy;
        }
        else
        {
            // Clip x and y keep their sign behind the eye, where dividing by w would flip it:
            // they say which way to turn, scaled to the window's pixels.
            double dx = clip[0] * 0.5 * w;
            double dy = clip[1] * 0.5 * h;
            const double length = std::hypot(dx, dy);
            if (!(length > 0.0))
            {
                dx = 0.0; // straight behind: down, as turning round would show it
                dy = -1.0;
            }
            else
            {
                dx /= length;
                dy /= length;
            }
            mark.dx = dx;
            mark.dy = dy;
            // From the middle to the rectangle ring pixels inside the edge, whichever side the
            // line meets first.
            const double halfW = std::max(1.0, w * 0.5 - sizes.ring);
            const double halfH = std::max(1.0, h * 0.5 - sizes.ring);
            const double tx = dx != 0.0 ? halfW / std::fabs(dx) : INFINITY;
            const double ty = dy != 0.0 ? halfH / std::fabs(dy) : INFINITY;
            const double t = std::min(tx, ty);
            mark.x = w * 0.5 + dx * t;
            mark.y = h * 0.5 + dy * t;
        }

        // The label beside a marker, right of it where it fits, else left; an arrow's back
        // from its base, towards the middle, by more than half the label's diagonal.
        double lx = 0.0;
        double ly = 0.0;
        if (mark.inView)
        {
            const int gap = sizes.ring / 2 + 3;
            lx = mark.x + gap + labelWidth <= w ? mark.x + gap : mark.x - gap - labelWidth;
            ly = mark.y - sizes.font / 2.0;
        }
        else
        {
            const double back = 1.5 * sizes.ring + 4.0 + std::hypot(labelWidth, sizes.font) / 2.0;
            lx = mark.x - mark.dx * back - labelWidth / 2.0;
            ly = mark.y - mark.dy * back - sizes.font / 2.0;
        }
        mark.labelX = std::clamp(int(std::lround(lx)), 0, std::max(0, scene.width - labelWidth));
        mark.labelY = std::clamp(int(std::lround(ly)), 0, std::max(0, scene.height - sizes.font));
        marks.push_back(mark);
    }
    return marks;
}
