// The built man pages as man shows them: groff reads them without a warning, and the lab's
// holds every line of the usage text the lab prints and every key of its key table.
#include "lab/core/input.h"
#include "lab/core/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Whitespace runs as one space, none at either end: groff indents and aligns with tabs.
std::string squeezed(const std::string& line)
{
    std::string out;
    for (char c : line)
    {
        if (c == ' ' || c == '\t')
        {
            // A blank is added only after a non-blank, so a leading run vanishes and an inner run
            // gives one space: "\t-a \t b " becomes "-a b " here.
            if (!out.empty() && out.back() != ' ')
            {
                out += ' ';
            }
        }
        else
        {
            out += c;
        }
    }
    // The loop leaves at most one space at the end, so one pop is enough.
    if (!out.empty() && out.back() == ' ')
    {
        out.pop_back();
    }
    return out;
}

struct Rendered
{
    std::vector<std::string> lines; // squeezed, overstrikes removed
    std::size_t widest = 0;         // columns of the longest line, tabs expanded
    std::string warnings;
    // Stays -1 when the pipe cannot be opened, which fails the tests' check for 0.
    int status = -1;
};

Rendered render(const std::string& page)
{
    const std::string errors = ::testing::TempDir() + "man_page_test.err";
    const std::string command =
        "groff -man -Tascii -ww '" + page + "' 2>'" + errors + "' | col -bx";
    Rendered r;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
    {
        return r;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
    {
        text.append(buffer, n);
    }
    r.status = ::pclose(out);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        r.widest = std::max(r.widest, line.size());
        r.lines.push_back(squeezed(line));
    }
    if (FILE* err = std::fopen(errors.c_str(), "r"))
    {
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
        {
            r.warnings.append(buffer, n);
        }
        std::fclose(err);
    }
    return r;
}

// Compares whole lines, so the caller passes text already squeezed; order and repeats on the page
// do not matter.
bool holds(const Rendered& r, const std::string& line)
{
    for (const std::string& l : r.lines)
    {
        if (l == line)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(ManPage, LabPageHoldsTheUsageLineForLine)
{
    const Rendered r = render(MAN_DIR "/umbrascope-lab.1");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.warnings, "");
    std::istringstream usage(labUsage());
    int lines = 0;
    for (std::string line; std::getline(usage, line); lines++)
    {
        EXPECT_TRUE(holds(r, squeezed(line))) << "not on the page: " << line;
    }
    EXPECT_GT(lines, 3);
    EXPECT_TRUE(holds(r, "NAME"));
    // The synopsis, kept line for line, fits an 80-column terminal as the filled text does.
    EXPECT_LE(r.widest, 79u);
}

namespace
{
// text without whitespace or Markdown's backticks, and with groff's rendering of the one
// character beyond ASCII the key table holds: what a line of the page reads as, wherever groff
// breaks its lines.
std::string bare(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++)
    {
        if (text.compare(i, 2, "\xc2\xb1") == 0)
        {
            out += "+-";
            i++;
        }
        else if (text[i] != ' ' && text[i] != '\t' && text[i] != '`')
        {
            out += text[i];
        }
    }
    return out;
}
} // namespace

// The lab's KEYS section is the key table: each key that does something, in the table's order,
// with what it does, and a key's name starting its own line.
TEST(ManPage, LabPageListsTheKeyTable)
{
    const Rendered r = render(MAN_DIR "/umbrascope-lab.1");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.warnings, "");
    const auto keys = std::find(r.lines.begin(), r.lines.end(), "KEYS");
    ASSERT_NE(keys, r.lines.end());
    std::string section;
    for (auto line = keys + 1; line != r.lines.end() && *line != "SAMPLE MESHES"; ++line)
    {
        section += bare(*line);
    }
    std::size_t at = 0;
    int rows = 0;
    for (const KeyRow& row : keyTable())
    {
        if (!*row.does)
        {
            continue;
        }
        SCOPED_TRACE(row.keys);
        const std::string entry = bare(std::string(row.keys) + row.does);
        const std::size_t found = section.find(entry, at);
        EXPECT_NE(found, std::string::npos) << entry << "\nnot after " << at << " in\n" << section;
        at = found == std::string::npos ? at : found + entry.size();
        rows++;

        std::string name;
        for (const char* c = row.keys; *c; c++)
        {
            name += *c == '`' ? "" : std::string(1, *c);
        }
        EXPECT_TRUE(std::any_of(keys, r.lines.end(),
                                [&](const std::string& line)
                                { return line.rfind(squeezed(name), 0) == 0; }))
            << "no line starts with " << name;
    }
    EXPECT_GT(rows, 20);
    EXPECT_TRUE(holds(r, "h, ?, F1"));
}

TEST(ManPage, UmbrascopePageRendersItsSections)
{
    const Rendered r = render(MAN_DIR "/umbrascope.1");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.warnings, "");
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "EXIT STATUS"})
    {
        EXPECT_TRUE(holds(r, heading)) << heading;
    }
    // Kept lines stay lines.
    EXPECT_TRUE(holds(r, "umbrascope [GLUT options]"));
    EXPECT_TRUE(holds(r, "1 light 0 (reddish) on or off"));
}
