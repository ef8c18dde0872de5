// File names: the extension that names a format, and names escaped onto one line.
#include "meshio/names.h"

#include <cctype>
#include <cstdio>

// A dot counts only after the last slash: "dir/Part.OBJ" gives "obj", while "a.b/mesh" gives an
// empty string.
std::string meshFileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    {
        return "";
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
    {
        // std::tolower takes no negative value except EOF, so a byte above 0x7F must become
        // unsigned first.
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
            // Doubled so that a name holding a backslash and an n differs from one holding a
            // newline.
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
            out += c;
        }
    }
    return out;
}
