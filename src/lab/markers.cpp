// Light markers, volume outlines and the mesh's outline: drawn over the frame in the window only.
#include "lab/markers.h"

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

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
} // namespace

void drawLightMarkers(const LabScene& scene, int selected)
{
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
    for (std::size_t i = 0; i < scene.lights.size() && i < std::size_t(maxLights); i++)
    {
        if (int(i) == selected)
        {
            point(i, markerRingSize, markerRingColour);
        }
        // A light that is off keeps its place on screen, hollow, so it can still be moved.
        const bool on = scene.lightOn[i];
        point(i, markerEdgeSize, on ? markerEdgeColour : lightViewColours[i]);
        point(i, markerSize, on ? lightViewColours[i] : markerEdgeColour);
    }

    glPointSize(1.0f);
    glEnable(GL_DEPTH_TEST);
    endLines();
}

std::vector<float> volumeOutline(const std::vector<Vec3>& positions,
                                 const std::vector<int>& silhouette, const Vec3& light,
                                 const Vec3& eye)
{
    std::vector<float> lines;
    // Each side's vertices, tagged with whether the side faces the eye.
    std::vector<std::pair<int, bool>> ends;
    ends.reserve(silhouette.size());
    for (std::size_t k = 0; k + 1 < silhouette.size(); k += 2)
    {
        const Vec3& a = positions[std::size_t(silhouette[k])];
        const Vec3& b = positions[std::size_t(silhouette[k + 1])];
        lines.insert(lines.end(), {a.x, a.y, a.z, 1.0f, b.x, b.y, b.z, 1.0f});

        // The side a, a at infinity, b at infinity, b lies in the plane of the light, a and b;
        // wound counter-clockwise from outside, its outward normal is (a - light) x (b - a).
        const double out[3] = {double(a.x) - light.x, double(a.y) - light.y, double(a.z) - light.z};
        const double along[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double normal[3] = {out[1] * along[2] - out[2] * along[1],
                                  out[2] * along[0] - out[0] * along[2],
                                  out[0] * along[1] - out[1] * along[0]};
        const double toEye[3] = {double(eye.x) - a.x, double(eye.y) - a.y, double(eye.z) - a.z};
        const bool facing = dot(normal, toEye) > 0.0;
        ends.push_back({silhouette[k], facing});
        ends.push_back({silhouette[k + 1], facing});
    }

    // A fine mesh's silhouette zigzags, and every zigzag folds the sides: of the folds that run
    // within outlineDegrees of each other, one stands for them all.
    std::set<std::array<long, 3>> directions;
    const auto newDirection = [&](const Vec3& p)
    {
        const double d[3] = {double(p.x) - light.x, double(p.y) - light.y, double(p.z) - light.z};
        const double length = std::sqrt(dot(d, d));
        if (length == 0.0)
        {
            return false;
        }
        const double cell = outlineDegrees * 3.14159265358979323846 / 180.0;
        return directions
            .insert({long(std::floor(d[0] / length / cell)), long(std::floor(d[1] / length / cell)),
                     long(std::floor(d[2] / length / cell))})
            .second;
    };

    std::sort(ends.begin(), ends.end());
    for (std::size_t i = 0; i < ends.size();)
    {
        std::size_t j = i;
        int facing = 0;
        while (j < ends.size() && ends[j].first == ends[i].first)
        {
            facing += ends[j].second;
            j++;
        }
        const int sides = int(j - i);
        const Vec3& p = positions[std::size_t(ends[i].first)];
        if ((sides == 1 || (facing > 0 && facing < sides)) && newDirection(p))
        {
            lines.insert(lines.end(),
                         {p.x, p.y, p.z, 1.0f, p.x - light.x, p.y - light.y, p.z - light.z, 0.0f});
        }
        i = j;
    }
    return lines;
}

void drawMeshOutline(const LabScene& scene)
{
    std::vector<unsigned char> faceLit;
    std::vector<int> outline;
    findLightSilhouette(scene.mesh, scene.camera.eye, 0, faceLit, outline);

    loadLabCamera(scene);
    beginLines();
    // The edges lie on the surface the depth buffer holds: pulled a little nearer, they pass.
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 0.99995);
    glVertexPointer(3, GL_FLOAT, 0, scene.mesh.positions.data());
    colour(meshOutlineColour);
    glDrawElements(GL_LINES, GLsizei(outline.size()), GL_UNSIGNED_INT, outline.data());
    glDepthRange(0.0, 1.0);
    endLines();
}
