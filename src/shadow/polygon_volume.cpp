// Every casting polygon's own volume: its sides from all its edges, and its two caps.
#include "shadow/polygon_volume.h"

#include <vector>

void buildPolygonVolumes(const ShadowMesh& mesh, const Vec3& light, bool withCaps,
                         VolumeReach reach, LightVolume& volume)
{
    volume.reach = reach;
    volume.light = light;
    volume.source = VolumeSource::polygons;
    volume.sideTurns.clear();
    volume.multiplicity.clear();
    const std::size_t faces = std::size_t(mesh.faceCount());
    if (mesh.closed)
    {
        classifyFaces(mesh, light, volume.faceLit);
        volume.faceSide.clear();
    }
    else
    {
        classifyFaceSides(mesh, light, volume.faceLit, volume.faceSide);
    }
    // +1 for a polygon cast as it runs, -1 for one re-wound towards the light, 0 for none.
    const auto sideOf = [&](std::size_t f) -> int
    { return mesh.closed ? int(volume.faceLit[f]) : int(volume.faceSide[f]); };

    volume.silhouette.clear();
    volume.sides.clear();
    // The sides of edges run from the higher corner number to the lower, apart, appended last.
    std::vector<int> turnedEdges;
    std::vector<float> turnedSides;
    for (std::size_t f = 0; f < faces; f++)
    {
        const int side = sideOf(f);
        const int first = mesh.faceStarts[f];
        const int count = mesh.faceStarts[f + 1] - first;
        for (int k = 0; k < count && side != 0; k++)
        {
            const int here = mesh.faceCorners[std::size_t(first + k)];
            const int next = mesh.faceCorners[std::size_t(first + (k + 1) % count)];
            const int a = side > 0 ? here : next;
            const int b = side > 0 ? next : here;
            // Every side is stored as the edge's lower corner number to its higher casts it, so
            // the two sides of a shared edge are one quad, corner for corner, drawn as the same
            // triangles; the one run the other way is drawn with the front face turned.
            const bool turned = b < a;
            const int lo = turned ? b : a;
            const int hi = turned ? a : b;
            const Vec3& pl = mesh.positions[std::size_t(lo)];
            const Vec3& ph = mesh.positions[std::size_t(hi)];
            float quad[16] = {pl.x, pl.y, pl.z, 1.0f};
            farEnd(light, pl, reach, quad + 4);
            farEnd(light, ph, reach, quad + 8);
            quad[12] = ph.x;
            quad[13] = ph.y;
            quad[14] = ph.z;
            quad[15] = 1.0f;
            std::vector<int>& edges = turned ? turnedEdges : volume.silhouette;
            std::vector<float>& sides = turned ? turnedSides : volume.sides;
            edges.insert(edges.end(), {a, b});
            sides.insert(sides.end(), quad, quad + 16);
        }
    }
    volume.turnedSides = turnedSides.size() / 16;
    volume.silhouette.insert(volume.silhouette.end(), turnedEdges.begin(), turnedEdges.end());
    volume.sides.insert(volume.sides.end(), turnedSides.begin(), turnedSides.end());

    if (mesh.closed)
    {
        // A closed mesh casts from the polygons it lights, as they are wound.
        const std::vector<signed char> lit(volume.faceLit.begin(), volume.faceLit.end());
        buildCastCaps(mesh, light, reach, withCaps, lit.data(), volume);
    }
    else
    {
        buildCastCaps(mesh, light, reach, withCaps, volume.faceSide.data(), volume);
    }
}

void sideTriangleCorners(std::size_t quads, std::vector<unsigned>& corners)
{
    // Quad a, a', b', b splits along a' - b into a, a', b and a', b', b.
    const unsigned split[6] = {0, 1, 3, 1, 2, 3};
    const std::size_t had = corners.size() / 6;
    if (quads <= had)
    {
        return;
    }
    corners.resize(6 * quads);
    for (std::size_t q = had; q < quads; q++)
    {
        for (std::size_t k = 0; k < 6; k++)
        {
            corners[6 * q + k] = unsigned(4 * q) + split[k];
        }
    }
}
