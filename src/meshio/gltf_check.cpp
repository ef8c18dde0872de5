// glTF before the importer: its recognition, and GLB's lengths checked against its size.
#include "meshio/gltf_check.h"
#include "meshio/text.h"

#include <cstdint>
#include <cstring>

Evidence recogniseGlb(std::string_view bytes, const std::string&)
{
    return bytes.substr(0, 4) == "glTF" ? Evidence::certain : Evidence::none;
}

Evidence recogniseGltf(std::string_view bytes, const std::string& extension)
{
    const std::string_view first = meshtext::firstTextToken(meshtext::withoutBom(bytes));
    return !first.empty() && first[0] == '{' && extension != "obj" ? Evidence::likely
                                                                   : Evidence::none;
}

bool checkGlb(std::string_view bytes, std::string& reason)
{
    std::uint32_t header[3];
    if (bytes.size() < 20)
    {
        reason = "truncated: a GLB header is 12 bytes and a chunk's 8";
        return false;
    }
    std::memcpy(header, bytes.data(), sizeof header);
    if (header[1] != 2)
    {
        reason = "GLB version " + std::to_string(header[1]) + ": only glTF 2.0 is read";
        return false;
    }
    if (header[2] > bytes.size())
    {
        reason = "truncated: the GLB header says " + std::to_string(header[2]) +
                 " bytes, the file has " + std::to_string(bytes.size());
        return false;
    }
    std::size_t at = 12;
    while (at + 8 <= header[2])
    {
        std::uint32_t chunk[2];
        std::memcpy(chunk, bytes.data() + at, sizeof chunk);
        if (chunk[0] > header[2] - at - 8)
        {
            reason = "truncated: a GLB chunk of " + std::to_string(chunk[0]) +
                     " bytes runs past the file's end";
            return false;
        }
        at += 8 + std::size_t(chunk[0]);
    }
    return true;
}
