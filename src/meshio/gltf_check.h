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

// glTF's JSON against what the format forbids and the importer would take: a base64 data: URI
// of a buffer that is not base64, and a bufferView's byteStride under 4, over 252, not a
// multiple of 4 or less than the element of an accessor that reads it. False with one line
// naming the buffer or the view; JSON these checks cannot follow is left to the importer.
bool checkGltfJson(std::string_view json, std::string& reason);

// A glTF file's bytes before the importer: GLB's lengths, then the JSON of either.
bool checkGltf(std::string_view bytes, std::string& reason);
