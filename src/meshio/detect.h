// A mesh file's format, by its content first and by its name where the content does not tell.
#pragma once

#include "meshio/formats.h"

#include <string>
#include <string_view>

// The format whose recogniser is surest of the bytes (a tie goes to the earlier row of
// meshFormats); where none recognises them, the one the name's extension (any case) names
// (OBJ has no signature). A text with a UTF-8 byte-order mark is read as without it.
MeshFormat detectMeshFormat(const std::string& path, std::string_view bytes);
