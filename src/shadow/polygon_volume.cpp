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

    volume.lightCap.clear();
    volume.darkCap.clear();
    volume.farPositions.clear();
    volume.turnedLightCap = 0;
    if (!withCaps)
    {
        return;
    }
    volume.farPositions.resize(mesh.positions.size() * 4);
    for (std::size_t v = 0; v < mesh.positions.size(); v++)
    {
        farEnd(light, mesh.positions[v], reach, &volume.farPositions[v * 4]);
    }
    std::vector<unsigned> turned;
    for (std::size_t f = 0; f < faces; f++)
    {
        const int side = sideOf(f);
        for (int t = mesh.firstTriangle[f]; t < mesh.firstTriangle[f + 1] && side != 0; t++)
        {
            // The light cap in the scene's own corners, so it covers the scene's pixels at its
            // exact depths (one wound against the light by a turned front face); the dark cap
            // the other way round, facing away from the light at the far end.
            const unsigned c = 3 * unsigned(t);
            const unsigned p[3] = {unsigned(mesh.triangles[c]), unsigned(mesh.triangles[c + 1]),
                                   unsigned(mesh.triangles[c + 2])};
            if (side > 0)
            {
                volume.lightCap.insert(volume.lightCap.end(), {c, c + 1, c + 2});
                volume.darkCap.insert(volume.darkCap.end(), {p[0], p[2], p[1]});
            }
            else
            {
                turned.insert(turned.end(), {c, c + 1, c + 2});
                volume.darkCap.insert(volume.darkCap.end(), {p[0], p[1], p[2]});
            }
        }
    }
    volume.turnedLightCap = turned.size();
    volume.lightCap.insert(volume.lightCap.end(), turned.begin(), turned.end());
}
