// Silhouette detection and extrusion: the arithmetic first, then the GL emission.
#include "shadow/edge_volume.h"

#include <GL/gl.h>

float extrusionFactor = 10.0f;

// Every subtraction and product below is in double; a float() marks each rounding the test
// is defined by, and nothing else is rounded.
float lightPlaneDistance(int i0, int i1, int i2, const Vec3 vertices[], const Vec3& light)
{
    const Vec3& p0 = vertices[i0];
    const Vec3& p1 = vertices[i1];
    const Vec3& p2 = vertices[i2];

    const Vec3 e1 = {float(double(p1.x) - p0.x), float(double(p1.y) - p0.y),
                     float(double(p1.z) - p0.z)};
    const Vec3 e2 = {float(double(p2.x) - p0.x), float(double(p2.y) - p0.y),
                     float(double(p2.z) - p0.z)};

    const Vec3 n = {float(double(e1.y) * e2.z - double(e1.z) * e2.y),
                    float(double(e1.z) * e2.x - double(e1.x) * e2.z),
                    float(double(e1.x) * e2.y - double(e1.y) * e2.x)};

    // Measured from the third corner, not the first.
    const Vec3 t = {float(double(light.x) - p2.x), float(double(light.y) - p2.y),
                    float(double(light.z) - p2.z)};

    return float((double(n.x) * t.x + double(n.y) * t.y) + double(n.z) * t.z);
}

bool facesLight(int i0, int i1, int i2, const Vec3 vertices[], const Vec3& light)
{
    // A negative index is a missing corner (an edge with one face).
    if (i0 < 0 || i1 < 0 || i2 < 0)
    {
        return false;
    }
    // Strict: a light in the plane, a degenerate face or a NaN gives false.
    return lightPlaneDistance(i0, i1, i2, vertices, light) > 0.0f;
}

bool isSilhouetteEdge(const Edge& edge, const Vec3 vertices[], const Vec3& light,
                      bool& firstFacesLight)
{
    // Each face is taken in its own winding: the producing face runs v0 -> v1 -> wingA, its
    // neighbour v1 -> v0 -> wingB, the same cycle as v0, wingB, v1.
    const bool first = facesLight(edge.v0, edge.v1, edge.wingA, vertices, light);
    firstFacesLight = first;
    const bool second = facesLight(edge.v0, edge.wingB, edge.v1, vertices, light);
    return first != second;
}

Vec3 extrudedPoint(const Vec3& p, const Vec3& light)
{
    // Difference, product and sum stay in double; storing is the only rounding.
    const double k = extrusionFactor;
    return {float((double(p.x) - light.x) * k + p.x), float((double(p.y) - light.y) * k + p.y),
            float((double(p.z) - light.z) * k + p.z)};
}

void extrudeEdge(const Vec3& a, const Vec3& b, const Vec3& light)
{
    const Vec3 farA = extrudedPoint(a, light);
    const Vec3 farB = extrudedPoint(b, light);

    // a -> a' -> b' -> b: counter-clockwise seen from outside the volume.
    glVertex3fv(&a.x);
    glVertex3fv(&farA.x);
    glVertex3fv(&farB.x);
    glVertex3fv(&b.x);
}

void drawEdgeVolume(const EdgeList& edges, const Vec3 vertices[], const Vec3& light)
{
    glBegin(GL_QUADS);
    {
        // Never reaches the colour buffer: the volumes are drawn with colour writes off.
        glColor3f(1.0f, 0.0f, 0.0f);

        for (const Edge* edge : edges)
        {
            bool firstFacesLight = false;
            if (!isSilhouetteEdge(*edge, vertices, light, firstFacesLight))
            {
                continue;
            }

            const Vec3 p = vertices[edge->v0];
            const Vec3 q = vertices[edge->v1];
            // Start where the face whose test was true begins its run along the edge, so
            // every quad of the band turns the same way.
            if (firstFacesLight)
            {
                extrudeEdge(p, q, light);
            }
            else
            {
                extrudeEdge(q, p, light);
            }
        }
    }
    glEnd();
}
