// What the mesh readers' tests share: binary values as bytes, a float's bits, one fixture of a
// quad and a triangle, and a table of files each reader must refuse, naming the fault.
#pragma once

#include "meshio/detect.h"
#include "meshio/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// A little-endian or big-endian binary value's bytes.
template <typename T> std::string bytesOf(T value, bool big = false)
{
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    if (big)
    {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

inline std::uint32_t floatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A quad and a triangle over 5 positions: (0, 1, 2, 3) and (1, 4, 2).
inline const std::vector<Vec3> quadTrianglePositions = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};

// Files that must read as the quad and the triangle exactly, each found by its content though
// named as an OBJ.
struct QuadTriangleFile
{
    const char* what;
    std::string bytes;
};

inline void expectQuadAndTriangle(std::span<const QuadTriangleFile> files)
{
    const std::vector<Vec3>& positions = quadTrianglePositions;
    for (const auto& [what, bytes] : files)
    {
        RawPolygons raw;
        std::string reason;
        const MeshFormat format = detectMeshFormat("mesh.obj", bytes);
        ASSERT_TRUE(parseMeshBytes(format, bytes, raw, reason)) << what << ": " << reason;
        EXPECT_EQ(raw.positions.size(), positions.size()) << what;
        for (std::size_t i = 0; i < std::min(raw.positions.size(), positions.size()); i++)
        {
            EXPECT_EQ(raw.positions[i].x, positions[i].x) << what << " position " << i;
            EXPECT_EQ(raw.positions[i].y, positions[i].y) << what << " position " << i;
            EXPECT_EQ(raw.positions[i].z, positions[i].z) << what << " position " << i;
        }
        EXPECT_EQ(raw.faceStarts, (std::vector<int>{0, 4, 7})) << what;
        EXPECT_EQ(raw.faceCorners, (std::vector<int>{0, 1, 2, 3, 1, 4, 2})) << what;
    }
}

// Bytes the format's reader must refuse with a reason that holds want.
struct Refusal
{
    MeshFormat format;
    std::string bytes;
    const char* want;
};

inline void expectRefusals(std::span<const Refusal> bad)
{
    for (const auto& [format, bytes, want] : bad)
    {
        RawPolygons raw;
        std::string reason;
        EXPECT_FALSE(parseMeshBytes(format, bytes, raw, reason)) << bytes;
        EXPECT_NE(reason.find(want), std::string::npos) << bytes << ": " << reason;
    }
}
