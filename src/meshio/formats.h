// The mesh formats the lab reads, one row each: the list a user reads, recognition by
// content and by name, and the reader of our own for each (glTF only through an importer).
#pragma once

#include "meshio/raw_polygons.h"

#include <span>
#include <string>
#include <string_view>

enum class MeshFormat
{
    off,
    obj,
    ply,
    stl,
    gltf, // glTF 2.0 JSON, its buffers beside it or inline
    glb,  // glTF 2.0 binary
    unsupported,
};

// How surely a file's content is of a format: a magic word is certain, a size that fits or a
// first word that matches is likely.
enum class Evidence
{
    none,
    likely,
    certain,
};

// Reads a whole file's bytes into raw polygons, or returns false with one line of reason.
using MeshReader = bool (*)(std::string_view bytes, RawPolygons& raw, std::string& reason);
// What the bytes (a UTF-8 byte-order mark left on) and the name's extension (lower case)
// say for a format.
using MeshRecogniser = Evidence (*)(std::string_view bytes, const std::string& extension);
// The polygons a file's first bytes (head) declare in the format's header, bounded by what
// fileBytes can hold of the smallest polygon the format writes, so a lying header counts for
// no more; -1 when head is no such header or its count is cut off.
using MeshPolygonCount = long long (*)(std::string_view head, long long fileBytes);

struct MeshFormatRow
{
    MeshFormat format;
    const char* name;          // as the list of formats names it: "OFF", "glTF 2.0"
    const char* extension;     // what names it where the content does not tell
    MeshRecogniser recognise;  // null for a format without a signature (OBJ)
    MeshReader read;           // null for a format only the glTF importer reads
    MeshPolygonCount declared; // null for a format whose header counts no polygons
};

// Every format, in the order the list of formats names them.
extern const std::span<const MeshFormatRow> meshFormats;

// The row of format; null for unsupported.
const MeshFormatRow* meshFormatRow(MeshFormat format);

// The formats' names as a list for a sentence: "OFF, OBJ, PLY, STL, glTF 2.0 or GLB".
std::string meshFormatList();

// The polygons head declares by the first format whose header counts them (declared), so
// memory can be reckoned before a file is read; -1 when none does.
long long declaredPolygons(std::string_view head, long long fileBytes);

// The format's own reader on bytes; false with a reason for a format without one.
bool parseMeshBytes(MeshFormat format, std::string_view bytes, RawPolygons& raw,
                    std::string& reason);
