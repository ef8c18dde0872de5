// Fuzzes the mesh readers of our own (OFF, OBJ, PLY, STL), the glTF checks made before the
// importer, and the welding after the readers: any bytes either give polygons whose every
// index is in range and every coordinate finite, or a reason; nothing may crash, read out of
// bounds, or allocate beyond what the bytes can hold.
//
// Input bytes: [0] picks the file name's extension (off, obj, ply, stl), which decides only
// where the content does not; [1...] the file's bytes.
#include "meshio/detect.h"
#include "meshio/gltf_check.h"
#include "meshio/weld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "mesh_fuzz: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    const char* names[4] = {"mesh.off", "mesh.obj", "mesh.ply", "mesh.stl"};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The glTF checks run in the lab's own process, before the importer's child: any bytes.
    std::string gltfReason;
    if (!checkGltf(bytes, gltfReason))
    {
        require(!gltfReason.empty(), "a glTF refused without a reason");
        require(gltfReason.find('\n') == std::string::npos, "a glTF reason of more than one line");
    }
    const MeshFormat format = detectMeshFormat(names[data[0] % 4], bytes);
    if (format == MeshFormat::gltf || format == MeshFormat::glb ||
        format == MeshFormat::unsupported)
    {
        return 0;
    }
    RawPolygons raw;
    std::string reason;
    if (!parseMeshBytes(format, bytes, raw, reason))
    {
        require(!reason.empty(), "refused without a reason");
        require(reason.find('\n') == std::string::npos, "a reason of more than one line");
        return 0;
    }
    require(!raw.faceStarts.empty() && raw.faceStarts.front() == 0 &&
                std::size_t(raw.faceStarts.back()) == raw.faceCorners.size(),
            "face starts do not span the corners");
    for (std::size_t f = 1; f < raw.faceStarts.size(); f++)
    {
        require(raw.faceStarts[f] >= raw.faceStarts[f - 1], "face starts go down");
    }
    for (const int index : raw.faceCorners)
    {
        require(index >= 0 && std::size_t(index) < raw.positions.size(), "index out of range");
    }
    for (const Vec3& p : raw.positions)
    {
        require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                "a coordinate not finite");
    }

    const MeshLoad load = weldPolygons(raw);
    const Mesh& mesh = load.mesh;
    require(load.degenerateDropped + mesh.faceCount() == int(raw.faceStarts.size()) - 1,
            "polygons lost in welding");
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        const int n = mesh.cornerCount(f);
        require(n >= 3, "a welded polygon of fewer than 3 corners");
        const int* c = mesh.corners(f);
        for (int k = 0; k < n; k++)
        {
            require(c[k] >= 0 && std::size_t(c[k]) < mesh.positions.size(),
                    "a welded index out of range");
            require(c[k] != c[(k + 1) % n], "a welded polygon repeats a corner in a row");
        }
    }
    return 0;
}
