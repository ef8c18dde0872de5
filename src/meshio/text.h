// The text readers' shared pieces: bytes checked as text, lines split into tokens, numbers
// parsed to the nearest float, and reasons that name their line.
#pragma once

#include "meshio/raw_polygons.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace meshtext
{
// True when all three coordinates are finite.
bool isFinite(const Vec3& p);

// A blank within a line: space, tab, carriage return, vertical tab or form feed.
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Appends the line's tokens: runs of anything but blanks and line ends.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens);

// The text without a leading UTF-8 byte-order mark.
std::string_view withoutBom(std::string_view text);

// True for ASCII or UTF-8 with no control bytes but blanks and line ends; else false with the
// reason (UTF-16, or the first control byte and its line).
bool isText(std::string_view text, std::string& reason);

// The whole token as a number of type T, a leading '+' allowed.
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
// positions whatever their text. False when it is no number or too large for a float
// (tooLarge then set).
bool parseCoordinate(std::string_view token, float& value, bool& tooLarge);

// parseCoordinate, and finiteness, with the reason naming the line when it fails.
bool coordinate(std::string_view token, float& value, int line, std::string& reason);

// "what at line N".
std::string atLine(const std::string& what, int line);

// Appends one polygon of these corners.
void addRawFace(RawPolygons& raw, const std::vector<int>& corners);

// The first token of the text past blank lines and '#' comment lines, however many.
std::string_view firstTextToken(std::string_view text);

// True when a and b are the same letters in any case (ASCII).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
} // namespace meshtext
