// The text readers' shared pieces: text checks, tokens, numbers to the nearest float.
#include "meshio/text.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace meshtext
{
bool isFinite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The tokens are views into line and are added after what the vector already holds, so a caller
// reusing it for another line must clear it first.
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
        // Blanks at the end of the line leave i and j both at its end; without this test "v 1 "
        // would yield a third, empty token.
        if (j > i)
        {
            tokens.push_back(line.substr(i, j - i));
        }
        i = j;
    }
}

std::string_view withoutBom(std::string_view text)
{
    // substr clamps to the text's length, so a text shorter than 3 bytes simply compares unequal.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        text.remove_prefix(3);
    }
    return text;
}

bool isText(std::string_view text, std::string& reason)
{
    // UTF-16 without a byte-order mark is caught by its zero bytes, which ASCII characters have in
    // that encoding.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
        text.find('\0') != std::string_view::npos)
    {
        reason = "UTF-16 or binary text: this format is read as ASCII or UTF-8";
        return false;
    }
    int line = 1;
    for (const char c : text)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall below 0x20 as
        // control bytes; unsigned, they pass.
        const unsigned char u = (unsigned char)c;
        if (u == '\n')
        {
            line++;
        }
        else if ((u < 0x20 && !isSpace(c)) || u == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", u);
            reason =
                "not a mesh: control byte " + std::string(hex) + " at line " + std::to_string(line);
            return false;
        }
    }
    return true;
}

bool parseCoordinate(std::string_view token, float& value, bool& tooLarge)
{
    tooLarge = false;
    if (!token.empty() && token[0] == '+')
    {
        token.remove_prefix(1);
    }
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    // Part of a token is not enough: "1.5x" stops at the x and is refused.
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
    // An empty token, or a lone "+", gets past the stop test because stop equals end, and is
    // refused here by its error.
    return error == std::errc();
}

std::string atLine(const std::string& what, int line)
{
    return what + " at line " + std::to_string(line);
}

// faceStarts begins as {0} and always ends with the size of faceCorners, so polygon f owns corners
// faceStarts[f] up to faceStarts[f + 1]. The corners must therefore go in first: two triangles
// leave 0, 3, 6.
void addRawFace(RawPolygons& raw, const std::vector<int>& corners)
{
    raw.faceCorners.insert(raw.faceCorners.end(), corners.begin(), corners.end());
    raw.faceStarts.push_back(int(raw.faceCorners.size()));
}

bool coordinate(std::string_view token, float& value, int line, std::string& reason)
{
    bool tooLarge = false;
    if (!parseCoordinate(token, value, tooLarge))
    {
        reason = atLine(tooLarge ? "coordinate not finite as a float" : "malformed number", line);
        return false;
    }
    // from_chars accepts "inf" and "nan" as numbers, so they reach this test without an error.
    if (!std::isfinite(value))
    {
        reason = atLine("coordinate not finite", line);
        return false;
    }
    return true;
}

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
            // A comment on the last line may have no line end; i then goes to the text's end and
            // the token comes out empty.
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        else
        {
            break;
        }
    }
    std::size_t j = i;
    // A '#' also ends the token, so "OFF#note" gives "OFF".
    while (j < text.size() && !isSpace(text[j]) && text[j] != '\n' && text[j] != '#')
    {
        j++;
    }
    return text.substr(i, j - i);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Equal lengths keep b[i] in range below, and stop "solids" from matching "solid".
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); i++)
    {
        // Folds A to Z by arithmetic, whatever the locale; other bytes, UTF-8 ones included, must
        // match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace meshtext
