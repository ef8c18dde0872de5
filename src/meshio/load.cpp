// A mesh file from the disk: only a regular file within the size limit, read once, by format.
#include "meshio/load.h"
#include "meshio/detect.h"
#include "meshio/gltf.h"
#include "meshio/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
bool readRegularFile(const std::string& path, long long maxBytes, std::string& bytes,
                     std::string& reason)
{
    // Non-blocking, so a FIFO opens at once and is refused below instead of waiting for a
    // writer; no controlling terminal is taken from a tty.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (!ok)
    {
        reason = std::strerror(errno);
    }
    else if (S_ISDIR(info.st_mode))
    {
        reason = "is a directory";
        ok = false;
    }
    else if (!S_ISREG(info.st_mode))
    {
        reason = "not a regular file (a device, a FIFO or a socket)";
        ok = false;
    }
    else if (info.st_size > maxBytes)
    {
        reason = "file of " + std::to_string(info.st_size) + " bytes, over the limit of " +
                 std::to_string(maxBytes >> 20) + " MiB (--max-file-size)";
        ok = false;
    }
    if (ok)
    {
        bytes.resize(std::size_t(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size())
        {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                if (n < 0)
                {
                    reason = std::strerror(errno);
                    ok = false;
                }
                break;
            }
            got += std::size_t(n);
        }
        // A file that shrank while read is read as it is now.
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

} // namespace

bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason,
                  const MeshLimits& limits)
{
    std::string bytes;
    if (!readRegularFile(path, limits.maxFileBytes, bytes, reason))
    {
        return false;
    }
    if (bytes.empty())
    {
        reason = "empty file";
        return false;
    }

    RawPolygons raw;
    const MeshFormat format = detectMeshFormat(path, bytes);
    if (format == MeshFormat::unsupported)
    {
        const std::string ext = meshFileExtension(path);
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "." + a string in an
        // optimised build.
        reason = "unsupported format: ";
        if (ext.empty())
        {
            reason += "not ";
            reason += meshFormatList();
        }
        else
        {
            reason += '.';
            reason += printableName(ext);
        }
        return false;
    }
    // A format without a reader of our own is the glTF importer's.
    if (!meshFormatRow(format)->read)
    {
        if (!importGltf(path, bytes, limits, raw, reason))
        {
            return false;
        }
    }
    else if (!parseMeshBytes(format, bytes, raw, reason))
    {
        return false;
    }

    load = weldPolygons(raw);
    if (load.mesh.faceCount() == 0)
    {
        reason = load.degenerateDropped > 0 ? "every polygon is degenerate" : "no polygons";
        return false;
    }
    return true;
}
