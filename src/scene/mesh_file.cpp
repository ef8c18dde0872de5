// Mesh files into meshes: an OFF reader of our own, assimp for the rest, one welding for all.
#include "scene/mesh_file.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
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

bool finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// One line of OFF text, split into its tokens with any '#' comment removed.
struct Line
{
    int number = 0;
    std::vector<std::string_view> tokens;
};

std::vector<Line> offLines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        number++;
        std::string_view line(text.data() + start, end - start);
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos)
        {
            line = line.substr(0, hash);
        }
        Line parsed;
        parsed.number = number;
        std::size_t i = 0;
        while (i < line.size())
        {
            while (i < line.size() && std::isspace((unsigned char)line[i]))
            {
                i++;
            }
            std::size_t j = i;
            while (j < line.size() && !std::isspace((unsigned char)line[j]))
            {
                j++;
            }
            if (j > i)
            {
                parsed.tokens.push_back(line.substr(i, j - i));
            }
            i = j;
        }
        if (!parsed.tokens.empty())
        {
            lines.push_back(std::move(parsed));
        }
        start = end + 1;
    }
    return lines;
}

template <typename T> bool parseNumber(std::string_view token, T& value)
{
    // from_chars takes no leading '+'; files written by some tools have one.
    if (!token.empty() && token[0] == '+')
    {
        token.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

// A coordinate: straight from the text to the nearest float, so equal floats are equal
// positions whatever their text. False when it is no number or too large for a float.
bool parseCoordinate(std::string_view token, float& value, bool& tooLarge)
{
    tooLarge = false;
    if (!token.empty() && token[0] == '+')
    {
        token.remove_prefix(1);
    }
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    if (stop != end)
    {
        return false;
    }
    if (error == std::errc::result_out_of_range)
    {
        // Out of range both ways: too large, or too small for anything but a float near 0.
        double wide = 0.0;
        std::from_chars(token.data(), end, wide);
        tooLarge = !(std::fabs(wide) < 1.0);
        value = float(wide);
        return !tooLarge;
    }
    return error == std::errc();
}

std::string atLine(const char* what, int line) { return std::string(what) + " at line " + std::to_string(line); }

void addRawFace(RawPolygons& raw, const std::vector<int>& corners)
{
    raw.faceCorners.insert(raw.faceCorners.end(), corners.begin(), corners.end());
    raw.faceStarts.push_back(int(raw.faceCorners.size()));
}

// Walks assimp's node tree so every mesh lands where the file places it.
void collectNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent,
                 RawPolygons& raw)
{
    const aiMatrix4x4 transform = parent * node.mTransformation;
    for (unsigned m = 0; m < node.mNumMeshes; m++)
    {
        const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
        const int base = int(raw.positions.size());
        for (unsigned v = 0; v < mesh.mNumVertices; v++)
        {
            const aiVector3D p = transform * mesh.mVertices[v];
            raw.positions.push_back({p.x, p.y, p.z});
        }
        std::vector<int> corners;
        for (unsigned f = 0; f < mesh.mNumFaces; f++)
        {
            const aiFace& face = mesh.mFaces[f];
            corners.clear();
            for (unsigned k = 0; k < face.mNumIndices; k++)
            {
                // Out of range is marked -1 and refused by the caller's check.
                const unsigned index = face.mIndices[k];
                corners.push_back(index < mesh.mNumVertices ? base + int(index) : -1);
            }
            // Points and lines are not polygons: they take no part in the mesh.
            if (face.mNumIndices >= 3)
            {
                addRawFace(raw, corners);
            }
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; c++)
    {
        collectNode(scene, *node.mChildren[c], transform, raw);
    }
}

bool readWithAssimp(const std::string& path, RawPolygons& raw, std::string& reason)
{
    Assimp::Importer importer;
    // No post-processing: no triangulation, and no joining of vertices, which would keep
    // apart vertices that differ only in normal or texture coordinates.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode)
    {
        std::string message = importer.GetErrorString();
        for (char& c : message)
        {
            if (c == '\n' || c == '\r')
            {
                c = ' ';
            }
        }
        reason = "not a mesh file this program can read" +
                 (message.empty() ? std::string() : " (" + message + ")");
        return false;
    }
    collectNode(*scene, *scene->mRootNode, aiMatrix4x4(), raw);
    for (int index : raw.faceCorners)
    {
        if (index < 0)
        {
            reason = "a polygon index is out of range";
            return false;
        }
    }
    for (const Vec3& p : raw.positions)
    {
        if (!finite(p))
        {
            reason = "a coordinate is not finite";
            return false;
        }
    }
    return true;
}

// "OFF" with any of the prefixes that only add values after a position's three coordinates:
// texture coordinates (ST), a colour (C), a normal (N).
bool isOffHeader(std::string_view token)
{
    if (token.size() < 3 || token.substr(token.size() - 3) != "OFF")
    {
        return false;
    }
    token.remove_suffix(3);
    if (token.substr(0, 2) == "ST")
    {
        token.remove_prefix(2);
    }
    if (!token.empty() && token[0] == 'C')
    {
        token.remove_prefix(1);
    }
    if (!token.empty() && token[0] == 'N')
    {
        token.remove_prefix(1);
    }
    return token.empty();
}

bool looksLikeOff(const std::string& text)
{
    // The tokens point into head, which must outlive them.
    const std::string head = text.substr(0, 4096);
    const std::vector<Line> first = offLines(head);
    return !first.empty() && isOffHeader(first[0].tokens[0]);
}
} // namespace

MeshLoad weldPolygons(const RawPolygons& raw)
{
    // Welded id of every raw position, in the order first met.
    std::unordered_map<PositionKey, int, PositionHash> ids;
    ids.reserve(raw.positions.size());
    std::vector<int> weldedOf(raw.positions.size());
    std::vector<Vec3> welded;
    for (std::size_t i = 0; i < raw.positions.size(); i++)
    {
        const Vec3& p = raw.positions[i];
        const auto [at, added] = ids.try_emplace({bitsOf(p.x), bitsOf(p.y), bitsOf(p.z)},
                                                 int(welded.size()));
        if (added)
        {
            welded.push_back(p);
        }
        weldedOf[i] = at->second;
    }

    MeshLoad load;
    std::vector<int> finalOf(welded.size(), -1);
    std::vector<int> corners;
    const int faceCount = int(raw.faceStarts.size()) - 1;
    for (int f = 0; f < faceCount; f++)
    {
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
    return load;
}

bool parseOff(const std::string& text, RawPolygons& raw, std::string& reason)
{
    const std::vector<Line> lines = offLines(text);
    if (lines.empty() || !isOffHeader(lines[0].tokens[0]))
    {
        reason = "no OFF header";
        return false;
    }

    // The counts follow the header, on its line or on the next.
    std::vector<std::string_view> counts(lines[0].tokens.begin() + 1, lines[0].tokens.end());
    std::size_t next = 1;
    if (counts.empty())
    {
        if (lines.size() < 2)
        {
            reason = "truncated: no counts after the header";
            return false;
        }
        counts = lines[1].tokens;
        next = 2;
    }
    long long vertexCount = -1, faceCount = -1;
    if (counts.size() < 2 || !parseNumber(counts[0], vertexCount) ||
        !parseNumber(counts[1], faceCount) || vertexCount < 0 || faceCount < 0 ||
        vertexCount > INT32_MAX || faceCount > INT32_MAX)
    {
        reason = "malformed counts after the header";
        return false;
    }

    // Reserve no more than the text can hold, so a lying header costs nothing.
    raw.positions.reserve(std::size_t(std::min<long long>(vertexCount, (long long)lines.size())));
    for (long long v = 0; v < vertexCount; v++, next++)
    {
        if (next >= lines.size())
        {
            reason = "truncated: " + std::to_string(v) + " of " + std::to_string(vertexCount) +
                     " positions";
            return false;
        }
        const Line& line = lines[next];
        Vec3 p;
        bool tooLarge = false;
        if (line.tokens.size() < 3 || !parseCoordinate(line.tokens[0], p.x, tooLarge) ||
            !parseCoordinate(line.tokens[1], p.y, tooLarge) ||
            !parseCoordinate(line.tokens[2], p.z, tooLarge))
        {
            reason = atLine(tooLarge ? "coordinate not finite as a float" : "malformed position",
                            line.number);
            return false;
        }
        if (!finite(p))
        {
            reason = atLine("coordinate not finite", line.number);
            return false;
        }
        raw.positions.push_back(p);
    }

    std::vector<int> corners;
    for (long long f = 0; f < faceCount; f++, next++)
    {
        if (next >= lines.size())
        {
            reason = "truncated: " + std::to_string(f) + " of " + std::to_string(faceCount) +
                     " polygons";
            return false;
        }
        const Line& line = lines[next];
        long long n = -1;
        if (!parseNumber(line.tokens[0], n) || n < 0 || n + 1 > (long long)line.tokens.size())
        {
            reason = atLine("malformed polygon", line.number);
            return false;
        }
        corners.clear();
        for (long long k = 1; k <= n; k++)
        {
            long long index = -1;
            if (!parseNumber(line.tokens[std::size_t(k)], index))
            {
                reason = atLine("malformed polygon", line.number);
                return false;
            }
            if (index < 0 || index >= vertexCount)
            {
                reason = atLine("index out of range", line.number);
                return false;
            }
            corners.push_back(int(index));
        }
        addRawFace(raw, corners);
    }
    return true;
}

bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        reason = "is a directory";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        reason = std::strerror(errno);
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    if (text.empty())
    {
        reason = "empty file";
        return false;
    }

    RawPolygons raw;
    if (looksLikeOff(text))
    {
        if (!parseOff(text, raw, reason))
        {
            return false;
        }
    }
    else if (!readWithAssimp(path, raw, reason))
    {
        return false;
    }

    load = weldPolygons(raw);
    if (load.mesh.faceCount() == 0)
    {
        reason = load.degenerateDropped > 0 ? "every polygon is degenerate" : "no polygons";
        return false;
    }
    return true;
}
