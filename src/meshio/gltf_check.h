// glTF as the project knows it without the importer: recognition by content, and the checks
// made before the importer is given a file.
#pragma once

#include "meshio/formats.h"

#include <string>
#include <string_view>

// Certain on GLB's "glTF" magic.
Evidence recogniseGlb(std::string_view bytes, const std::string& extension);
// Likely for a text whose first character past blanks is '{', unless the name says OBJ.
Evidence recogniseGltf(std::string_view bytes, const std::string& extension);

// A GLB's header and chunk lengths against its size; false with a reason when they lie.
bool checkGlb(std::string_view bytes, std::string& reason);
