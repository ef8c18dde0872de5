// Mesh files into meshes: readers of our own for OFF, OBJ, PLY and STL, one welding for all.
#include "scene/mesh_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace
{
// Equal floats weld; -0 is folded onto 0 so that the key compares as the floats do.
struct PositionKey
{
    // The fields hold float bits, not numbers, so the defaulted comparison is an exact bitwise
    // one. Two positions weld only when all three coordinates match to the last bit; there is no
    // tolerance.
    std::uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

std::uint32_t bitsOf(float f)
{
    // -0.0f compares equal to 0.0f yet has a different sign bit, so without this (0, 1, 2) and
    // (-0, 1, 2) would get two keys and a seam would stay open there.
    if (f == 0.0f)
    {
        f = 0.0f;
    }
    std::uint32_t bits;
    // memcpy is the defined way to read a float's representation; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct PositionHash
{
    // The hash reads the same bits that the key's equality compares, so equal keys hash equally,
    // as unordered_map requires.
    std::size_t operator()(const PositionKey& k) const
    {
        // The 64-bit constants widen the product beyond the 32-bit field. Each coordinate has its
        // own multiplier, so that permuted coordinates such as (1, 2, 3) and (3, 2, 1), frequent
        // in symmetric meshes, tend to land apart.
        std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 31) ^ (k.y * 0xC2B2AE3D27D4EB4Full);
        h ^= (h >> 29) ^ (k.z * 0x165667B19E3779F9ull);
        // Folds the high half into the low one, so that it still counts when size_t has 32 bits or
        // the table uses mostly the low bits.
        return std::size_t(h ^ (h >> 32));
    }
};

// from_chars accepts "inf" and "nan", and binary formats can store them, so parsing without an
// error does not prove that a position is usable. Each reader rejects such values before they
// reach the welding.
bool finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// One line of OFF text, split into its tokens with any '#' comment removed.
struct Line
{
    // The line's number counted from 1, with blank and comment lines included, so that messages
    // match what an editor shows.
    int number = 0;
    // Views into the text being read, not copies: they stay valid as long as that text does, even
    // after the next line replaces this vector's contents.
    std::vector<std::string_view> tokens;
};

// '\n' is left out on purpose, since callers that count lines must see it. '\r' is a blank, which
// lets files with CRLF line ends parse without special handling.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Appends the line's tokens: runs of anything but blanks.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens)
{
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (isSpace(line[i]) || line[i] == '\n'))
        {
            i++;
        }
        std::size_t j = i;
        while (j < line.size() && !isSpace(line[j]) && line[j] != '\n')
        {
            j++;
        }
        // False only when the line ends in blanks: i then reached the end and there is no token to
        // store.
        if (j > i)
        {
            tokens.push_back(line.substr(i, j - i));
        }
        i = j;
    }
}

std::string_view withoutBom(std::string_view text)
{
    // A byte order mark is no blank, so it would stick to the first token and a header such as
    // "OFF" would no longer match.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        text.remove_prefix(3);
    }
    return text;
}

// A text format's bytes: ASCII or UTF-8, no control bytes but blanks and line ends.
bool isText(std::string_view text, std::string& reason)
{
    // The two marks are those of UTF-16 in either byte order. Without a mark, UTF-16 still shows
    // itself by the zero byte in each ASCII character, which the search for '\0' finds.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
        text.find('\0') != std::string_view::npos)
    {
        reason = "UTF-16 or binary text: this format is read as ASCII or UTF-8";
        return false;
    }
    int line = 1;
    for (const char c : text)
    {
        // Through unsigned char, since where char is signed the bytes of a UTF-8 sequence are
        // negative and would pass for control bytes below 0x20.
        const unsigned char u = (unsigned char)c;
        if (u == '\n')
        {
            line++;
        }
        else if ((u < 0x20 && !isSpace(c)) || u == 0x7F)
        {
            // "0x1B" and its terminator take 5 bytes, so the buffer has room for any byte value.
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", u);
            reason =
                "not a mesh: control byte " + std::string(hex) + " at line " + std::to_string(line);
            return false;
        }
    }
    return true;
}

// The text's lines one at a time, each split into its tokens with any '#' comment removed;
// lines left without a token are skipped. One line is held at a time, so a large file costs
// no more than its bytes.
class OffLines
{
  public:
    explicit OffLines(std::string_view text) : text_(text) {}

    bool next(Line& line)
    {
        while (start_ < text_.size())
        {
            std::size_t end = text_.find('\n', start_);
            if (end == std::string_view::npos)
            {
                end = text_.size();
            }
            number_++;
            std::string_view content = text_.substr(start_, end - start_);
            // For a last line without '\n' this is one past the text's size. The loop still ends,
            // but users of offset() must allow for a value of size + 1.
            start_ = end + 1;
            // Without a '#', find gives npos and substr keeps the whole line.
            content = content.substr(0, content.find('#'));
            line.number = number_;
            // Clearing keeps the vector's capacity, so reading a large file with one Line does not
            // allocate for each line.
            line.tokens.clear();
            splitTokens(content, line.tokens);
            if (!line.tokens.empty())
            {
                return true;
            }
        }
        return false;
    }

    // Where the next line begins.
    std::size_t offset() const { return start_; }

  private:
    // Not owned: the text must outlive the reader and the tokens taken from it.
    std::string_view text_;
    std::size_t start_ = 0;
    int number_ = 0;
};

template <typename T> bool parseNumber(std::string_view token, T& value)
{
    // from_chars takes no leading '+'; files written by some tools have one.
    if (!token.empty() && token[0] == '+')
    {
        token.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The number must fill the token: "12a" stops at the 'a' and is refused. An empty token is
    // refused too, as from_chars then reports an invalid argument. On a refusal value may already
    // have been written, so callers must not use it.
    return error == std::errc() && end == token.data() + token.size();
}

// A coordinate: straight from the text to the nearest float, so equal floats are equal
// positions whatever their text. False when it is no number or too large for a float.
bool parseCoordinate(std::string_view token, float& value, bool& tooLarge)
{
    // Reset on each call, so after a chain of calls joined by || the flag describes the token that
    // failed, not an earlier one.
    tooLarge = false;
    if (!token.empty() && token[0] == '+')
    {
        token.remove_prefix(1);
    }
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    // Checked before the range error, so trailing characters make the token malformed whatever its
    // size. from_chars consumes the full number even when it is out of range, so stop equals end
    // in that case.
    if (stop != end)
    {
        return false;
    }
    if (error == std::errc::result_out_of_range)
    {
        // Out of range both ways: too large, or too small for anything but a float near 0.
        double wide = 0.0;
        std::from_chars(token.data(), end, wide);
        // Reading again as a double tells the two cases apart: "1e39" gives 1e39 and is too large,
        // while "1e-50" is below 1 and becomes the float 0. Very small coordinates are thus
        // accepted, not reported.
        tooLarge = !(std::fabs(wide) < 1.0);
        value = float(wide);
        return !tooLarge;
    }
    // An empty token comes here with stop equal to end, and is refused by its error code.
    return error == std::errc();
}

std::string atLine(const char* what, int line)
{
    return std::string(what) + " at line " + std::to_string(line);
}

void addRawFace(RawPolygons& raw, const std::vector<int>& corners)
{
    // Only the end offset is appended, so faceStarts must already hold the leading 0. With it, a
    // triangle and then a quad give the offsets 0, 3, 7.
    raw.faceCorners.insert(raw.faceCorners.end(), corners.begin(), corners.end());
    raw.faceStarts.push_back(int(raw.faceCorners.size()));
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
    // Prefixes are taken off in the one order ST, C, N, and anything left over refuses the token.
    // "STCNOFF" and "COFF" pass; "NCOFF" leaves a "C" and "4OFF" leaves a "4", so both fail.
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

} // namespace

MeshLoad weldPolygons(const RawPolygons& raw)
{
    // Welded id of every raw position, in the order first met.
    std::vector<int> weldedOf(raw.positions.size());
    // Distinct positions by welded id. Some may belong to dropped polygons only, so these ids are
    // not yet the mesh's own.
    std::vector<Vec3> welded;
    {
        // Freed before the mesh is built beside the raw polygons: the table is larger than
        // the positions it welds.
        std::unordered_map<PositionKey, int, PositionHash> ids;
        // Room for the worst case, in which no two positions weld, so the table never rehashes
        // while it fills.
        ids.reserve(raw.positions.size());
        for (std::size_t i = 0; i < raw.positions.size(); i++)
        {
            const Vec3& p = raw.positions[i];
            // try_emplace stores the next free id only when the key is new; otherwise at points to
            // the id given earlier. One lookup thus serves both cases.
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
    // -1 marks a position that no kept polygon has used yet. Positions get their final index at
    // first use, so those never used, or used by dropped polygons only, do not reach the mesh.
    std::vector<int> finalOf(welded.size(), -1);
    std::vector<int> corners;
    const int faceCount = int(raw.faceStarts.size()) - 1;
    for (int f = 0; f < faceCount; f++)
    {
        corners.clear();
        for (int k = raw.faceStarts[f]; k < raw.faceStarts[f + 1]; k++)
        {
            const int id = weldedOf[std::size_t(raw.faceCorners[std::size_t(k)])];
            // Welding can make neighbouring corners equal, which would leave an edge of no length:
            // ids 0 1 1 2 become 0 1 2. Only neighbours are merged, so a repeat further apart, as
            // in 0 1 0 2, stays.
            if (corners.empty() || corners.back() != id)
            {
                corners.push_back(id);
            }
        }
        // The polygon is a ring, so its last corner also borders its first: 0 1 2 0 becomes 0 1 2.
        // The size test stops at one corner, where front and back are the same element, and so
        // keeps the vector from running empty.
        while (corners.size() > 1 && corners.back() == corners.front())
        {
            corners.pop_back();
        }
        // Fewer than 3 distinct neighbours enclose no area. This also takes the polygons of 0, 1
        // or 2 corners that the parsers let through, so Mesh keeps its rule of 3 or more corners.
        if (corners.size() < 3)
        {
            load.degenerateDropped++;
            continue;
        }
        // Done only after the drop test, so a dropped polygon adds no positions. The ids are
        // rewritten in place from welded ids to mesh indices.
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

bool parseOff(std::string_view text, RawPolygons& raw, std::string& reason)
{
    text = withoutBom(text);
    if (!isText(text, reason))
    {
        return false;
    }
    // One reader serves the header, counts, positions and polygons in turn, so each part starts at
    // the line where the one before stopped.
    OffLines lines(text);
    Line line;
    if (!lines.next(line) || !isOffHeader(line.tokens[0]))
    {
        reason = "no OFF header";
        return false;
    }

    // The counts follow the header, on its line or on the next.
    std::vector<std::string_view> counts(line.tokens.begin() + 1, line.tokens.end());
    if (counts.empty())
    {
        if (!lines.next(line))
        {
            reason = "truncated: no counts after the header";
            return false;
        }
        counts = line.tokens;
    }
    // Read as long long, so that counts above the int range are seen and refused instead of
    // wrapping.
    long long vertexCount = -1, faceCount = -1;
    // Two counts are enough; a third value, if given, is not looked at. The upper bound keeps each
    // accepted index within int.
    if (counts.size() < 2 || !parseNumber(counts[0], vertexCount) ||
        !parseNumber(counts[1], faceCount) || vertexCount < 0 || faceCount < 0 ||
        vertexCount > INT32_MAX || faceCount > INT32_MAX)
    {
        reason = "malformed counts after the header";
        return false;
    }

    // Reserve no more than the text can hold, a position being 6 bytes at least ("0 0 0\n"),
    // so a lying header costs nothing.
    raw.positions.reserve(
        std::size_t(std::min<long long>(vertexCount, (long long)text.size() / 6)));
    for (long long v = 0; v < vertexCount; v++)
    {
        if (!lines.next(line))
        {
            reason = "truncated: " + std::to_string(v) + " of " + std::to_string(vertexCount) +
                     " positions";
            return false;
        }
        Vec3 p;
        bool tooLarge = false;
        // At least three tokens, not exactly three: what follows the coordinates, such as a normal
        // or a colour, is ignored. The size test comes first because the calls after it index the
        // tokens.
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

    // The same for the polygons ("3 0 1 2\n" is 8 bytes), triangles assumed: no growth copies
    // the largest arrays beside themselves for a mesh of triangles, the usual one.
    const long long rest = (long long)(text.size() - std::min(text.size(), lines.offset()));
    const long long faceRoom = std::min<long long>(faceCount, rest / 8);
    // One offset more than there are polygons, for the leading 0.
    raw.faceStarts.reserve(std::size_t(faceRoom) + 1);
    raw.faceCorners.reserve(std::size_t(faceRoom) * 3);
    std::vector<int> corners;
    for (long long f = 0; f < faceCount; f++)
    {
        if (!lines.next(line))
        {
            reason = "truncated: " + std::to_string(f) + " of " + std::to_string(faceCount) +
                     " polygons";
            return false;
        }
        long long n = -1;
        // The count and its n indices need n + 1 tokens: "3 0 1 2" has 4 and passes, "4 0 1 2" has
        // 4 but needs 5 and fails. Tokens after the indices, such as a colour, are ignored.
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
            // Can be checked at once, since the positions come before the polygons in this format
            // and all of them have been read.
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

namespace
{
// A coordinate token into p's field, with the reason when it is none.
bool coordinate(std::string_view token, float& value, int line, std::string& reason)
{
    bool tooLarge = false;
    if (!parseCoordinate(token, value, tooLarge))
    {
        reason = atLine(tooLarge ? "coordinate not finite as a float" : "malformed number", line);
        return false;
    }
    // Catches "inf" and "nan", which parse without an error.
    if (!std::isfinite(value))
    {
        reason = atLine("coordinate not finite", line);
        return false;
    }
    return true;
}

// -- PLY --

enum class PlyType
{
    i8,
    u8,
    i16,
    u16,
    i32,
    u32,
    f32,
    f64,
    none, // no list: a scalar property
};

bool plyTypeOf(std::string_view name, PlyType& type)
{
    // Each type has two spellings, the C-like one and the one with its width, and files use
    // either.
    const std::pair<const char*, PlyType> names[] = {
        {"char", PlyType::i8},    {"int8", PlyType::i8},     {"uchar", PlyType::u8},
        {"uint8", PlyType::u8},   {"short", PlyType::i16},   {"int16", PlyType::i16},
        {"ushort", PlyType::u16}, {"uint16", PlyType::u16},  {"int", PlyType::i32},
        {"int32", PlyType::i32},  {"uint", PlyType::u32},    {"uint32", PlyType::u32},
        {"float", PlyType::f32},  {"float32", PlyType::f32}, {"double", PlyType::f64},
        {"float64", PlyType::f64}};
    for (const auto& [text, t] : names)
    {
        if (name == text)
        {
            type = t;
            return true;
        }
    }
    return false;
}

std::size_t plySize(PlyType type)
{
    switch (type)
    {
    case PlyType::i8:
    case PlyType::u8:
        // Sizes are those in the file's binary body, where values are packed without padding.
        return 1;
    case PlyType::i16:
    case PlyType::u16:
        return 2;
    case PlyType::i32:
    case PlyType::u32:
    case PlyType::f32:
        return 4;
    case PlyType::f64:
        return 8;
    case PlyType::none:
        break;
    }
    return 0;
}

struct PlyProperty
{
    std::string name;
    // Type of the value, or of each item when the property is a list.
    PlyType type = PlyType::f32;
    PlyType countType = PlyType::none; // a list's count type; none for a scalar
};

struct PlyElement
{
    std::string name;
    // Items of this element in the body; the header reader holds it to 0 .. INT32_MAX.
    long long count = 0;
    // In header order, which is also the order of the values within each item, so the body can
    // only be read by walking this list.
    std::vector<PlyProperty> properties;
};

enum class PlyEncoding
{
    ascii,
    little,
    big,
};

// Reads the body's values one at a time, as text tokens or as binary numbers.
class PlyReader
{
  public:
    PlyReader(std::string_view body, PlyEncoding encoding) : body_(body), encoding_(encoding) {}

    // A value of type as a double (exact for every integer type), false at the end or on a
    // malformed token.
    bool number(PlyType type, double& value)
    {
        if (encoding_ == PlyEncoding::ascii)
        {
            // At the end of the body the token is empty and fails to parse, so running out of text
            // needs no test of its own.
            const std::string_view token = nextToken();
            if (type == PlyType::f32 || type == PlyType::f64)
            {
                return parseNumber(token, value);
            }
            // Integer types must be written as integers: "3.0" for a uchar stops at the '.' and is
            // refused.
            long long integer = 0;
            if (!parseNumber(token, integer))
            {
                return false;
            }
            value = double(integer);
            return true;
        }
        const std::size_t size = plySize(type);
        // at_ never passes the body's size, so the subtraction cannot wrap; written as at_ + size
        // it would have to be guarded against overflow instead.
        if (body_.size() - at_ < size)
        {
            return false;
        }
        unsigned char bytes[8];
        std::memcpy(bytes, body_.data() + at_, size);
        at_ += size;
        if (encoding_ == PlyEncoding::big)
        {
            // Turns big-endian bytes into little-endian order. binaryValue then copies them
            // straight into a number, so it relies on a host that stores numbers little-endian.
            std::reverse(bytes, bytes + size);
        }
        value = binaryValue(type, bytes);
        return true;
    }

    // A coordinate: the nearest float to the text, or the stored float itself.
    bool coordinate(PlyType type, float& value)
    {
        // Text goes directly to float here, because going through number() would round twice,
        // first to double and then to float, and could miss the nearest float.
        if (encoding_ == PlyEncoding::ascii && (type == PlyType::f32 || type == PlyType::f64))
        {
            bool tooLarge = false;
            return parseCoordinate(nextToken(), value, tooLarge);
        }
        if (encoding_ != PlyEncoding::ascii && type == PlyType::f32)
        {
            if (body_.size() - at_ < 4)
            {
                return false;
            }
            unsigned char bytes[4];
            std::memcpy(bytes, body_.data() + at_, 4);
            at_ += 4;
            if (encoding_ == PlyEncoding::big)
            {
                std::reverse(bytes, bytes + 4);
            }
            // The stored bits are kept as they are, including those of an infinity or NaN; the
            // caller has to test for a finite value.
            std::memcpy(&value, bytes, 4);
            return true;
        }
        // What is left are integer types and binary doubles: number() reads them and the result is
        // rounded once to float.
        double wide = 0.0;
        if (!number(type, wide))
        {
            return false;
        }
        value = float(wide);
        return true;
    }

    std::size_t left() const { return body_.size() - at_; }

  private:
    static double binaryValue(PlyType type, const unsigned char* b)
    {
        // b holds the value's bytes in the host's order. The copies go through memcpy because the
        // byte buffer need not be aligned for the wider types.
        switch (type)
        {
        case PlyType::i8:
            return double(std::int8_t(b[0]));
        case PlyType::u8:
            return double(b[0]);
        case PlyType::i16:
        {
            std::int16_t v;
            std::memcpy(&v, b, 2);
            return double(v);
        }
        case PlyType::u16:
        {
            std::uint16_t v;
            std::memcpy(&v, b, 2);
            return double(v);
        }
        case PlyType::i32:
        {
            std::int32_t v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::u32:
        {
            std::uint32_t v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::f32:
        {
            float v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::f64:
        {
            double v;
            std::memcpy(&v, b, 8);
            return v;
        }
        case PlyType::none:
            break;
        }
        return 0.0;
    }

    std::string_view nextToken()
    {
        while (at_ < body_.size() && (isSpace(body_[at_]) || body_[at_] == '\n'))
        {
            at_++;
        }
        const std::size_t start = at_;
        while (at_ < body_.size() && !isSpace(body_[at_]) && body_[at_] != '\n')
        {
            at_++;
        }
        return body_.substr(start, at_ - start);
    }

    std::string_view body_;
    PlyEncoding encoding_;
    // Start of the next unread value. number, coordinate and nextToken all advance it, so values
    // must be asked for in file order, and those not wanted must still be read.
    std::size_t at_ = 0;
};

// The header up to end_header: its format and elements, and where the body starts.
bool readPlyHeader(std::string_view bytes, PlyEncoding& encoding, std::vector<PlyElement>& elements,
                   std::size_t& bodyStart, std::string& reason)
{
    std::size_t start = 0;
    int number = 0;
    bool formatSeen = false;
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
        {
            // A last line without '\n' counts as cut off, even "end_header", and leads to the
            // truncated message below.
            break;
        }
        number++;
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!isText(line, reason))
        {
            reason = atLine("not a PLY header: binary bytes", number);
            return false;
        }
        std::vector<std::string_view> t;
        splitTokens(line, t);
        if (number == 1)
        {
            if (t.size() != 1 || t[0] != "ply")
            {
                reason = "no PLY magic";
                return false;
            }
            continue;
        }
        if (t.empty() || t[0] == "comment" || t[0] == "obj_info")
        {
            continue;
        }
        if (t[0] == "end_header")
        {
            if (!formatSeen)
            {
                reason = "no format line in the PLY header";
                return false;
            }
            // Just past the '\n' of end_header. A '\r' before it was dropped as a blank, so a
            // binary body starts at the right byte after either kind of line end.
            bodyStart = start;
            return true;
        }
        // A second format line does not match here and falls through to the malformed case, so the
        // encoding cannot change halfway.
        if (t[0] == "format" && t.size() >= 2 && !formatSeen)
        {
            formatSeen = true;
            if (t[1] == "ascii")
            {
                encoding = PlyEncoding::ascii;
            }
            else if (t[1] == "binary_little_endian")
            {
                encoding = PlyEncoding::little;
            }
            else if (t[1] == "binary_big_endian")
            {
                encoding = PlyEncoding::big;
            }
            else
            {
                reason = atLine("unknown PLY format", number);
                return false;
            }
            continue;
        }
        if (t[0] == "element" && t.size() == 3)
        {
            PlyElement element;
            element.name = std::string(t[1]);
            if (!parseNumber(t[2], element.count) || element.count < 0 || element.count > INT32_MAX)
            {
                reason = atLine("malformed element count", number);
                return false;
            }
            elements.push_back(std::move(element));
            continue;
        }
        PlyProperty property;
        // Two forms are known: "property float x" has 3 tokens, "property list uchar int
        // vertex_indices" has 5. Both need an element to belong to. plyTypeOf fills the property
        // while the condition is tested; a partly filled one is discarded by the error path.
        if (t[0] == "property" && !elements.empty() &&
            ((t.size() == 3 && plyTypeOf(t[1], property.type)) ||
             (t.size() == 5 && t[1] == "list" && plyTypeOf(t[2], property.countType) &&
              plyTypeOf(t[3], property.type))))
        {
            property.name = std::string(t.back());
            elements.back().properties.push_back(std::move(property));
            continue;
        }
        reason = atLine("malformed PLY header", number);
        return false;
    }
    reason = "truncated: no end_header in the PLY header";
    return false;
}

// The fewest bytes an element's items can take, so a header that lies about its counts is
// refused before anything is reserved or read.
long double plyLeastBytes(const PlyElement& element, PlyEncoding encoding)
{
    // A list may be empty, so only its count is certain. In a binary body a vertex of three floats
    // needs 12 bytes, while a face with a uchar count needs 1, whatever its item type.
    std::size_t least = 0;
    for (const PlyProperty& p : element.properties)
    {
        // A text value is at least one character and a separator.
        least += encoding == PlyEncoding::ascii ? 2
                 : p.countType == PlyType::none ? plySize(p.type)
                                                : plySize(p.countType);
    }
    // An element without properties still counts one byte per item, which bounds the loop over its
    // items by the file's size. The product is in floating point, so adding up large counts cannot
    // wrap.
    return (long double)element.count * (long double)std::max<std::size_t>(least, 1);
}

// -- STL --

bool isBinaryStl(std::string_view bytes)
{
    // 80 bytes of free header and a 4-byte facet count; a shorter file cannot be binary STL.
    if (bytes.size() < 84)
    {
        return false;
    }
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    // ull makes the sum 64-bit, since a large 32-bit count times 50 would wrap. Example: 12 facets
    // need 84 + 600 = 684 bytes.
    const bool sizeFits = 84 + 50ull * count == bytes.size();
    std::string_view head = bytes;
    while (!head.empty() && (isSpace(head[0]) || head[0] == '\n'))
    {
        head.remove_prefix(1);
    }
    // An exact size wins even over a leading "solid", as binary files may begin their free header
    // with that word. Otherwise anything not starting with "solid" is taken as binary.
    return sizeFits || head.substr(0, 5) != "solid";
}

// A text's tokens one at a time, each with its line, without holding them all.
class TokenStream
{
  public:
    // Reads the first token at once, so peek() and done() are valid from the start.
    explicit TokenStream(std::string_view text) : text_(text) { next(); }

    bool done() const { return done_; }
    std::string_view peek() const { return token_; }
    // The current token's line; at the end, the last token's.
    int line() const { return tokenLine_; }

    void next()
    {
        while (at_ < text_.size() && (isSpace(text_[at_]) || text_[at_] == '\n'))
        {
            // Adds 1 for a line end and 0 for any other blank.
            line_ += text_[at_] == '\n';
            at_++;
        }
        if (at_ == text_.size())
        {
            // tokenLine_ is left alone here, which is how line() goes on naming the last token's
            // line after the end.
            done_ = true;
            token_ = {};
            return;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '\n')
        {
            at_++;
        }
        token_ = text_.substr(start, at_ - start);
        tokenLine_ = line_;
    }

    // Drops the current token and the rest of its line.
    void skipLine()
    {
        // The line is remembered first because next() moves tokenLine_. A "solid" without a name
        // is fine: the next token is on another line, so the loop stops right after the keyword.
        const int line = tokenLine_;
        while (!done_ && tokenLine_ == line)
        {
            next();
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    // The current token, a view into the text; empty once done.
    std::string_view token_;
    int tokenLine_ = 1;
    bool done_ = false;
};

// The first token of the text past blank lines and '#' comment lines, however many.
std::string_view firstTextToken(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        if (isSpace(text[i]) || text[i] == '\n')
        {
            i++;
        }
        else if (text[i] == '#')
        {
            const std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        else
        {
            break;
        }
    }
    std::size_t j = i;
    // '#' also ends the token, so "OFF#note" yields "OFF". The result is empty when the text holds
    // only blanks and comments.
    while (j < text.size() && !isSpace(text[j]) && text[j] != '\n' && text[j] != '#')
    {
        j++;
    }
    return text.substr(i, j - i);
}
} // namespace

bool parseObj(std::string_view text, RawPolygons& raw, std::string& reason)
{
    text = withoutBom(text);
    if (!isText(text, reason))
    {
        return false;
    }
    std::vector<std::string_view> tokens;
    std::vector<int> corners;
    // Positive indices may name positions given later; they are checked at the end.
    long long largest = 0;
    int largestLine = 0;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        number++;
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find('#'));
        tokens.clear();
        splitTokens(line, tokens);
        if (tokens.empty())
        {
            continue;
        }
        if (tokens[0] == "v")
        {
            Vec3 p;
            // Values after x, y and z are ignored. Statements other than "v" and "f" are skipped
            // without an error.
            if (tokens.size() < 4)
            {
                reason = atLine("malformed position", number);
                return false;
            }
            if (!coordinate(tokens[1], p.x, number, reason) ||
                !coordinate(tokens[2], p.y, number, reason) ||
                !coordinate(tokens[3], p.z, number, reason))
            {
                return false;
            }
            raw.positions.push_back(p);
        }
        else if (tokens[0] == "f")
        {
            corners.clear();
            for (std::size_t k = 1; k < tokens.size(); k++)
            {
                // A corner may be written "7/1/3"; only the part before the first '/' is the
                // position's index. Without a '/', find gives npos and the whole token is used.
                const std::string_view corner = tokens[k].substr(0, tokens[k].find('/'));
                long long index = 0;
                // Indices count from 1, or backwards from -1, so 0 names nothing.
                if (!parseNumber(corner, index) || index == 0)
                {
                    reason = atLine("malformed polygon", number);
                    return false;
                }
                const long long count = (long long)raw.positions.size();
                if (index < 0)
                {
                    // Negative indices are relative to the positions read so far: after 4
                    // positions, -1 becomes 3 and -4 becomes 0, while -5 gives -1 and is refused.
                    // They must be resolved now, as later positions would change their meaning.
                    index += count;
                    if (index < 0)
                    {
                        reason = atLine("index out of range", number);
                        return false;
                    }
                }
                else
                {
                    index -= 1;
                    // The index goes into an int below. This has to be tested here because the
                    // check against the number of positions comes only at the end.
                    if (index >= INT32_MAX)
                    {
                        reason = atLine("index out of range", number);
                        return false;
                    }
                    if (index >= largest)
                    {
                        largest = index;
                        largestLine = number;
                    }
                }
                corners.push_back(int(index));
            }
            if (corners.empty())
            {
                reason = atLine("malformed polygon", number);
                return false;
            }
            addRawFace(raw, corners);
        }
    }
    // Without any corner largest is still 0 and says nothing, so a file without faces is not
    // refused here, even when it has no positions.
    if (raw.faceCorners.size() > 0 && largest >= (long long)raw.positions.size())
    {
        reason = atLine("index out of range", largestLine);
        return false;
    }
    return true;
}

bool parsePly(std::string_view bytes, RawPolygons& raw, std::string& reason)
{
    PlyEncoding encoding = PlyEncoding::ascii;
    std::vector<PlyElement> elements;
    std::size_t bodyStart = 0;
    if (!readPlyHeader(bytes, encoding, elements, bodyStart, reason))
    {
        return false;
    }
    const std::string_view body = bytes.substr(bodyStart);
    long double least = 0;
    for (const PlyElement& e : elements)
    {
        least += plyLeastBytes(e, encoding);
    }
    // The least sizes count a separator after each text value, but the last may lack one: a single
    // vertex "0 0 0" is 5 bytes against a least of 6. Hence the extra byte.
    if (least > (long double)body.size() + 1)
    {
        reason = "truncated: the header's counts need more bytes than the file has";
        return false;
    }
    // A binary body holds any byte, so only a text body is put to this test.
    if (encoding == PlyEncoding::ascii && !isText(body, reason))
    {
        return false;
    }

    // Where x, y, z and the corner list sit in their elements.
    long long vertexCount = -1;
    for (const PlyElement& e : elements)
    {
        if (e.name == "vertex")
        {
            vertexCount = e.count;
        }
    }
    if (vertexCount < 0)
    {
        reason = "no vertex element";
        return false;
    }
    PlyReader reader(body, encoding);
    std::vector<int> corners;
    // Elements lie in the body one after another without offsets, so those not needed are read
    // through as well, to arrive at the ones that follow.
    for (const PlyElement& e : elements)
    {
        const bool isVertex = e.name == "vertex";
        const bool isFace = e.name == "face";
        int axis[3] = {-1, -1, -1};
        int list = -1;
        for (int k = 0; k < int(e.properties.size()); k++)
        {
            const PlyProperty& p = e.properties[std::size_t(k)];
            for (int a = 0; a < 3; a++)
            {
                // The char plus an empty string makes the one-letter name "x", "y" or "z". A list
                // with such a name is no coordinate.
                if (isVertex && p.countType == PlyType::none && p.name == "xyz"[a] + std::string())
                {
                    axis[a] = k;
                }
            }
            // The first list is taken whatever its name, and a later one called vertex_indices or
            // vertex_index replaces it.
            if (isFace && p.countType != PlyType::none &&
                (p.name == "vertex_indices" || p.name == "vertex_index" || list < 0))
            {
                list = k;
            }
        }
        if (isVertex && (axis[0] < 0 || axis[1] < 0 || axis[2] < 0))
        {
            reason = "the vertex element has no x, y and z";
            return false;
        }
        if (isVertex)
        {
            // Bounded by the check of least bytes above: x, y and z have been found, so the body
            // is large enough for this many vertices.
            raw.positions.reserve(std::size_t(e.count));
        }
        const char* what = isVertex ? " vertices" : isFace ? " faces" : " items";
        for (long long item = 0; item < e.count; item++)
        {
            Vec3 p;
            float* fields[3] = {&p.x, &p.y, &p.z};
            for (int k = 0; k < int(e.properties.size()); k++)
            {
                const PlyProperty& prop = e.properties[std::size_t(k)];
                bool ok = true;
                if (prop.countType == PlyType::none)
                {
                    // For elements other than the vertex, axis stays -1 throughout, so a is -1 and
                    // the value is read only to be skipped.
                    const int a = k == axis[0] ? 0 : k == axis[1] ? 1 : k == axis[2] ? 2 : -1;
                    double skipped = 0.0;
                    ok = a >= 0 ? reader.coordinate(prop.type, *fields[a])
                                : reader.number(prop.type, skipped);
                }
                else
                {
                    double n = 0.0;
                    // A list's count must be a whole number of 0 or more, and no larger than the
                    // values the remaining bytes can hold, at one byte or more each; the 1 is
                    // slack. NaN fails n >= 0.0.
                    ok = reader.number(prop.countType, n) && n >= 0.0 && n == std::floor(n) &&
                         n <= (double)reader.left() + 1.0;
                    if (k == list)
                    {
                        corners.clear();
                    }
                    // ok is tested before n is converted, so the conversion only happens once n is
                    // known to be in range.
                    for (long long c = 0; ok && c < (long long)n; c++)
                    {
                        double index = 0.0;
                        ok = reader.number(prop.type, index);
                        if (ok && k == list)
                        {
                            // NaN differs from its own floor and infinity is not below
                            // vertexCount, so both are refused. What passes is below a count of at
                            // most INT32_MAX and fits an int.
                            if (index != std::floor(index) || index < 0.0 ||
                                index >= double(vertexCount))
                            {
                                reason = "index out of range in face " + std::to_string(item);
                                return false;
                            }
                            corners.push_back(int(index));
                        }
                    }
                }
                if (!ok)
                {
                    reason = "truncated or malformed: " + std::to_string(item) + " of " +
                             std::to_string(e.count) + what + " read";
                    return false;
                }
            }
            if (isVertex)
            {
                if (!finite(p))
                {
                    reason = "a coordinate is not finite in vertex " + std::to_string(item);
                    return false;
                }
                raw.positions.push_back(p);
            }
            // A face element without any list adds no polygons; its items have merely been read
            // past.
            if (isFace && list >= 0)
            {
                addRawFace(raw, corners);
            }
        }
    }
    return true;
}

bool parseStl(std::string_view bytes, RawPolygons& raw, std::string& reason)
{
    if (isBinaryStl(bytes))
    {
        if (bytes.size() < 84)
        {
            reason = "truncated: no facet count";
            return false;
        }
        std::uint32_t count;
        std::memcpy(&count, bytes.data() + 80, 4);
        // Only a shortage is an error; bytes after the last facet are ignored.
        if (84 + 50ull * count > bytes.size())
        {
            reason = "truncated: " + std::to_string((bytes.size() - 84) / 50) + " of " +
                     std::to_string(count) + " facets";
            return false;
        }
        raw.positions.reserve(3ull * count);
        std::vector<int> corners(3);
        for (std::uint32_t f = 0; f < count; f++)
        {
            // A facet is 50 bytes: a normal of 12, three corners of 12 each and 2 more at the end.
            // Nothing but the corners is used.
            const char* facet = bytes.data() + 84 + 50ull * f;
            for (int v = 0; v < 3; v++)
            {
                float xyz[3];
                // Corner v starts at 12 + 12 v, so at 12, 24 and 36. As 50 is no multiple of 4,
                // the floats of many facets are unaligned and must be copied out.
                std::memcpy(xyz, facet + 12 + 12 * v, 12);
                const Vec3 p{xyz[0], xyz[1], xyz[2]};
                if (!finite(p))
                {
                    reason = "a coordinate is not finite in facet " + std::to_string(f);
                    return false;
                }
                // STL has no shared positions: each facet brings three of its own, and
                // weldPolygons later joins the equal ones.
                corners[std::size_t(v)] = int(raw.positions.size());
                raw.positions.push_back(p);
            }
            addRawFace(raw, corners);
        }
        return true;
    }

    const std::string_view text = withoutBom(bytes);
    if (!isText(text, reason))
    {
        return false;
    }
    TokenStream t(text);
    if (t.done())
    {
        reason = "no STL solid";
        return false;
    }
    // Returns false every time, so a caller can set the reason and fail in one return statement.
    auto truncated = [&]
    {
        reason = atLine("truncated: no endsolid", t.line());
        return false;
    };
    // Consumes the word when it is the current token. Otherwise it sets the reason, leaves the
    // token in place and returns false, so calls chained with || stop at the first mismatch.
    auto expect = [&](const char* word)
    {
        if (t.done())
        {
            return truncated();
        }
        if (t.peek() != word)
        {
            reason = atLine((std::string("malformed STL: expected ") + word).c_str(), t.line());
            return false;
        }
        t.next();
        return true;
    };
    // Three numbers into xyz.
    auto numbers = [&](float* xyz)
    {
        // The token is passed only after it parsed, so on failure line() still names the line of
        // the bad number.
        for (int k = 0; k < 3; k++, t.next())
        {
            if (t.done())
            {
                return truncated();
            }
            if (!coordinate(t.peek(), xyz[k], t.line(), reason))
            {
                return false;
            }
        }
        return true;
    };
    std::vector<int> corners;
    // One file may hold several solids in a row; all their facets go into the same polygons.
    while (!t.done())
    {
        if (t.peek() != "solid")
        {
            // The token is known to differ, so this call only writes the message and returns
            // false.
            return expect("solid");
        }
        // The solid's name, any words.
        t.skipLine();
        while (true)
        {
            if (!t.done() && t.peek() == "endsolid")
            {
                t.skipLine();
                break;
            }
            // Kept before the tokens are consumed, so a wrong number of vertices is reported at
            // the facet's first line and not where its loop ends.
            const int facetLine = t.line();
            // Read to check the syntax and to get past it, but not used: the winding of the
            // corners carries the orientation.
            float normal[3];
            if (!expect("facet") || !expect("normal") || !numbers(normal) || !expect("outer") ||
                !expect("loop"))
            {
                return false;
            }
            corners.clear();
            // Takes as many vertices as there are instead of exactly three, so that the message
            // below can give the number found.
            while (!t.done() && t.peek() == "vertex")
            {
                t.next();
                float xyz[3];
                if (!numbers(xyz))
                {
                    return false;
                }
                corners.push_back(int(raw.positions.size()));
                raw.positions.push_back({xyz[0], xyz[1], xyz[2]});
            }
            // Tested before the corner count, so a file that stops inside a facet is called
            // truncated and not a facet of too few vertices.
            if (t.done())
            {
                return truncated();
            }
            if (corners.size() != 3)
            {
                reason =
                    atLine(("a facet of " + std::to_string(corners.size()) + " vertices").c_str(),
                           facetLine);
                return false;
            }
            if (!expect("endloop") || !expect("endfacet"))
            {
                return false;
            }
            addRawFace(raw, corners);
        }
    }
    return true;
}

MeshFormat detectMeshFormat(const std::string& path, std::string_view bytes)
{
    // Content is tried before the name, so a file with a wrong extension is still recognised. The
    // extension decides only when the bytes do not.
    if (bytes.substr(0, 4) == "glTF")
    {
        return MeshFormat::glb;
    }
    const std::string_view text = withoutBom(bytes);
    if (text.substr(0, 4) == "ply\n" || text.substr(0, 5) == "ply\r\n")
    {
        return MeshFormat::ply;
    }
    if (isOffHeader(firstTextToken(text)))
    {
        return MeshFormat::off;
    }
    const std::string ext = meshFileExtension(path);
    // isBinaryStl also accepts any longer file that does not start with "solid", so the exact size
    // is required again below. The extensions excluded here belong to other formats, whose size
    // could match by chance.
    if (bytes.size() >= 84 && isBinaryStl(bytes) && ext != "obj" && ext != "off" && ext != "gltf" &&
        ext != "ply")
    {
        std::uint32_t count;
        std::memcpy(&count, bytes.data() + 80, 4);
        if (84 + 50ull * count == bytes.size())
        {
            return MeshFormat::stl;
        }
    }
    const std::string_view first = firstTextToken(text);
    // "solid" alone could open some other text, so the word "facet" must appear as well.
    if (first == "solid" && text.find("facet") != std::string_view::npos)
    {
        return MeshFormat::stl;
    }
    // glTF is JSON and starts with a brace. The empty check must come first, as first has no
    // element 0 when the text is only blanks and comments.
    if (!first.empty() && first[0] == '{' && ext != "obj")
    {
        return MeshFormat::gltf;
    }
    const std::pair<const char*, MeshFormat> byName[] = {
        {"off", MeshFormat::off}, {"obj", MeshFormat::obj},   {"ply", MeshFormat::ply},
        {"stl", MeshFormat::stl}, {"gltf", MeshFormat::gltf}, {"glb", MeshFormat::glb}};
    for (const auto& [name, format] : byName)
    {
        if (ext == name)
        {
            return format;
        }
    }
    return MeshFormat::unsupported;
}

bool parseMeshBytes(MeshFormat format, std::string_view bytes, RawPolygons& raw,
                    std::string& reason)
{
    switch (format)
    {
    case MeshFormat::off:
        return parseOff(bytes, raw, reason);
    case MeshFormat::obj:
        return parseObj(bytes, raw, reason);
    case MeshFormat::ply:
        return parsePly(bytes, raw, reason);
    case MeshFormat::stl:
        return parseStl(bytes, raw, reason);
    case MeshFormat::gltf:
    case MeshFormat::glb:
    case MeshFormat::unsupported:
        // The detector knows glTF, but no parser here reads it, so both its forms end in the same
        // refusal as unsupported.
        break;
    }
    reason = "not a format read here";
    return false;
}

std::string meshFileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "scans.v2/part" has no extension, while
    // "scans.v2/part.OBJ" gives "obj".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    {
        return "";
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
    {
        // tolower is undefined for negative values other than EOF, which bytes of a UTF-8 name
        // would be where char is signed.
        c = char(std::tolower((unsigned char)c));
    }
    return ext;
}

std::string printableName(const std::string& name)
{
    std::string out;
    for (const char c : name)
    {
        const unsigned char u = (unsigned char)c;
        if (c == '\n')
        {
            out += "\\n";
        }
        else if (c == '\t')
        {
            out += "\\t";
        }
        else if (c == '\\')
        {
            out += "\\\\";
        }
        else if (u < 0x20 || u == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
        else
        {
            // Bytes from 0x80 up are kept, so names in UTF-8 stay readable.
            out += c;
        }
    }
    return out;
}

long long declaredPolygons(std::string_view head, long long fileBytes)
{
    // A binary STL, known by its size: exactly its facets of 50 bytes after 84.
    if (head.size() >= 84)
    {
        // The count is compared with the size of the whole file, not of head, which may be only
        // its beginning.
        std::uint32_t facets = 0;
        std::memcpy(&facets, head.data() + 80, 4);
        if (84 + 50ll * facets == fileBytes)
        {
            return facets;
        }
    }
    std::string reason;
    PlyEncoding encoding = PlyEncoding::ascii;
    std::vector<PlyElement> elements;
    std::size_t bodyStart = 0;
    if (head.compare(0, 4, "ply\n") == 0 || head.compare(0, 5, "ply\r\n") == 0)
    {
        if (!readPlyHeader(head, encoding, elements, bodyStart, reason))
        {
            // -1 means the number is unknown. A header that runs past the end of head ends here
            // too.
            return -1;
        }
        for (const PlyElement& e : elements)
        {
            if (e.name == "face")
            {
                // Each face takes a byte at least (plyLeastBytes).
                const long double least = e.count > 0 ? plyLeastBytes(e, encoding) / e.count : 1;
                // The declared count is capped by what the file can hold: with a uchar list in a
                // binary body, a header claiming 2000000 faces in a 1000-byte file yields at most
                // 1000. A count of 0 uses a least of 1, which avoids dividing 0 by 0.
                return std::min<long long>(e.count, (long long)(fileBytes / least));
            }
        }
        return -1;
    }
    const std::string_view text = withoutBom(head);
    OffLines lines(text);
    Line line;
    // Formats that state no count, such as OBJ and text STL, fail this test and give -1.
    if (!lines.next(line) || !isOffHeader(line.tokens[0]))
    {
        return -1;
    }
    std::vector<std::string_view> counts(line.tokens.begin() + 1, line.tokens.end());
    // As in parseOff, the counts may stand on the header's line or on the next one.
    if (counts.empty() && lines.next(line))
    {
        counts = line.tokens;
    }
    long long faces = -1;
    // A line cut where the head ends may have lost digits.
    const bool whole = lines.offset() <= text.size() || (long long)head.size() == fileBytes;
    if (!whole || counts.size() < 2 || !parseNumber(counts[1], faces) || faces < 0)
    {
        return -1;
    }
    // "3 0 1 2\n" is the smallest polygon.
    return std::min(faces, fileBytes / 8);
}
