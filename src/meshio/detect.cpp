// Format detection: each format's recogniser on the content, then the name's extension.
#include "meshio/detect.h"
#include "meshio/names.h"

// Runs in two passes: every recogniser ranks the bytes first, and the extension is compared only
// when none found evidence.
MeshFormat detectMeshFormat(const std::string& path, std::string_view bytes)
{
    const std::string ext = meshFileExtension(path);
    MeshFormat best = MeshFormat::unsupported;
    Evidence surest = Evidence::none;
    for (const MeshFormatRow& row : meshFormats)
    {
        const Evidence e = row.recognise ? row.recognise(bytes, ext) : Evidence::none;
        // The enum's order makes this a ranking: certain from a later row replaces likely, while a
        // second likely changes nothing.
        if (e > surest)
        {
            surest = e;
            best = row.format;
        }
    }
    if (surest != Evidence::none)
    {
        return best;
    }
    for (const MeshFormatRow& row : meshFormats)
    {
        if (ext == row.extension)
        {
            return row.format;
        }
    }
    return MeshFormat::unsupported;
}
