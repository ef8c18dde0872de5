// The OBJ reader: positions and polygons, every other kind of line skipped.
#include "meshio/readers.h"
#include "meshio/text.h"

#include <cstdint>

using namespace meshtext;

// Makes one pass over the lines, appending to raw as it goes, so raw may hold part of the mesh
// when this returns false.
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
        // On a last line without a newline this passes the text's end, which stops the loop.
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
            // Values after the third coordinate are ignored.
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
                // Only the position index is used: "7/2/5" becomes "7".
                const std::string_view corner = tokens[k].substr(0, tokens[k].find('/'));
                long long index = 0;
                if (!parseNumber(corner, index) || index == 0)
                {
                    reason = atLine("malformed polygon", number);
                    return false;
                }
                const long long count = (long long)raw.positions.size();
                // A negative index counts back from the positions read so far: with 10 of them, -1
                // becomes 9, -10 becomes 0 and -11 is refused.
                if (index < 0)
                {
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
                    // Keeps the later cast to int in range.
                    if (index >= INT32_MAX)
                    {
                        reason = atLine("index out of range", number);
                        return false;
                    }
                    // With >= a line is recorded even when index 0, the starting value of largest,
                    // is the only one used.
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
    // largest starts at 0, which would fail against an empty position list, so the check is made
    // only when a polygon was stored. Negative indices need no check here, having been resolved
    // against positions already read.
    if (raw.faceCorners.size() > 0 && largest >= (long long)raw.positions.size())
    {
        reason = atLine("index out of range", largestLine);
        return false;
    }
    return true;
}
