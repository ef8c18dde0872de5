// The heads-up text, made apart from the GL.
#include "lab/core/hud_text.h"

#include "lab/core/input.h"

#include <cstdio>

namespace
{
// A negative time prints as a bare "-", without the unit. 0 counts as a known time and prints
// "0.00 ms".
std::string milliseconds(double ms) { return ms < 0.0 ? "-" : formatNumber(ms) + " ms"; }

// One decimal, for the short line: "-" when not known.
std::string tenths(double ms)
{
    if (ms < 0.0)
    {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

// Joins the lights with " | ", the separator pieces() splits at, so fitHudText can wrap a long row
// between two lights. A light with 12 edges ends in "12 edges" in full and "12e" in brief, where
// the reach is left out; one that is off says only "off".
std::string lightsText(const HudFacts& f, bool brief)
{
    std::string lights;
    for (std::size_t i = 0; i < f.lights.size(); i++)
    {
        const HudLight& light = f.lights[i];
        lights += (i ? " | L" : "L") + std::to_string(i) + (brief ? " " : ": ");
        // The reason may be empty, and then no colon or comma may follow the method's name.
        const std::string why = reasonText(light.reason, brief);
        const std::string method = std::string(depthName(light.countedWith.depth)) +
                                   (why.empty() ? "" : (brief ? ":" : ", ") + why);
        lights += light.on
                      ? method + (brief ? " " : std::string(", ") + reachName(light.reach) + ", ") +
                            std::to_string(light.silhouetteEdges) + (brief ? "e" : " edges")
                      : "off";
    }
    return lights;
}

// The line's pieces between its " | " separators.
std::vector<std::string> pieces(const std::string& line)
{
    // Gives at least one piece, an empty one for an empty line. In "a | b" the separator is found
    // at 1, so the first piece is "a" and the search goes on from 4.
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t bar = line.find(" | ", from);
        out.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
        {
            return out;
        }
        from = bar + 3;
    }
}

// text cut to at most width pixels, "..." standing for what was cut.
std::string cut(const std::string& text, int width, const TextWidth& measure)
{
    if (measure(text) <= width)
    {
        return text;
    }
    std::string kept = text;
    // Measured with the dots on, so the whole result is what has to fit. The check for empty ends
    // the loop even where the dots alone are wider than width.
    while (!kept.empty() && measure(kept + "...") > width)
    {
        kept.pop_back();
    }
    return kept + "...";
}

void appendUtf8Escape(std::string& out, unsigned long code)
{
    char text[16];
    std::snprintf(text, sizeof text, "\\u{%04lX}", code);
    out += text;
}

void appendByteEscape(std::string& out, unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", unsigned(byte));
    out += text;
}
} // namespace

std::array<std::string, 3> hudText(const HudFacts& f)
{
    const std::string mesh = f.mesh + ", " + countOf(f.polygons, "polygon", "polygons") +
                             " | method " + methodName(f.choice.method) + ", two-sided " +
                             (f.choice.twoSided ? "on" : "off") + ", volumes " +
                             reachName(f.volumes) + (f.far == FarPlane::clamp ? ", far clamp" : "");

    const std::string lights = lightsText(f, false);

    std::string frame = "selected L" + std::to_string(f.selected);
    // The truth counts appear only while the truth view is on, and as numbers only when a ray
    // caster was there to find them.
    if (f.truth)
    {
        frame += f.truthAvailable
                     ? " | truth: " + std::to_string(f.truthOffBoundary) + " off the boundaries, " +
                           std::to_string(f.truthDiffer) + " in all"
                     : " | truth: no ray caster";
    }
    frame += " | frame " + milliseconds(f.frameMs) + " | GPU volumes " +
             milliseconds(f.countingMs) + ", lit " + milliseconds(f.litMs);
    return {mesh, lights, frame};
}

std::array<std::string, 3> shortHudText(const HudFacts& f)
{
    const std::string mesh = f.mesh + ", " + countOf(f.polygons, "poly", "polys") + " | " +
                             methodName(f.choice.method) + (f.choice.twoSided ? ", 2-sided" : "") +
                             ", " + reachName(f.volumes) +
                             (f.far == FarPlane::clamp ? ", far clamp" : "");
    std::string frame = "sel L" + std::to_string(f.selected);
    if (f.truth)
    {
        frame += f.truthAvailable ? " | truth " + std::to_string(f.truthOffBoundary) + "/" +
                                        std::to_string(f.truthDiffer)
                                  : " | no truth";
    }
    frame +=
        " | " + tenths(f.frameMs) + " ms | GPU " + tenths(f.countingMs) + "+" + tenths(f.litMs);
    return {mesh, lightsText(f, true), frame};
}

// Decodes UTF-8 strictly, one character a turn. Whatever fails a check is escaped one byte at a
// time, so decoding picks up again at the very next byte and no input is dropped.
std::string fontText(const std::string& utf8)
{
    std::string out;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (std::size_t i = 0; i < utf8.size();)
    {
        const unsigned char b = byte(i);
        if (b >= 0x20 && b < 0x7f)
        {
            out += char(b);
            i++;
            continue;
        }
        // The length a lead byte announces, and the shortest code point it may carry.
        const int length = b >= 0xc2 && b <= 0xdf   ? 2
                           : b >= 0xe0 && b <= 0xef ? 3
                           : b >= 0xf0 && b <= 0xf4 ? 4
                                                    : 0;
        // Keeps the lead byte's payload bits; each later byte adds six. For C3 A9 that is 0x03,
        // then 0x03 << 6 | 0x29 = 0xE9. With length 0 the value is unused, as valid is already
        // false.
        unsigned long code = length == 2 ? b & 0x1fu : length == 3 ? b & 0x0fu : b & 0x07u;
        // Checked before the loop reads ahead, so a character cut off by the end of the string is
        // escaped instead of read past it.
        bool valid = length > 0 && i + std::size_t(length) <= utf8.size();
        for (int k = 1; valid && k < length; k++)
        {
            const unsigned char c = byte(i + std::size_t(k));
            valid = (c & 0xc0) == 0x80;
            code = (code << 6) | (c & 0x3fu);
        }
        // A longer form of a code that fits a shorter one is refused: E0 80 80 decodes to 0, below
        // 0x800. Surrogates and codes above 0x10FFFF are refused too, as UTF-8 has no such
        // characters.
        const unsigned long least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
        valid = valid && code >= least && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
        if (!valid)
        {
            // Only the lead byte is used up here: E2 82 at the end of the string becomes \xE2 and
            // then, on the next turn, \x82.
            appendByteEscape(out, b);
            i++;
            continue;
        }
        // 0x80 to 0x9F are control characters in Latin-1, so they go to the escape below with the
        // codes above 0xFF.
        if (code >= 0xa0 && code <= 0xff)
        {
            // The font's upper half is Latin-1.
            out += char(code);
        }
        else
        {
            appendUtf8Escape(out, code);
        }
        i += std::size_t(length);
    }
    return out;
}

std::vector<std::string> fitHudText(const HudFacts& facts, int width, const TextWidth& measure)
{
    // The text starts 6 pixels in and keeps as much off the right edge.
    const int room = width - 12;
    // One line too wide is enough to give up the full text: all three lines then come from
    // shortHudText, so full and brief wording never mix.
    std::array<std::string, 3> lines = hudText(facts);
    bool fits = true;
    for (const std::string& line : lines)
    {
        fits = fits && measure(line) <= room;
    }
    if (fits)
    {
        return {lines.begin(), lines.end()};
    }
    lines = shortHudText(facts);

    std::vector<std::string> out;
    for (const std::string& line : lines)
    {
        if (measure(line) <= room)
        {
            out.push_back(line);
            continue;
        }
        // As many pieces on each row as fit.
        std::string row;
        // Fills rows greedily: a piece joins the row while the two and their separator still fit,
        // otherwise the row is closed and the piece starts the next.
        for (const std::string& piece : pieces(line))
        {
            const std::string longer = row.empty() ? piece : row + " | " + piece;
            if (measure(longer) <= room)
            {
                row = longer;
                continue;
            }
            if (!row.empty())
            {
                out.push_back(row);
            }
            // The piece starts a new row. cut returns it unchanged when it fits alone, so only a
            // piece wider than the whole room loses its end.
            row = cut(piece, room, measure);
        }
        // The loop leaves its last row open, so it is added here.
        out.push_back(row);
    }
    return out;
}

int lineHeightOf(int size) { return size + 2; }

int hudFontSize(int width) { return width < 480 ? 10 : width < 1200 ? 12 : 18; }

// Three lines in the 18-pixel font take 3 * 20 + 4 = 64 pixels. hudHeight in the header holds the
// result for three lines at 12 pixels and must change with this sum or with lineHeightOf.
int hudBandHeight(int lines, int fontSize) { return lines * lineHeightOf(fontSize) + 4; }
