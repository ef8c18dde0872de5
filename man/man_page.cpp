// Writes a man page from a plain page source, with the lab's usage text where the source asks
// for it, so the page cannot drift from what the program prints.
//
// Usage: man_page SOURCE OUT
// The source: a first line "NAME SECTION summary"; "# HEADING" starts a section; a blank line
// ends a paragraph; a line indented by two spaces is kept as it is; a line "@lab-usage" stands
// for labUsage(), kept as it is at the page's own indent; a line "@lab-keys" stands for the
// lab's key table, each key that does something with what it does; "@mesh-formats" anywhere
// stands for the list of mesh formats.
#include "lab/core/input.h"
#include "lab/core/options.h"
#include "meshio/formats.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
// Text for roff: a backslash is the escape character, a hyphen is written \- so an option
// copied from the page is a hyphen again, and a line starting with . or ' would be a request.
std::string roff(const std::string& text)
{
    std::string out = text.empty() || (text[0] != '.' && text[0] != '\'') ? "" : "\\&";
    for (std::size_t i = 0; i < text.size(); i++)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
        {
            out += "\\e";
        }
        else if (c == '-')
        {
            out += "\\-";
        }
        else if (c < 0x80)
        {
            out += char(c);
        }
        else if ((c & 0xc0) != 0x80)
        {
            // A character beyond ASCII as groff's Unicode escape, since groff reads the page
            // as Latin-1: the lead byte's bits, then six from each continuation byte.
            unsigned long code = c & (c >= 0xf0 ? 0x07u : c >= 0xe0 ? 0x0fu : 0x1fu);
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80)
            {
                code = (code << 6) | (static_cast<unsigned char>(text[++i]) & 0x3fu);
            }
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\[u%04lX]", code);
            out += escape;
        }
    }
    return out;
}

// The key table's Markdown as roff: `code` in bold.
std::string roffMarkdown(const std::string& text)
{
    std::string out;
    bool code = false;
    std::size_t start = 0;
    for (std::size_t tick = text.find('`'); tick != std::string::npos; tick = text.find('`', start))
    {
        out += roff(text.substr(start, tick - start)) + (code ? "\\fR" : "\\fB");
        code = !code;
        start = tick + 1;
    }
    return out + roff(text.substr(start)) + (code ? "\\fR" : "");
}

std::string upper(std::string s)
{
    for (char& c : s)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: man_page SOURCE OUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::string first;
    if (!in || !std::getline(in, first))
    {
        std::fprintf(stderr, "man_page: cannot read %s\n", argv[1]);
        return 1;
    }
    std::istringstream head(first);
    std::string name, section, summary;
    head >> name >> section;
    std::getline(head >> std::ws, summary);
    if (name.empty() || section.empty() || summary.empty())
    {
        std::fprintf(stderr, "man_page: %s: the first line is not NAME SECTION summary\n", argv[1]);
        return 1;
    }

    std::ostringstream page;
    page << ".TH " << roff(upper(name)) << " " << section << " \"\" \"Umbrascope 0.9\"\n"
         << ".SH NAME\n"
         << roff(name) << " \\- " << roff(summary) << "\n";
    // Kept lines are gathered so that each run of them is one no-fill block.
    bool kept = false;
    auto keep = [&](bool on)
    {
        if (on != kept)
        {
            page << (on ? ".PP\n.nf\n.RS 4\n" : ".RE\n.fi\n");
            kept = on;
        }
    };
    std::string line;
    while (std::getline(in, line))
    {
        const std::string formats = "@mesh-formats";
        for (std::size_t at; (at = line.find(formats)) != std::string::npos;)
        {
            line.replace(at, formats.size(), meshFormatList());
        }
        if (line == "@lab-usage")
        {
            // At the page's own indent, not further in, so the usage's 72 columns fit an
            // 80-column terminal.
            keep(false);
            page << ".PP\n.nf\n";
            std::istringstream usage(labUsage());
            while (std::getline(usage, line))
            {
                page << roff(line) << "\n";
            }
            page << ".fi\n";
        }
        else if (line == "@lab-keys")
        {
            // Unhyphenated, so each key's line reads as the help and the README give it.
            keep(false);
            page << ".nh\n";
            for (const KeyRow& row : keyTable())
            {
                if (*row.does)
                {
                    page << ".TP\n"
                         << roffMarkdown(row.keys) << "\n"
                         << roffMarkdown(row.does) << "\n";
                }
            }
            page << ".hy\n";
        }
        else if (line.rfind("# ", 0) == 0)
        {
            keep(false);
            page << ".SH " << roff(upper(line.substr(2))) << "\n";
        }
        else if (line.rfind("  ", 0) == 0)
        {
            keep(true);
            page << roff(line.substr(2)) << "\n";
        }
        else if (line.empty())
        {
            keep(false);
            page << ".PP\n";
        }
        else
        {
            keep(false);
            page << roff(line) << "\n";
        }
    }
    keep(false);

    std::ofstream out(argv[2]);
    out << page.str();
    if (!out.flush())
    {
        std::fprintf(stderr, "man_page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
