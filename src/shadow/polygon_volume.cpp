// Every casting polygon's own volume: its sides from all its edges, and its two caps.
#include "shadow/polygon_volume.h"

#include <algorithm>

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
            volume.silhouette.insert(volume.silhouette.end(), {a, b});
            const Vec3& pa = mesh.positions[std::size_t(a)];
            const Vec3& pb = mesh.positions[std::size_t(b)];
            // a, a', b', b; where b is the lower index, the same turn from a instead: b, a, a',
            // b'. Two polygons along one edge then give their quads from one corner, reversed,
            // and a GL that splits a quad along its first corner's diagonal splits both alike.
            float quad[16] = {pa.x, pa.y, pa.z, 1.0f};
            farEnd(light, pa, reach, quad + 4);
            farEnd(light, pb, reach, quad + 8);
            quad[12] = pb.x;
            quad[13] = pb.y;
            quad[14] = pb.z;
            quad[15] = 1.0f;
            if (b < a)
            {
                std::rotate(quad, quad + 12, quad + 16);
            }
            volume.sides.insert(volume.sides.end(), quad, quad + 16);
        }
    }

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
