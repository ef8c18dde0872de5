// The OFF reader: its header after any comments, the counts, the positions and the polygons.
#include "meshio/readers.h"
#include "meshio/text.h"

#include <algorithm>
#include <cstdint>

using namespace meshtext;

namespace
{
// One line of OFF text, split into its tokens with any '#' comment removed.
struct Line
{
    int number = 0;
    std::vector<std::string_view> tokens;
};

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
            start_ = end + 1;
            content = content.substr(0, content.find('#'));
            line.number = number_;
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
    std::string_view text_;
    std::size_t start_ = 0;
    int number_ = 0;
};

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

} // namespace

bool parseOff(std::string_view text, RawPolygons& raw, std::string& reason)
{
    text = withoutBom(text);
    if (!isText(text, reason))
    {
        return false;
    }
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
    long long vertexCount = -1, faceCount = -1;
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
        if (line.tokens.size() < 3 || !parseCoordinate(line.tokens[0], p.x, tooLarge) ||
            !parseCoordinate(line.tokens[1], p.y, tooLarge) ||
            !parseCoordinate(line.tokens[2], p.z, tooLarge))
        {
            reason = atLine(tooLarge ? "coordinate not finite as a float" : "malformed position",
                            line.number);
            return false;
        }
        if (!isFinite(p))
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

Evidence recogniseOff(std::string_view bytes, const std::string&)
{
    return isOffHeader(firstTextToken(withoutBom(bytes))) ? Evidence::certain : Evidence::none;
}

long long declaredOffPolygons(std::string_view head, long long fileBytes)
{
    const std::string_view text = withoutBom(head);
    OffLines lines(text);
    Line line;
    if (!lines.next(line) || !isOffHeader(line.tokens[0]))
    {
        return -1;
    }
    std::vector<std::string_view> counts(line.tokens.begin() + 1, line.tokens.end());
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
    return std::min(faces, fileBytes / 8);
}
