// Welding: equal floats are one position, and polygons left with fewer than 3 corners go.
#include "meshio/weld.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace
{
// Equal floats weld; -0 is folded onto 0 so that the key compares as the floats do.
struct PositionKey
{
    std::uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

std::uint32_t bitsOf(float f)
{
    if (f == 0.0f)
    {
        f = 0.0f;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct PositionHash
{
    std::size_t operator()(const PositionKey& k) const
    {
        std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 31) ^ (k.y * 0xC2B2AE3D27D4EB4Full);
        h ^= (h >> 29) ^ (k.z * 0x165667B19E3779F9ull);
        return std::size_t(h ^ (h >> 32));
    }
};
} // namespace

MeshLoad weldPolygons(const RawPolygons& raw)
{
    // Welded id of every raw position, in the order first met.
    std::vector<int> weldedOf(raw.positions.size());
    std::vector<Vec3> welded;
    {
        // Freed before the mesh is built beside the raw polygons: the table is larger than
        // the positions it welds.
        std::unordered_map<PositionKey, int, PositionHash> ids;
        ids.reserve(raw.positions.size());
        for (std::size_t i = 0; i < raw.positions.size(); i++)
        {
            const Vec3& p = raw.positions[i];
            const auto [at, added] =
                ids.try_emplace({bitsOf(p.x), bitsOf(p.y), bitsOf(p.z)}, int(welded.size()));
            if (added)
            {
                welded.push_back(p);
            }
            weldedOf[i] = at->second;
        }
    }

    MeshLoad load;
    // At most the raw polygons' sizes: reserved, so no growth copies an array beside itself.
    load.mesh.positions.reserve(welded.size());
    load.mesh.faceStarts.reserve(raw.faceStarts.size());
    load.mesh.faceCorners.reserve(raw.faceCorners.size());
    std::vector<int> finalOf(welded.size(), -1);
    std::vector<int> corners;
    const int faceCount = int(raw.faceStarts.size()) - 1;
    std::size_t piece = 0;
    for (int f = 0; f < faceCount; f++)
    {
        while (piece < raw.pieceStarts.size() && raw.pieceStarts[piece] <= f)
        {
            load.pieceStarts.push_back(load.mesh.faceCount());
            piece++;
        }
        corners.clear();
        for (int k = raw.faceStarts[f]; k < raw.faceStarts[f + 1]; k++)
        {
            const int id = weldedOf[std::size_t(raw.faceCorners[std::size_t(k)])];
            if (corners.empty() || corners.back() != id)
            {
                corners.push_back(id);
            }
        }
        while (corners.size() > 1 && corners.back() == corners.front())
        {
            corners.pop_back();
        }
        if (corners.size() < 3)
        {
            load.degenerateDropped++;
            continue;
        }
        for (int& id : corners)
        {
            int& slot = finalOf[std::size_t(id)];
            if (slot < 0)
            {
                slot = int(load.mesh.positions.size());
                load.mesh.positions.push_back(welded[std::size_t(id)]);
            }
            id = slot;
        }
        addFace(load.mesh, corners.data(), int(corners.size()));
    }
    for (; piece < raw.pieceStarts.size(); piece++)
    {
        load.pieceStarts.push_back(load.mesh.faceCount());
    }
    return load;
}
