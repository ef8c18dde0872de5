// A mesh file from the disk: only a regular file within the size limit, read once, by format.
#include "meshio/load.h"
#include "meshio/detect.h"
#include "meshio/gltf.h"
#include "meshio/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// Whether polygons fit the memory the limits give them; the reason names the figures if not.
bool withinMemory(long long polygons, const MeshLimits& limits, std::string& reason)
{
    const long double need = (long double)polygons * (long double)limits.bytesPerPolygon;
    if (limits.memoryBytes <= 0 || need <= (long double)limits.memoryBytes)
    {
        return true;
    }
    const auto mib = [](long double bytes)
    { return std::to_string((long long)std::ceil(bytes / (1 << 20))); };
    reason = std::to_string(polygons) + " polygons need about " + mib(need) + " MiB" +
             (limits.use.empty() ? "" : " " + limits.use) + " (" +
             std::to_string(limits.bytesPerPolygon) + " bytes each), over the limit of " +
             mib((long double)limits.memoryBytes) + " MiB (--max-memory)";
    return false;
}

// Reads up to size bytes at at, fewer only at the file's end; false with the reason on an error.
bool readUpTo(int fd, char* at, std::size_t size, std::size_t& got, std::string& reason)
{
    got = 0;
    while (got < size)
    {
        const ssize_t n = read(fd, at + got, size - got);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            reason = std::strerror(errno);
            return false;
        }
        if (n == 0)
        {
            break;
        }
        got += std::size_t(n);
    }
    return true;
}

bool readRegularFile(const std::string& path, const MeshLimits& limits, std::string& bytes,
                     FileId& id, std::string& reason)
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
    else if (info.st_size > limits.maxFileBytes)
    {
        reason = "file of " + std::to_string(info.st_size) + " bytes, over the limit of " +
                 std::to_string(limits.maxFileBytes >> 20) + " MiB (--max-file-size)";
        ok = false;
    }
    if (ok)
    {
        id = {info.st_dev, info.st_ino};
        // The head first: where its header counts the polygons, a mesh too large for the
        // memory is refused before the file takes any.
        const std::size_t size = std::size_t(info.st_size);
        std::size_t got = 0;
        bytes.resize(std::min<std::size_t>(size, 1 << 16));
        ok = readUpTo(fd, bytes.data(), bytes.size(), got, reason) &&
             withinMemory(declaredPolygons(std::string_view(bytes.data(), got), info.st_size),
                          limits, reason);
        std::size_t rest = 0;
        if (ok && got == bytes.size() && size > got)
        {
            bytes.resize(size);
            ok = readUpTo(fd, bytes.data() + got, size - got, rest, reason);
        }
        // A file that shrank while read is read as it is now.
        bytes.resize(got + rest);
    }
    close(fd);
    return ok;
}

// The files an OBJ's "mtllib" lines name, where they exist beside it: never read, but the
// model's own. A name may hold spaces, so the whole rest of the line is tried as well as each
// word of it.
void addMaterialLibraries(const std::string& path, std::string_view text,
                          std::vector<FileId>& files)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    auto add = [&](std::string_view name)
    {
        struct stat info;
        const std::string file =
            name.front() == '/' ? std::string(name) : folder + std::string(name);
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        {
            files.push_back({info.st_dev, info.st_ino});
        }
    };
    const std::string_view blanks = " \t\r";
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(blanks);
        if (first == std::string_view::npos || line.compare(first, 7, "mtllib ") != 0)
        {
            continue;
        }
        line.remove_prefix(first + 7);
        const std::size_t last = line.find_last_not_of(blanks);
        line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
        for (std::size_t word = line.find_first_not_of(blanks); word != std::string_view::npos;)
        {
            const std::size_t stop = std::min(line.find_first_of(blanks, word), line.size());
            add(line.substr(word, stop - word));
            word = line.find_first_not_of(blanks, stop);
        }
        if (line.find_first_of(blanks) != std::string_view::npos)
        {
            add(line.substr(line.find_first_not_of(blanks)));
        }
    }
}
} // namespace

bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason,
                  const MeshLimits& limits)
{
    std::string bytes;
    FileId id;
    if (!readRegularFile(path, limits, bytes, id, reason))
    {
        return false;
    }
    std::vector<FileId> files{id};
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
        if (!importGltf(path, bytes, limits, raw, files, reason))
        {
            return false;
        }
    }
    else if (!parseMeshBytes(format, bytes, raw, reason))
    {
        return false;
    }
    if (format == MeshFormat::obj)
    {
        addMaterialLibraries(path, bytes, files);
    }
    // Nothing reads the bytes again: freed before welding, whose copy of the polygons is the
    // load's peak.
    std::string().swap(bytes);
    // Counted now where the header did not count them: before the weld's copy and all after.
    if (!withinMemory((long long)raw.faceStarts.size() - 1, limits, reason))
    {
        return false;
    }

    load = weldPolygons(raw);
    load.files = std::move(files);
    if (load.mesh.faceCount() == 0)
    {
        reason = load.degenerateDropped > 0 ? "every polygon is degenerate" : "no polygons";
        return false;
    }
    return true;
}
