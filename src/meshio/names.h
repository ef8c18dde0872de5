// A mesh file's name: its extension, and the name made safe for one line of output.
#pragma once

#include <string>

// The extension of path's last component in lower case, without its dot; empty when none.
std::string meshFileExtension(const std::string& path);

// The name with every control byte and backslash escaped (\n, \t, \\, \xHH), so it stays on
// one line of output.
std::string printableName(const std::string& name);
