// The mesh value's geometry: the cube as a mesh, volume and orientation, bounds, fitting.
#include "scene/mesh.h"

#include "scene/scene.h"

#include <algorithm>
#include <cmath>

// Builds polygon meshes and measures, orients and rescales them. Polygons go into one flat corner
// list with a table of end offsets, and the cube's tables pass through the same append. The sign
// of the enclosed volume picks the orientation, which gives the factor for outward normals.
// Fitting first takes the box of the positions the polygons use, then moves all positions by it.
void addFace(Mesh& mesh, const int corners[], int count)
{
    mesh.faceCorners.insert(mesh.faceCorners.end(), corners, corners + count);
    // The end of this polygon is the start of the next: two quads give 0, 4, 8.
    mesh.faceStarts.push_back(int(mesh.faceCorners.size()));
}

Mesh cubeMesh()
{
    Mesh mesh;
    mesh.positions.assign(cubeVertices, cubeVertices + 8);
    for (const auto& face : cubeFaces)
    {
        addFace(mesh, face, 4);
    }
    return mesh;
}

double signedVolume(const Mesh& mesh)
{
    // Each fan triangle with the origin spans a tetrahedron of volume a . (b x c) / 6.
    double sum = 0.0;
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        const int* c = mesh.corners(f);
        const Vec3& a = mesh.positions[c[0]];
        for (int k = 1; k + 1 < mesh.cornerCount(f); k++)
        {
            const Vec3& b = mesh.positions[c[k]];
            const Vec3& d = mesh.positions[c[k + 1]];
            // Widening one factor first makes each product a double product.
            const double cx = double(b.y) * d.z - double(b.z) * d.y;
            const double cy = double(b.z) * d.x - double(b.x) * d.z;
            const double cz = double(b.x) * d.y - double(b.y) * d.x;
            sum += a.x * cx + a.y * cy + a.z * cz;
        }
    }
    return sum / 6.0;
}

Orientation orientationOf(const Mesh& mesh, bool closed)
{
    if (!closed)
    {
        return Orientation::none;
    }
    const double volume = signedVolume(mesh);
    if (volume > 0.0)
    {
        return Orientation::outwardCcw;
    }
    if (volume < 0.0)
    {
        return Orientation::outwardCw;
    }
    return Orientation::none;
}

int outwardSign(Orientation orientation) { return orientation == Orientation::outwardCw ? -1 : 1; }

Bounds meshBounds(const Mesh& mesh)
{
    // Starts inside out, so the first position sets both ends.
    Bounds box = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (int index : mesh.faceCorners)
    {
        const Vec3& p = mesh.positions[index];
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

void fitToScene(Mesh& mesh)
{
    const Bounds box = meshBounds(mesh);
    const double side = std::max({double(box.max.x) - box.min.x, double(box.max.y) - box.min.y,
                                  double(box.max.z) - box.min.z});
    // A mesh with no extent keeps its scale instead of dividing by 0; a side of 4 gives 0.5.
    const double scale = side > 0.0 ? 2.0 / side : 1.0;
    const double cx = (double(box.min.x) + box.max.x) / 2.0;
    const double cz = (double(box.min.z) + box.max.z) / 2.0;
    for (Vec3& p : mesh.positions)
    {
        // With scale 0.5, a point 4 above the lowest lands at y = 3.
        p = {float((p.x - cx) * scale), float((p.y - double(box.min.y)) * scale + 1.0),
             float((p.z - cz) * scale)};
    }
}

Mesh reversed(const Mesh& mesh)
{
    Mesh out = mesh;
    // Corners 0 1 2 3 become 0 3 2 1.
    for (int f = 0; f < out.faceCount(); f++)
    {
        // The first corner stays first, so a fan from it makes the same triangles.
        std::reverse(out.faceCorners.begin() + out.faceStarts[f] + 1,
                     out.faceCorners.begin() + out.faceStarts[f + 1]);
    }
    return out;
}
