// Meshes from files: OFF, OBJ, PLY and STL read here, glTF 2.0 through assimp in a child
// process; every count, index and coordinate checked.
#pragma once

#include "scene/mesh.h"

#include <string>
#include <string_view>
#include <vector>

// Polygons as a file gives them, before welding: positions and, per polygon, indices into them.
struct RawPolygons
{
    std::vector<Vec3> positions;
    std::vector<int> faceStarts{0};
    std::vector<int> faceCorners;
};

// A file by its device and inode: the same file under any name, link or hard link.
struct FileId
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};

// What welding and cleaning made of raw polygons.
struct MeshLoad
{
    Mesh mesh;
    int degenerateDropped = 0; // polygons left with fewer than 3 corners after welding
    // The mesh file, every sidecar read with it and every file it names as its own (an OBJ's
    // material libraries, a glTF's images), so nothing written later can replace one of them.
    std::vector<FileId> files;
};

// What reading one mesh may cost. The file and each sidecar must be regular files of at most
// maxFileBytes; the glTF importer's process gets importerBytes of memory and importerSeconds.
// The polygons may take memory of at most memoryBytes, reckoned at bytesPerPolygon each (for
// whatever the caller does with them, named by use in the reason); 0 for no limit.
struct MeshLimits
{
    long long maxFileBytes = 512ll << 20;
    long long importerBytes = 2048ll << 20;
    int importerSeconds = 20;
    long long memoryBytes = 0;
    long long bytesPerPolygon = 0;
    std::string use;
};

// Welds positions whose three floats are equal (0 and -0 are equal), drops within each
// polygon a corner equal to the one before it (cyclically), then drops and counts polygons
// left with fewer than 3 corners. The mesh keeps only the positions its polygons use, in the
// order they are first used. Indices must be in range.
MeshLoad weldPolygons(const RawPolygons& raw);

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

// The format of a file by its content, then by its name's extension (any case) where the
// content does not tell (OBJ has no signature). A text with a UTF-8 byte-order mark is read
// as without it.
MeshFormat detectMeshFormat(const std::string& path, std::string_view bytes);

// Each reads a whole file's bytes; every number is parsed to the nearest float, so equal
// floats are equal positions whatever their text. Each returns false with a reason when the
// bytes are malformed, truncated, not text where text is due, hold a coordinate that is not
// finite or an index out of range.
//
// OFF: "OFF" (or COFF, NOFF, STOFF and their mixes, whose extra values after a position's
// coordinates are ignored) after any number of '#' comments and blank lines, the counts
// "V F E", V positions, then F polygons "n i0 ... i(n-1)" (anything after the indices, such
// as a colour, is ignored), with '#' comments and blank lines anywhere.
bool parseOff(std::string_view text, RawPolygons& raw, std::string& reason);
// OBJ: "v x y z" positions and "f" polygons of 1-based or negative (relative) indices, each
// corner "i", "i/t", "i//n" or "i/t/n"; lines of other kinds (normals, groups, materials,
// lines) are skipped, and no material file is read.
bool parseObj(std::string_view text, RawPolygons& raw, std::string& reason);
// PLY, ASCII or binary either way round: the "vertex" element's x, y and z, the "face"
// element's vertex_indices (or vertex_index) list; other elements and properties are skipped.
bool parsePly(std::string_view bytes, RawPolygons& raw, std::string& reason);
// STL, ASCII ("solid ... endsolid", facets of exactly 3 vertices) or binary.
bool parseStl(std::string_view bytes, RawPolygons& raw, std::string& reason);
// Any of the four above by format; false for glTF, which only an importer reads.
bool parseMeshBytes(MeshFormat format, std::string_view bytes, RawPolygons& raw,
                    std::string& reason);

// The polygons a file's first bytes (head) declare in their header, an OFF's, a PLY's or a
// binary STL's, bounded by what fileBytes can hold of the smallest polygon the format writes,
// so a lying header counts for no more; -1 when head declares no count.
long long declaredPolygons(std::string_view head, long long fileBytes);

// Loads path: a regular file within the limits, of a documented format found by
// detectMeshFormat, glTF in a child process whose crash, hang or runaway memory is one reason,
// and whose sidecars are read only from the file's own folder and below by relative path.
// Checks every index and coordinate, and welds. Refuses polygons over the memory limit
// before reading the file where its header counts them, else before welding. Returns false
// with a reason (without the path) when the file cannot be used: unreadable, not a mesh,
// malformed, too large for the memory, or without a polygon left.
bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason,
                  const MeshLimits& limits = MeshLimits());

// The extension of path's last component in lower case, without its dot; empty when none.
std::string meshFileExtension(const std::string& path);

// The name with every control byte and backslash escaped (\n, \t, \\, \xHH), so it stays on
// one line of output.
std::string printableName(const std::string& name);
