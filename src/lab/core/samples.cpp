// Finds a bare mesh name among the sample meshes.
#include "lab/core/samples.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// An absolute path from the environment, or empty: a relative one would move with the working
// folder.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

// A name that stays inside any folder it is joined to.
bool staysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/')
    {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
        {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0)
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}
} // namespace

std::string samplesFolder()
{
    std::string cache = absoluteVariable("XDG_CACHE_HOME");
    if (cache.empty())
    {
        const std::string home = absoluteVariable("HOME");
        if (home.empty())
        {
            return "";
        }
        cache = home + "/.cache";
    }
    return cache + "/umbrascope/meshes";
}

MeshPath findMesh(const std::string& name, const std::string& folder)
{
    if (!exists(name) && !folder.empty() && staysInside(name))
    {
        const std::string sample = folder + "/" + name;
        if (exists(sample))
        {
            return {sample, name + " (sample)"};
        }
    }
    return {name, name};
}

MeshPath findMesh(const std::string& name) { return findMesh(name, samplesFolder()); }
