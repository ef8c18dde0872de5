// The table of mesh formats, and the list of their names made from it.
#include "meshio/formats.h"
#include "meshio/gltf_check.h"
#include "meshio/readers.h"

namespace
{
// Row order has effects: it settles equal evidence in detectMeshFormat, the wording of
// meshFormatList, and which header count declaredPolygons returns first.
const MeshFormatRow rows[] = {
    {MeshFormat::off, "OFF", "off", recogniseOff, parseOff, declaredOffPolygons},
    {MeshFormat::obj, "OBJ", "obj", nullptr, parseObj, nullptr},
    {MeshFormat::ply, "PLY", "ply", recognisePly, parsePly, declaredPlyPolygons},
    {MeshFormat::stl, "STL", "stl", recogniseStl, parseStl, declaredStlPolygons},
    {MeshFormat::gltf, "glTF 2.0", "gltf", recogniseGltf, nullptr, nullptr},
    {MeshFormat::glb, "GLB", "glb", recogniseGlb, nullptr, nullptr},
};
} // namespace

// Constant-initialised, so a static initialiser elsewhere may read the table.
constinit const std::span<const MeshFormatRow> meshFormats(rows);

const MeshFormatRow* meshFormatRow(MeshFormat format)
{
    for (const MeshFormatRow& row : meshFormats)
    {
        if (row.format == format)
        {
            return &row;
        }
    }
    return nullptr;
}

std::string meshFormatList()
{
    std::string list;
    for (std::size_t i = 0; i < meshFormats.size(); i++)
    {
        // With six rows, i = 0 adds nothing, 1 to 4 add a comma, and i = 5, where i + 1 equals the
        // size, adds " or ".
        list += i == 0 ? "" : i + 1 == meshFormats.size() ? " or " : ", ";
        list += meshFormats[i].name;
    }
    return list;
}

bool parseMeshBytes(MeshFormat format, std::string_view bytes, RawPolygons& raw,
                    std::string& reason)
{
    const MeshFormatRow* row = meshFormatRow(format);
    // Covers two cases: unsupported, which has no row, and glTF or GLB, whose rows carry a null
    // reader because importGltf handles them.
    if (!row || !row->read)
    {
        reason = "not a format read here";
        return false;
    }
    return row->read(bytes, raw, reason);
}

long long declaredPolygons(std::string_view head, long long fileBytes)
{
    for (const MeshFormatRow& row : meshFormats)
    {
        const long long count = row.declared ? row.declared(head, fileBytes) : -1;
        // Zero is a valid declared count and ends the search; a negative answer passes the
        // question to the next row.
        if (count >= 0)
        {
            return count;
        }
    }
    return -1;
}
