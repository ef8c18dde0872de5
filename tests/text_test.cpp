// Numbers in every text format: parsed straight to the nearest float, whatever their form.
#include "mesh_bytes.h"
#include "meshio/detect.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Each format's text for the same positions, each written in both forms the test gives: the
// OBJ and OFF as positions and triangles (0, 1, 2), (3, 4, 5) ..., the STL as facets of them.
std::string objOf(const std::vector<std::string>& xyz)
{
    std::string text;
    for (std::size_t i = 0; i < xyz.size(); i++)
    {
        text += "v " + xyz[i] + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
                std::to_string(i + 3) + "\n";
    }
    return text;
}

std::string plyOf(const std::vector<std::string>& xyz)
{
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(xyz.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(xyz.size() / 3) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const std::string& p : xyz)
    {
        text += p + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                std::to_string(i + 2) + "\n";
    }
    return text;
}

std::string stlOf(const std::vector<std::string>& xyz)
{
    std::string text = "solid s\n";
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "facet normal 0 0 0\nouter loop\nvertex " + xyz[i] + "\nvertex " + xyz[i + 1] +
                "\nvertex " + xyz[i + 2] + "\nendloop\nendfacet\n";
    }
    return text + "endsolid s\n";
}

std::string offOf(const std::vector<std::string>& xyz)
{
    std::string text =
        "OFF\n" + std::to_string(xyz.size()) + " " + std::to_string(xyz.size() / 3) + " 0\n";
    for (const std::string& p : xyz)
    {
        text += p + "\n";
    }
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
    {
        text += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                std::to_string(i + 2) + "\n";
    }
    return text;
}

} // namespace

// 2,000 numbers of 9 significant digits, each written as a decimal (0.1) and with an exponent
// (1e-1): in every text format both land on strtof's float, the nearest, so they weld.
TEST(MeshText, EveryFormatParsesNumbersToTheNearestFloat)
{
    std::vector<std::string> xyz;
    std::vector<float> want;
    unsigned state = 12345;
    for (int k = 0; k < 2000; k++)
    {
        state = state * 1103515245u + 12345u;
        const unsigned digits =
            100000000u + state % 900000000u;           // 9 digits, 1.00000000 to 9.99999999
        const int exponent = int(state >> 24) % 7 - 3; // 10^-3 to 10^3
        const std::string mantissa = std::to_string(digits);
        // d.dddddddde<exponent>, and the same digits with the point moved.
        const std::string scientific =
            mantissa.substr(0, 1) + "." + mantissa.substr(1) + "e" + std::to_string(exponent);
        std::string plain;
        if (exponent >= 0)
        {
            plain = mantissa.substr(0, std::size_t(exponent) + 1) + "." +
                    mantissa.substr(std::size_t(exponent) + 1);
        }
        else
        {
            plain = "0." + std::string(std::size_t(-exponent - 1), '0') + mantissa;
        }
        const float nearest = std::strtof(scientific.c_str(), nullptr);
        ASSERT_EQ(floatBits(nearest), floatBits(std::strtof(plain.c_str(), nullptr))) << plain;
        // Position 2k holds the plain form, 2k + 1 the scientific, each as x with y, z fixed.
        xyz.push_back(plain + " 0 " + std::to_string(k));
        xyz.push_back(scientific + " 0 " + std::to_string(k));
        want.push_back(nearest);
    }
    xyz.resize(xyz.size() / 3 * 3);

    const std::pair<const char*, std::string> texts[] = {
        {"obj", objOf(xyz)}, {"ply", plyOf(xyz)}, {"stl", stlOf(xyz)}, {"off", offOf(xyz)}};
    for (const auto& [format, text] : texts)
    {
        RawPolygons raw;
        std::string reason;
        ASSERT_TRUE(
            parseMeshBytes(detectMeshFormat(std::string("a.") + format, text), text, raw, reason))
            << format << ": " << reason;
        ASSERT_EQ(raw.positions.size(), xyz.size()) << format;
        int apart = 0;
        for (std::size_t i = 0; i < raw.positions.size(); i++)
        {
            apart += floatBits(raw.positions[i].x) != floatBits(want[i / 2]);
        }
        EXPECT_EQ(apart, 0) << format << ": positions off the nearest float";
    }
}
