// A mesh's planes and edges, built once, and each light's silhouette, sides and caps.
#include "shadow/mesh_volume.h"

#include <algorithm>
#include <cmath>

namespace
{
// The outward plane of a counter-clockwise polygon. Started from its lowest-numbered corner,
// so the same polygon wound the other way (and turned back) gives the same bits.
void planeOf(const ShadowMesh& m, int f, float plane[4])
{
    const int* c = m.faceCorners.data() + m.faceStarts[std::size_t(f)];
    const int n = m.faceStarts[std::size_t(f) + 1] - m.faceStarts[std::size_t(f)];
    int low = 0;
    for (int k = 1; k < n; k++)
    {
        if (c[k] < c[low])
        {
            low = k;
        }
    }
    double x = 0.0, y = 0.0, z = 0.0;
    // Newell's sum: the area vector of any polygon, planar or not.
    for (int i = 0; i < n; i++)
    {
        const Vec3& p = m.positions[std::size_t(c[(low + i) % n])];
        const Vec3& q = m.positions[std::size_t(c[(low + i + 1) % n])];
        x += (double(p.y) - q.y) * (double(p.z) + q.z);
        y += (double(p.z) - q.z) * (double(p.x) + q.x);
        z += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0))
    {
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0f;
        return;
    }
    const Vec3& p = m.positions[std::size_t(c[low])];
    x /= length;
    y /= length;
    z /= length;
    plane[0] = float(x);
    plane[1] = float(y);
    plane[2] = float(z);
    plane[3] = float(-(x * p.x + y * p.y + z * p.z));
}
} // namespace

ShadowMesh makeShadowMesh(const Mesh& mesh, Orientation orientation)
{
    ShadowMesh m;
    m.positions = mesh.positions;
    m.faceStarts = mesh.faceStarts;
    m.faceCorners = mesh.faceCorners;
    if (orientation == Orientation::outwardCw)
    {
        // Reversed behind the first corner, so the fans cover the same triangles.
        for (int f = 0; f < m.faceCount(); f++)
        {
            std::reverse(m.faceCorners.begin() + m.faceStarts[std::size_t(f)] + 1,
                         m.faceCorners.begin() + m.faceStarts[std::size_t(f) + 1]);
        }
    }

    m.planes.resize(std::size_t(m.faceCount()) * 4);
    m.firstTriangle.reserve(std::size_t(m.faceCount()) + 1);
    for (int f = 0; f < m.faceCount(); f++)
    {
        planeOf(m, f, &m.planes[std::size_t(f) * 4]);
        m.firstTriangle.push_back(int(m.triangles.size() / 3));
        const int* c = m.faceCorners.data() + m.faceStarts[std::size_t(f)];
        const int n = m.faceStarts[std::size_t(f) + 1] - m.faceStarts[std::size_t(f)];
        for (int k = 1; k + 1 < n; k++)
        {
            m.triangles.insert(m.triangles.end(), {c[0], c[k], c[k + 1]});
        }
    }
    m.firstTriangle.push_back(int(m.triangles.size() / 3));

    const PolygonEdges edges =
        buildPolygonEdges(m.faceStarts.data(), m.faceCorners.data(), m.faceCount());
    m.edges.reserve(edges.records.size());
    m.closed = true;
    for (std::size_t e = 0; e < edges.records.size(); e++)
    {
        const Edge& r = edges.records[e];
        const bool twoOpposite = edges.sides[e] == 2 && !edges.sameWayLater[e];
        m.closed = m.closed && twoOpposite;
        // Only a proper pair of polygons makes a two-sided edge; anything else is open to the
        // shadow code, extruded whenever its first polygon faces the light.
        m.edges.push_back({r.v0, r.v1, edges.firstFace[e], twoOpposite ? edges.lastFace[e] : -1});
    }
    return m;
}

void classifyFaces(const ShadowMesh& mesh, const Vec3& light, std::vector<unsigned char>& faceLit)
{
    const std::size_t count = std::size_t(mesh.faceCount());
    faceLit.resize(count);
    const float* p = mesh.planes.data();
    for (std::size_t f = 0; f < count; f++, p += 4)
    {
        const double d = double(p[0]) * light.x + double(p[1]) * light.y +
                         double(p[2]) * light.z + double(p[3]);
        faceLit[f] = d > 0.0;
    }
}

void findSilhouette(const ShadowMesh& mesh, const std::vector<unsigned char>& faceLit,
                    std::vector<int>& silhouette)
{
    silhouette.clear();
    for (const EdgeFaces& e : mesh.edges)
    {
        const bool litA = faceLit[std::size_t(e.faceA)] != 0;
        const bool litB = e.faceB >= 0 && faceLit[std::size_t(e.faceB)] != 0;
        if (litA == litB)
        {
            continue;
        }
        // faceA runs v0 -> v1, faceB the other way.
        if (litA)
        {
            silhouette.insert(silhouette.end(), {e.v0, e.v1});
        }
        else
        {
            silhouette.insert(silhouette.end(), {e.v1, e.v0});
        }
    }
}

void buildLightVolume(const ShadowMesh& mesh, const Vec3& light, bool withCaps,
                      LightVolume& volume)
{
    classifyFaces(mesh, light, volume.faceLit);
    findSilhouette(mesh, volume.faceLit, volume.silhouette);

    // Differences in double, rounded once: p - light is the direction of p's ray.
    auto away = [&](const Vec3& p, float* out)
    {
        out[0] = float(double(p.x) - light.x);
        out[1] = float(double(p.y) - light.y);
        out[2] = float(double(p.z) - light.z);
        out[3] = 0.0f;
    };

    volume.sides.resize(volume.silhouette.size() * 8);
    float* s = volume.sides.data();
    for (std::size_t i = 0; i < volume.silhouette.size(); i += 2, s += 16)
    {
        const Vec3& a = mesh.positions[std::size_t(volume.silhouette[i])];
        const Vec3& b = mesh.positions[std::size_t(volume.silhouette[i + 1])];
        // a -> a' -> b' -> b turns counter-clockwise seen from outside the volume when the
        // lit polygon runs a -> b counter-clockwise seen from outside the mesh.
        s[0] = a.x;
        s[1] = a.y;
        s[2] = a.z;
        s[3] = 1.0f;
        away(a, s + 4);
        away(b, s + 8);
        s[12] = b.x;
        s[13] = b.y;
        s[14] = b.z;
        s[15] = 1.0f;
    }

    volume.lightCap.clear();
    volume.darkCap.clear();
    if (!withCaps)
    {
        volume.farPositions.clear();
        return;
    }
    volume.farPositions.resize(mesh.positions.size() * 4);
    for (std::size_t v = 0; v < mesh.positions.size(); v++)
    {
        away(mesh.positions[v], &volume.farPositions[v * 4]);
    }
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        const int first = mesh.firstTriangle[std::size_t(f)];
        const int last = mesh.firstTriangle[std::size_t(f) + 1];
        if (volume.faceLit[std::size_t(f)])
        {
            for (unsigned k = 3 * unsigned(first); k < 3 * unsigned(last); k++)
            {
                volume.lightCap.push_back(k);
            }
        }
        else
        {
            // Kept in the polygon's own winding: seen from outside the volume at its far end,
            // it turns counter-clockwise as the mesh's outside does.
            volume.darkCap.insert(volume.darkCap.end(), mesh.triangles.begin() + 3 * first,
                                  mesh.triangles.begin() + 3 * last);
        }
    }
}

bool nearPlaneMayTouchVolume(const Camera& camera, double aspect, const Vec3& light,
                             const Bounds& box)
{
    Vec3 c[4];
    nearPlaneCorners(camera, aspect, c);
    const Vec3 apex[5] = {light, c[0], c[1], c[2], c[3]};
    double centre[3] = {0.0, 0.0, 0.0};
    for (const Vec3& p : apex)
    {
        centre[0] += p.x / 5.0;
        centre[1] += p.y / 5.0;
        centre[2] += p.z / 5.0;
    }

    // The pyramid's faces: the light with each side of the rectangle, and the rectangle.
    const int faces[5][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3}};
    // A margin of a millionth of the scene's size keeps rounding from hiding a touch.
    const double margin = 1e-6 * (1.0 + std::fabs(double(box.max.x) - box.min.x) +
                                  std::fabs(double(box.max.y) - box.min.y) +
                                  std::fabs(double(box.max.z) - box.min.z));
    for (const auto& f : faces)
    {
        const Vec3& p = apex[f[0]];
        const Vec3& q = apex[f[1]];
        const Vec3& r = apex[f[2]];
        const double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
        const double v[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0.0))
        {
            return true;
        }
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
        const double d = -(n[0] * p.x + n[1] * p.y + n[2] * p.z);
        double inside = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] + d;
        if (std::fabs(inside) <= margin)
        {
            // A flat pyramid: the light lies in the near plane.
            return true;
        }
        const double sign = inside < 0.0 ? 1.0 : -1.0;
        // The box is out of the pyramid when all its corners lie beyond one face.
        bool allOutside = true;
        for (int k = 0; k < 8 && allOutside; k++)
        {
            const double x = (k & 1) ? box.max.x : box.min.x;
            const double y = (k & 2) ? box.max.y : box.min.y;
            const double z = (k & 4) ? box.max.z : box.min.z;
            allOutside = sign * (n[0] * x + n[1] * y + n[2] * z + d) > margin;
        }
        if (allOutside)
        {
            return false;
        }
    }
    return true;
}
