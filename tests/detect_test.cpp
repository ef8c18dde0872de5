// Format detection: the content first, the name only where the content does not tell.
#include "mesh_bytes.h"
#include "meshio/detect.h"
#include "meshio/formats.h"

#include <gtest/gtest.h>

// The format by the bytes first, by the name only where the bytes do not tell.
TEST(MeshFormat, ContentFirstThenTheExtension)
{
    const std::string stl80 =
        std::string(80, 'x') + bytesOf(std::uint32_t(1)) + std::string(50, '\0');
    const struct
    {
        const char* name;
        std::string bytes;
        MeshFormat want;
    } cases[] = {
        {"a.obj", "OFF\n", MeshFormat::off},
        {"a", "\xEF\xBB\xBFOFF\n3 1 0\n", MeshFormat::off},
        {"a.ply", std::string(5000, '#') + "\n# more\n\nCNOFF 3 1 0\n", MeshFormat::off},
        {"a.off", "ply\nformat ascii 1.0\n", MeshFormat::ply},
        {"a.off", "glTF\x02\0\0\0", MeshFormat::glb},
        {"a.bin", stl80, MeshFormat::stl},
        {"a.txt", "solid x\nfacet normal 0 0 0\n", MeshFormat::stl},
        {"a.json", "  {\"asset\": {\"version\": \"2.0\"}}", MeshFormat::gltf},
        {"A.OBJ", "v 0 0 0\n", MeshFormat::obj},
        {"dir.off/a", "v 0 0 0\n", MeshFormat::unsupported},
        {"a.raw", "0 0 0 1 0 0 0 1 0\n", MeshFormat::unsupported},
        {"a.off", "noise", MeshFormat::off}, // the OFF reader then says why it is none
    };
    for (const auto& [name, bytes, want] : cases)
    {
        EXPECT_EQ(int(detectMeshFormat(name, bytes)), int(want)) << name;
    }
}
